#include "engine/platform/SharedLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

// Loads waiting for releaseLoads(), and whether loads are held.
struct Holding {
    std::mutex mutex;
    bool held = false;
    std::vector<const SharedLibrary*> waiting;
};

// Never destroyed: libraries kept in other statics may end after it.
Holding& holding() {
    static Holding& h = *new Holding;
    return h;
}

}  // namespace

std::shared_ptr<SharedLibrary> SharedLibrary::load(std::string file, std::vector<std::string> symbols, Setup setup) {
    std::shared_ptr<SharedLibrary> library(new SharedLibrary(std::move(file), std::move(symbols), std::move(setup)));
    Holding& h = holding();
    std::lock_guard lock(h.mutex);
    if (h.held) h.waiting.push_back(library.get());
    else library->begin();
    return library;
}

void SharedLibrary::holdLoads() {
    Holding& h = holding();
    std::lock_guard lock(h.mutex);
    h.held = true;
}

void SharedLibrary::releaseLoads() {
    Holding& h = holding();
    std::lock_guard lock(h.mutex);
    h.held = false;
    for (const SharedLibrary* library : h.waiting) library->begin();
    h.waiting.clear();
}

void SharedLibrary::begin() const {
    if (begun_) return;
    begun_ = true;
    // The thread reaches the object by a plain pointer: the destructor joins it first.
    thread_ = std::thread([self = const_cast<SharedLibrary*>(this)] { self->run(); });
}

SharedLibrary::SharedLibrary(std::string file, std::vector<std::string> symbols, Setup setup)
    : file_(std::move(file)), names_(std::move(symbols)), setup_(std::move(setup)), addresses_(names_.size()) {}

SharedLibrary::~SharedLibrary() {
    {
        Holding& h = holding();
        std::lock_guard lock(h.mutex);
        std::erase(h.waiting, this);
    }
    if (thread_.joinable()) thread_.join();
}

void SharedLibrary::run() {
    std::string error;
    // RTLD_NOW: a dependency lacking a symbol fails here, not on some later call.
    handle_ = ::dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error = "cannot load " + file_ + ": " + (why ? why : "unknown error");
    }
    for (std::size_t i = 0; handle_ && error.empty() && i < names_.size(); ++i) {
        ::dlerror();
        addresses_[i] = ::dlsym(handle_, names_[i].c_str());
        if (!addresses_[i]) error = file_ + " has no symbol " + names_[i];
    }
    const bool resolved = handle_ && error.empty();
    if (resolved && setup_) error = setup_(addresses_);
    if (!error.empty()) {
        std::fill(addresses_.begin(), addresses_.end(), nullptr);
        // One that lacks a symbol is closed again; one whose set-up ran may hold state, and stays.
        if (handle_ && !resolved) ::dlclose(handle_);
    }
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(error);
        finished_.store(true, std::memory_order_release);
    }
    done_.notify_all();
}

bool SharedLibrary::wait() const {
    {
        // Wanted now: a held load begins at once.
        Holding& h = holding();
        std::lock_guard lock(h.mutex);
        if (!begun_) {
            std::erase(h.waiting, this);
            begin();
        }
    }
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return finished_.load(std::memory_order_acquire); });
    return error_.empty();
}

bool SharedLibrary::waitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, timeout, [&] { return finished_.load(std::memory_order_acquire); });
}

const std::string& SharedLibrary::error() const {
    static const std::string none;
    return finished() ? error_ : none;
}

void* SharedLibrary::symbol(std::size_t index) const {
    if (!finished() || index >= addresses_.size()) return nullptr;
    return addresses_[index];
}

}  // namespace engine

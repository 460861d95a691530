#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// A shared library the program does not need before its first frame (libcurl, SDL2_mixer), opened
// with dlopen on a thread of its own so that neither the dynamic loader at start nor the main
// thread waits for it and its dependencies. Every listed symbol is resolved at load: a library
// without one of them is an error, never a crash on the first call. An optional set-up (a global
// init) runs on the same thread after the symbols. A loaded library is never closed: such
// libraries keep process-wide state, and their initialisers have run.
class SharedLibrary {
public:
    // Gets the symbols' addresses, in the order listed; returns an error text, empty when the
    // library is ready. Runs on the loading thread.
    using Setup = std::function<std::string(const std::vector<void*>& addresses)>;

    // Starts loading `file` (a name the dynamic loader finds, or a path) in the background: at once,
    // or when loads are released if they are held.
    static std::shared_ptr<SharedLibrary> load(std::string file, std::vector<std::string> symbols, Setup setup = {});

    // While held, loads asked for wait to begin. A program that is starting holds them until its
    // first frame is shown: a dlopen keeps the dynamic loader's locks for its whole length, and
    // the main thread needs them to start a thread or open a library of its own.
    static void holdLoads();
    static void releaseLoads();
    ~SharedLibrary();  // waits for the loading thread
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loading has ended, well or not. Never waits: cheap enough to ask every frame.
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    // Waits for loading to end (starting a held load at once); true when the library, every
    // symbol and the set-up are fine.
    bool wait() const;
    // Waits up to `timeout` without starting a held load; true when loading has ended.
    bool waitFor(std::chrono::milliseconds timeout) const;
    // Finished and fine, without waiting.
    bool ok() const { return finished() && error_.empty(); }
    // Why the library cannot be used ("" while loading or when fine).
    const std::string& error() const;
    const std::string& file() const { return file_; }

    // The address of symbols[index]; null until loaded or when loading failed.
    void* symbol(std::size_t index) const;
    // A function pointer of the type its header declares from an address dlsym gave.
    template <class F>
    static void bind(void* address, F& function) {
        function = reinterpret_cast<F>(address);
    }

private:
    SharedLibrary(std::string file, std::vector<std::string> symbols, Setup setup);
    void begin() const;  // with the holding lock taken
    void run();

    std::string file_;
    std::vector<std::string> names_;
    Setup setup_;
    std::vector<void*> addresses_;
    void* handle_ = nullptr;
    std::string error_;  // written by the loading thread before finished_
    std::atomic<bool> finished_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    mutable bool begun_ = false;  // under the holding lock
    mutable std::thread thread_;
};

}  // namespace engine

#pragma once
// Private to the engine (the transport and the push channel): libcurl's functions, loaded on first
// use. Never included from a public header.

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/platform/SharedLibrary.h"

namespace engine::curl {

// The functions the engine calls, each with the type libcurl's own header declares.
#define QUIZ_CURL_FUNCTIONS(X)                                                                                      \
    X(global_init)                                                                                                  \
    X(easy_init)                                                                                                    \
    X(easy_cleanup) X(easy_reset) X(easy_setopt) X(easy_getinfo) X(easy_perform) X(easy_strerror) X(slist_append)   \
        X(slist_free_all) X(multi_init) X(multi_cleanup) X(multi_setopt) X(multi_add_handle) X(multi_remove_handle) \
            X(multi_perform) X(multi_info_read) X(multi_strerror)

struct Api {
#define QUIZ_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    QUIZ_CURL_FUNCTIONS(QUIZ_CURL_MEMBER)
#undef QUIZ_CURL_MEMBER
};

// libcurl as the Debian package libcurl4 installs it.
inline constexpr const char* kLibraryFile = "libcurl.so.4";

// The process's libcurl from `file`: loading starts on the first call (on a thread of its own,
// which also runs curl_global_init; see SharedLibrary::holdLoads), and later calls with the same
// file share it.
class Library {
public:
    static std::shared_ptr<Library> get(const std::string& file = kLibraryFile);

    // The functions once loaded; null while loading and when the library cannot be used.
    const Api* ready() const { return library_->ok() ? &api_ : nullptr; }
    // Waits for the end of loading (off the main thread only); null when it cannot be used.
    const Api* wait() const { return library_->wait() ? &api_ : nullptr; }
    bool finished() const { return library_->finished(); }
    // Waits up to `timeout` without starting a held load; true once loading has ended.
    bool waitFor(std::chrono::milliseconds timeout) const { return library_->waitFor(timeout); }
    // Why it cannot be used, once finished.
    const std::string& error() const { return library_->error(); }

private:
    Api api_;  // filled on the loading thread before the library reports finished
    std::shared_ptr<SharedLibrary> library_;
};

}  // namespace engine::curl

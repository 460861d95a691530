/*
 * Loads libcurl once per file name and fills the Api table on the loading thread. Callers share
 * the cached Library at once, before its functions are ready.
 */
#include "engine/platform/src/CurlLibrary.h"

#include <map>
#include <mutex>
#include <vector>

namespace engine::curl {

std::shared_ptr<Library> Library::get(const std::string& file) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Library>> loaded;
    std::lock_guard lock(mutex);
    // A new name inserts a null entry, filled below under the same lock.
    auto& library = loaded[file];
    if (library) return library;
    library = std::shared_ptr<Library>(new Library);
    std::vector<std::string> names;
#define QUIZ_CURL_NAME(name) names.push_back("curl_" #name);
    QUIZ_CURL_FUNCTIONS(QUIZ_CURL_NAME)
#undef QUIZ_CURL_NAME
    Library* raw = library.get();
    // A plain pointer avoids an ownership cycle, as the SharedLibrary keeps this callback.
    library->library_ =
        SharedLibrary::load(file, std::move(names), [raw](const std::vector<void*>& addresses) -> std::string {
            // Names and addresses come from the same macro list, so index i matches in both.
            std::size_t i = 0;
#define QUIZ_CURL_BIND(name) SharedLibrary::bind(addresses[i++], raw->api_.name);
            QUIZ_CURL_FUNCTIONS(QUIZ_CURL_BIND)
#undef QUIZ_CURL_BIND
            if (const CURLcode rc = raw->api_.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
                return "curl_global_init failed: " + std::string(raw->api_.easy_strerror(rc));
            return {};
        });
    return library;
}

}  // namespace engine::curl

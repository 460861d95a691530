// The router's path splitting and percent-decoding on any path: no segment is empty, and a path
// without '%' splits into exactly its non-empty pieces between slashes.

#include "fuzz/Fuzz.h"

#include "server/api/Router.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(fuzz::text(data, size));
    const auto parts = quizserver::Router::segments(path);
    std::size_t length = 0;
    for (const auto& part : parts) {
        fuzz::require(!part.empty());
        length += part.size();
    }
    fuzz::require(length <= path.size());
    if (path.find('%') == std::string::npos) {
        std::string joined;
        for (const auto& part : parts) joined += "/" + part;
        std::string collapsed;
        for (char c : path)
            if (c != '/' || (!collapsed.empty() && collapsed.back() != '/')) collapsed += c;
        if (!collapsed.empty() && collapsed.back() == '/') collapsed.pop_back();
        fuzz::require(joined == (collapsed.empty() ? "" : "/" + collapsed));
    }
    return 0;
}

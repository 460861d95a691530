#include "server/api/Router.h"

// Splitting and decoding a path stands alone: it reads what any caller sends and needs nothing
// of the routes.

namespace quizserver {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" becomes its byte; a "%" not followed by two hex digits stays as it is.
std::string percentDecoded(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        int hi = 0, lo = 0;
        if (s[i] == '%' && i + 2 < s.size() && (hi = hexValue(s[i + 1])) >= 0 && (lo = hexValue(s[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}
}  // namespace

std::vector<std::string> Router::segments(const std::string& path) {
    // Split first, then decode: an encoded "/" ("%2F") stays inside its segment, and an
    // encoded "." never makes a path step.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        if (i >= path.size()) break;
        const auto end = path.find('/', i);
        out.push_back(percentDecoded(path.substr(i, end == std::string::npos ? std::string::npos : end - i)));
        if (end == std::string::npos) break;
        i = end;
    }
    return out;
}

}  // namespace quizserver

#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class HttpMethod { Get, Post, Put, Delete };

std::string_view toString(HttpMethod method);  // "GET", "POST", "PUT", "DELETE"

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// What to send. Headers go out in the order given (an empty value is sent as an empty header);
// the body is sent byte for byte (a GET sends none).
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;
    std::string body;
    bool image = false;  // a picture download: the reply bytes are for the image decoder
};

}  // namespace engine

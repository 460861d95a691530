#pragma once
// Reads a request record: keys it does not declare are ignored, an absent or null key reads
// as empty, a declared key of the wrong type is a 400.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace quizserver {

class Body {
public:
    explicit Body(nlohmann::json value) : value_(std::move(value)) {}

    std::string text(const char* key) const;
    int integer(const char* key) const;
    bool boolean(const char* key) const;
    std::vector<int> integers(const char* key) const;
    Body object(const char* key) const;

private:
    const nlohmann::json* find(const char* key) const;
    nlohmann::json value_;
};

} // namespace quizserver

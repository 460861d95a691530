#pragma once
// Reads a request record: keys it does not declare are ignored, an absent or null key reads
// as empty, a declared key of the wrong type is a 400.
#include <nlohmann/json.hpp>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace quizserver {

class Body {
public:
    // Records nest a few levels at most: deeper text is refused before it is parsed, so no
    // request can build a tree deep enough to exhaust a stack.
    static constexpr int kMaxDepth = 16;

    explicit Body(nlohmann::json value);
    // The JSON object in `text` (an empty text reads as {}); 400 when it is not one, or when
    // it nests deeper than kMaxDepth.
    static Body parse(const std::string& text);

    std::string text(const char* key) const;
    // Every number a record carries is a count, an id or an amount: from `lo` to `hi`, 400
    // otherwise (negative, too large, or not an integer).
    int integer(const char* key, int lo = 0, int hi = std::numeric_limits<int>::max()) const;
    bool boolean(const char* key) const;
    std::vector<int> integers(const char* key, int lo = 0, int hi = std::numeric_limits<int>::max()) const;
    Body object(const char* key) const;
    // A list of records; null entries read as empty records.
    std::vector<Body> objects(const char* key) const;

private:
    // Inner records share the parsed tree: reading one never copies it.
    Body(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* value)
        : root_(std::move(root)), value_(value) {}
    const nlohmann::json* find(const char* key) const;
    std::shared_ptr<const nlohmann::json> root_;
    const nlohmann::json* value_;
};

}  // namespace quizserver

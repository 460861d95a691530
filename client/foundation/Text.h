#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvanel {

// A text field of a wire record. The server tells "no value" (key absent or null) apart from
// the empty text, and so do we: has() is false only for the former. str() reads as "" either way,
// so display code never has to care.
class Text {
public:
    Text() noexcept = default;
    Text(std::nullopt_t) noexcept {}
    Text(const char* s) : value_(s ? s : ""), has_(s != nullptr) {}
    Text(std::string s) noexcept : value_(std::move(s)), has_(true) {}
    Text(std::string_view s) : value_(s), has_(true) {}

    bool has() const noexcept { return has_; }
    const std::string& str() const noexcept { return value_; }
    const char* c_str() const noexcept { return value_.c_str(); }
    // No value, or the empty text.
    bool empty() const noexcept { return value_.empty(); }
    void reset() noexcept {
        value_.clear();
        has_ = false;
    }

    // A text without value equals only another text without value; never "" nor any string.
    friend bool operator==(const Text& a, const Text& b) noexcept { return a.has_ == b.has_ && a.value_ == b.value_; }
    friend bool operator==(const Text& a, std::string_view b) noexcept { return a.has_ && a.value_ == b; }
    friend bool operator==(const Text& a, const char* b) noexcept { return b ? a == std::string_view(b) : !a.has_; }
    friend bool operator==(const Text& a, const std::string& b) noexcept { return a == std::string_view(b); }

private:
    std::string value_;
    bool has_ = false;
};

// Prints the value in quotes, or (no value).
std::ostream& operator<<(std::ostream& out, const Text& text);

}  // namespace orvanel

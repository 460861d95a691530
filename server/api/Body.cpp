/*
 * Turns a request's JSON text into a tree and reads typed values out of it, answering bad input
 * with ApiError::badRequest. parse() builds the tree, and the accessors look their key up through
 * find() before checking its type. Views from object() and objects() hold the same root, so an
 * inner Body stays usable after the outer one is gone.
 */
#include "server/api/Body.h"

#include "server/core/ApiError.h"

#include <algorithm>
#include <limits>

namespace quizserver {

namespace {
[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw ApiError::badRequest(std::string(key) + " must be " + expected);
}

// A number written with a fraction is refused even when it is whole: 3.0 is not an integer here.
int toInt(const nlohmann::json& v, const char* key, int lo, int hi) {
    if (!v.is_number_integer()) wrongType(key, "an integer");
    // The upper bound is compared unsigned, before the cast: 18446744073709551615 would turn into
    // -1 as a signed value. The check also comes before the narrowing to int, where 4294967297
    // would become 1.
    const bool inRange = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi) &&
                                                      static_cast<std::int64_t>(v.get<std::uint64_t>()) >= lo
                                                : v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi;
    if (!inRange)
        throw ApiError::badRequest(std::string(key) + " must be from " + std::to_string(lo) + " to " +
                                   std::to_string(hi));
    return static_cast<int>(v.is_number_unsigned() ? static_cast<std::int64_t>(v.get<std::uint64_t>())
                                                   : v.get<std::int64_t>());
}
}  // namespace

// value_ is initialised from root_, so root_ must stay declared first in the class.
Body::Body(nlohmann::json value)
    : root_(std::make_shared<const nlohmann::json>(std::move(value))), value_(root_.get()) {}

namespace {
// The deepest nesting of arrays and objects in JSON text, counted outside strings; stops
// counting once past `limit`.
int nestingDepth(const std::string& text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string and brackets after it are
            // still ignored.
            if (ch == '\\') ++i;
            else if (ch == '"') inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) break;
        } else if (ch == ']' || ch == '}') {
            // Stray closers can take this below zero; the parser refuses such text later.
            --depth;
        }
    }
    return deepest;
}
}  // namespace

Body Body::parse(const std::string& text) {
    // Blank text is not valid JSON, so it has to be caught before the parser sees it.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return Body(nlohmann::json::object());
    if (nestingDepth(text, kMaxDepth) > kMaxDepth) throw ApiError::badRequest("the body nests too deep");
    // With exceptions turned off, a syntax error comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) throw ApiError::badRequest("the body is not JSON");
    if (!j.is_object()) throw ApiError::badRequest("the body must be a JSON object");
    return Body(std::move(j));
}

// Null also when this view is not an object, which is how a null entry from objects() reads as an
// empty record.
const nlohmann::json* Body::find(const char* key) const {
    if (!value_->is_object()) return nullptr;
    auto it = value_->find(key);
    if (it == value_->end() || it->is_null()) return nullptr;
    return &*it;
}

std::string Body::text(const char* key) const {
    const auto* v = find(key);
    if (!v) return {};
    if (!v->is_string()) wrongType(key, "text");
    return v->get<std::string>();
}

// An absent key gives 0 without the range check, even when `lo` is above 0; a caller that needs
// the key must test for 0.
int Body::integer(const char* key, int lo, int hi) const {
    const auto* v = find(key);
    return v ? toInt(*v, key, lo, hi) : 0;
}

bool Body::boolean(const char* key) const {
    const auto* v = find(key);
    if (!v) return false;
    if (!v->is_boolean()) wrongType(key, "true or false");
    return v->get<bool>();
}

// One bad element refuses the whole list.
std::vector<int> Body::integers(const char* key, int lo, int hi) const {
    const auto* v = find(key);
    if (!v) return {};
    if (!v->is_array()) wrongType(key, "a list of integers");
    std::vector<int> out;
    for (const auto& e : *v) out.push_back(toInt(e, key, lo, hi));
    return out;
}

Body Body::object(const char* key) const {
    const auto* v = find(key);
    if (!v) return Body(nlohmann::json::object());
    if (!v->is_object()) wrongType(key, "an object");
    return Body(root_, v);
}

std::vector<Body> Body::objects(const char* key) const {
    const auto* v = find(key);
    if (!v) return {};
    if (!v->is_array()) wrongType(key, "a list of records");
    std::vector<Body> out;
    for (const auto& e : *v) {
        if (!e.is_null() && !e.is_object()) wrongType(key, "a list of records");
        // Points at the element inside the shared tree, so the loop must go by reference, not over
        // copies.
        out.push_back(Body(root_, &e));
    }
    return out;
}

}  // namespace quizserver

/*
 * Turns parsed JSON into typed C++ values for the route handlers. Each public reader goes through
 * find(), which folds a missing key and a null into one "absent" result, and then checks the JSON
 * type before converting. Absent gives an empty value, while a wrong type leaves through
 * wrongType() as a bad-request error naming the key.
 */
#include "server/api/Body.h"

#include "server/core/ApiError.h"

#include <limits>

namespace quizserver {

namespace {
[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw ApiError::badRequest(std::string(key) + " must be " + expected);
}

// nlohmann stores parsed non-negative numbers as unsigned, so they are compared before any signed
// conversion could wrap them. 3000000000 exceeds 2147483647 and is refused, and so is 3.0, which
// is a float.
int toInt(const nlohmann::json& v, const char* key) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) wrongType(key, "a 32-bit integer");
            return static_cast<int>(u);
        }
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) wrongType(key, "a 32-bit integer");
        return static_cast<int>(i);
    }
    wrongType(key, "an integer");
}
} // namespace

const nlohmann::json* Body::find(const char* key) const {
    // On a value that is not an object, nlohmann's find returns end(), so every key then reads as
    // absent.
    auto it = value_.find(key);
    if (it == value_.end() || it->is_null()) return nullptr;
    return &*it;
}

std::string Body::text(const char* key) const {
    const auto* v = find(key);
    if (!v) return {};
    if (!v->is_string()) wrongType(key, "text");
    return v->get<std::string>();
}

int Body::integer(const char* key) const {
    const auto* v = find(key);
    return v ? toInt(*v, key) : 0;
}

bool Body::boolean(const char* key) const {
    const auto* v = find(key);
    if (!v) return false;
    if (!v->is_boolean()) wrongType(key, "true or false");
    return v->get<bool>();
}

std::vector<int> Body::integers(const char* key) const {
    const auto* v = find(key);
    if (!v) return {};
    if (!v->is_array()) wrongType(key, "a list of integers");
    std::vector<int> out;
    // Null counts as absent only for a key: a null element inside the list fails toInt and rejects
    // the whole list.
    for (const auto& e : *v) out.push_back(toInt(e, key));
    return out;
}

Body Body::object(const char* key) const {
    const auto* v = find(key);
    // An empty object lets callers read nested keys without checking that the parent was sent.
    if (!v) return Body(nlohmann::json::object());
    if (!v->is_object()) wrongType(key, "an object");
    return Body(*v);
}

} // namespace quizserver

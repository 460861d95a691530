/*
 * Reads JSON values from layouts into typed C++ fields and looks up the fields and handlers a
 * component class declared. FieldValue holds an untyped pointer that J turns back into a JSON
 * value, and its accessors answer with a default on a wrong type. The readValue overloads build on
 * those accessors: they check the type first, report a mismatch through the FieldContext and
 * return false, and write to out only on success, so a bad layout value leaves the field as it
 * was.
 */
#include "engine/core/Fields.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Theme.h"

namespace engine {

using json = nlohmann::json;

namespace {
// A null pointer stands for an absent value. Mapping it to one shared JSON null lets the accessors
// work without their own pointer checks; the object is static because a reference to it is
// returned.
const json& J(const void* p) {
    static const json null;
    return p ? *static_cast<const json*>(p) : null;
}
}  // namespace

bool FieldValue::isNull() const { return J(json_).is_null(); }
bool FieldValue::isBool() const { return J(json_).is_boolean(); }
bool FieldValue::isNumber() const { return J(json_).is_number(); }
// Accepts a float without a fraction, so 3.0 counts and 2.5 does not. The isfinite test is needed
// because infinity equals its own floor.
bool FieldValue::isInteger() const {
    const json& j = J(json_);
    if (j.is_number_integer()) return true;
    if (j.is_number_float()) {
        const double d = j.get<double>();
        return std::isfinite(d) && std::floor(d) == d;
    }
    return false;
}
bool FieldValue::isString() const { return J(json_).is_string(); }
bool FieldValue::isArray() const { return J(json_).is_array(); }
bool FieldValue::isObject() const { return J(json_).is_object(); }
bool FieldValue::asBool() const { return J(json_).is_boolean() && J(json_).get<bool>(); }
// The type is tested before get, which would throw on a string or an array.
double FieldValue::asNumber() const { return J(json_).is_number() ? J(json_).get<double>() : 0.0; }
long long FieldValue::asInteger() const {
    const json& j = J(json_);
    if (j.is_number_integer()) return j.get<long long>();
    if (j.is_number_float()) return static_cast<long long>(j.get<double>());
    return 0;
}
std::string FieldValue::asString() const { return J(json_).is_string() ? J(json_).get<std::string>() : std::string(); }
std::size_t FieldValue::size() const {
    const json& j = J(json_);
    return j.is_array() || j.is_object() ? j.size() : 0;
}
// A wrong type or an index past the end gives a null view, so calls can be chained without checks.
// The view points into the parent's JSON and must not outlive it.
FieldValue FieldValue::at(std::size_t index) const {
    const json& j = J(json_);
    if (!j.is_array() || index >= j.size()) return FieldValue(nullptr);
    return FieldValue(&j[index]);
}
// True also for a key whose value is null, which get alone cannot tell apart from a missing key.
bool FieldValue::has(std::string_view key) const {
    const json& j = J(json_);
    return j.is_object() && j.find(key) != j.end();
}
FieldValue FieldValue::get(std::string_view key) const {
    const json& j = J(json_);
    if (!j.is_object()) return FieldValue(nullptr);
    auto it = j.find(key);
    return it == j.end() ? FieldValue(nullptr) : FieldValue(&*it);
}
std::string FieldValue::describe() const {
    std::string s = J(json_).dump();
    // Keeps messages short: 57 bytes plus the three dots make 60 at most.
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

std::vector<std::string> FieldValue::keys() const {
    std::vector<std::string> out;
    const json& j = J(json_);
    // The test matters because key() throws when the iterator does not belong to an object.
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}
// Not shortened, unlike describe.
std::string FieldValue::toJson() const { return J(json_).dump(); }

std::string_view toString(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "no argument";
        case ArgKind::Bool: return "a bool";
        case ArgKind::Int: return "an integer";
        case ArgKind::Float: return "a number";
        case ArgKind::String: return "a string";
    }
    // Only for a value outside the enum.
    return "?";
}

namespace {
// Shared by the int and long overloads; the limits come from I.
template <typename I>
bool readInteger(const FieldValue& v, FieldContext& ctx, I& out) {
    if (!v.isInteger()) return ctx.typeError("an integer", v);
    const long long x = v.asInteger();
    // Compared as long long, before the cast narrows the value. With a 32-bit int, 3000000000 is
    // refused here instead of wrapping to a negative number.
    if (x < static_cast<long long>(std::numeric_limits<I>::min()) ||
        x > static_cast<long long>(std::numeric_limits<I>::max()))
        return ctx.typeError("an integer in range", v);
    out = static_cast<I>(x);
    return true;
}
}  // namespace

bool readValue(const FieldValue& v, FieldContext& ctx, int& out) { return readInteger(v, ctx, out); }
bool readValue(const FieldValue& v, FieldContext& ctx, long& out) { return readInteger(v, ctx, out); }
// Whole numbers are accepted too, so a layout may write 3 for 3.0; true and false are not numbers.
bool readValue(const FieldValue& v, FieldContext& ctx, float& out) {
    if (!v.isNumber()) return ctx.typeError("a number", v);
    out = static_cast<float>(v.asNumber());
    return true;
}
bool readValue(const FieldValue& v, FieldContext& ctx, double& out) {
    if (!v.isNumber()) return ctx.typeError("a number", v);
    out = v.asNumber();
    return true;
}
bool readValue(const FieldValue& v, FieldContext& ctx, bool& out) {
    if (!v.isBool()) return ctx.typeError("true or false", v);
    out = v.asBool();
    return true;
}
bool readValue(const FieldValue& v, FieldContext& ctx, std::string& out) {
    if (!v.isString()) return ctx.typeError("a string", v);
    out = v.asString();
    return true;
}
bool readValue(const FieldValue& v, FieldContext& ctx, Color& out) {
    // Theme names are handled before Color::parse sees the text, so a failed lookup can say
    // whether the theme or just the name is missing. "@accent" looks up "accent".
    if (v.isString() && v.asString().starts_with('@')) {
        const std::string name = v.asString().substr(1);
        const auto theme = Theme::current();
        if (!theme) {
            ctx.error(fmt::format("colour \"@{}\": there is no theme ({})", name, Theme::kPath));
            return false;
        }
        if (auto c = theme->color(name)) {
            // The field receives the colour itself, not the name, so it keeps no link to the theme
            // entry.
            out = *c;
            return true;
        }
        ctx.error(fmt::format("unknown colour \"@{}\" (not in {})", name, theme->path()));
        return false;
    }
    if (v.isString()) {
        if (auto c = Color::parse(v.asString())) {
            out = *c;
            return true;
        }
        return ctx.typeError("a colour \"@name\" of the theme, \"#RRGGBB\" or \"#RRGGBBAA\"", v);
    }
    if (v.isArray() && (v.size() == 3 || v.size() == 4)) {
        // Alpha starts at 1, so [1, 0.5, 0] becomes opaque. Channels are collected here first, so
        // a bad third entry does not leave out half written.
        float ch[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v.at(i).isNumber()) return ctx.typeError("a colour [r, g, b(, a)] of numbers 0..1", v);
            ch[i] = static_cast<float>(v.at(i).asNumber());
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    return ctx.typeError("a colour \"#RRGGBB[AA]\" or [r, g, b(, a)]", v);
}
bool readValue(const FieldValue& v, FieldContext& ctx, Vec2& out) {
    // Exactly two numbers are required: [1, 2, 3] is refused, not cut short.
    if (!v.isArray() || v.size() != 2 || !v.at(0).isNumber() || !v.at(1).isNumber())
        return ctx.typeError("a vector [x, y]", v);
    out = {static_cast<float>(v.at(0).asNumber()), static_cast<float>(v.at(1).asNumber())};
    return true;
}
bool readValue(const FieldValue& v, FieldContext& ctx, Ease& out) {
    if (v.isString())
        if (auto e = parseEase(v.asString())) {
            out = *e;
            return true;
        }
    // Shared by values that are not strings and by names parseEase does not know.
    return ctx.typeError("an ease name (\"Linear\", \"OutBack\", ...)", v);
}
bool readValue(const FieldValue& v, FieldContext& ctx, std::vector<std::string>& out) {
    if (!v.isArray()) return ctx.typeError("a list of strings", v);
    // Filled apart from out, so one bad entry keeps the old list whole. An empty array is valid
    // and clears the list.
    std::vector<std::string> r;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v.at(i).isString()) return ctx.typeError("a list of strings", v);
        r.push_back(v.at(i).asString());
    }
    out = std::move(r);
    return true;
}
bool readValue(const FieldValue& v, FieldContext& ctx, std::vector<int>& out) {
    if (!v.isArray()) return ctx.typeError("a list of integers", v);
    std::vector<int> r;
    for (std::size_t i = 0; i < v.size(); ++i) {
        int x = 0;
        // The int overload checks type and range and reports the entry itself: [1, 2.5] complains
        // about 2.5, not about the whole list.
        if (!readValue(v.at(i), ctx, x)) return false;
        r.push_back(x);
    }
    out = std::move(r);
    return true;
}
bool readValue(const FieldValue& v, FieldContext& ctx, std::vector<float>& out) {
    if (!v.isArray()) return ctx.typeError("a list of numbers", v);
    std::vector<float> r;
    for (std::size_t i = 0; i < v.size(); ++i) {
        float x = 0;
        // The float overload has already reported the bad entry, so a second message here would be
        // a duplicate.
        if (!readValue(v.at(i), ctx, x)) return false;
        r.push_back(x);
    }
    out = std::move(r);
    return true;
}

// Returns nullptr for an unknown name. The result points into the fields vector, so declaring more
// fields afterwards can invalidate it.
const FieldInfo* ComponentTypeInfo::findField(std::string_view n) const {
    // Later declarations (the class's own) win over inherited ones of the same name.
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        if (it->name == n) return &*it;
    return nullptr;
}

// Searches from the back like findField, so a handler declared again after inherit replaces the
// base's. Listeners made by Fields::event hold HandlerInfo pointers, so the handlers vector must
// not grow or move while such listeners exist.
const HandlerInfo* ComponentTypeInfo::findHandler(std::string_view n) const {
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if (it->name == n) return &*it;
    return nullptr;
}

}  // namespace engine

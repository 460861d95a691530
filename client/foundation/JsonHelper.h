#pragma once

// Reads the replies that are a bare JSON array of records.

#include "client/foundation/Wire.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel {

struct JsonHelper {
    // The object a list reply is wrapped into: { "array": [...] }.
    template <class T>
    struct Wrapper {
        std::vector<T> array;
    };

    // nullopt when the text is not an array of T (same rules as Wire::read).
    template <class T>
    static std::optional<std::vector<T>> getJsonArray(std::string_view text)
    {
        std::string wrapped;
        wrapped.reserve(text.size() + 16);
        wrapped.append("{ \"array\": ").append(text).append("}");
        auto wrapper = Wire::read<Wrapper<T>>(wrapped);
        if (!wrapper)
            return std::nullopt;
        return std::move(wrapper->array);
    }
};

namespace Wire {
#define ORVANEL_WIRE_DECLARE_WRAPPER(R) extern template std::optional<JsonHelper::Wrapper<R>> read(std::string_view);
ORVANEL_WIRE_RECORDS(ORVANEL_WIRE_DECLARE_WRAPPER)
#undef ORVANEL_WIRE_DECLARE_WRAPPER
} // namespace Wire

} // namespace orvanel

#pragma once

// Reads the replies that are a bare JSON array of records.

#include "client/foundation/Wire.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanel {

struct JsonHelper {
    // A list reply read as a record of one key: { "array": [...] }.
    template <class T>
    struct Wrapper {
        std::vector<T> array;
    };

    // nullopt when the text is not an array of T (same rules as Wire::read). The text is parsed
    // as it stands: pasted into a wrapper, a reply such as `{"error":"boom"}, "array":[]` would
    // read as a list.
    template <class T>
    static std::optional<std::vector<T>> getJsonArray(std::string_view text) {
        return Wire::readList<T>(text);
    }
};

namespace Wire {
#define ORVANEL_WIRE_DECLARE_WRAPPER(R) extern template std::optional<JsonHelper::Wrapper<R>> read(std::string_view);
ORVANEL_WIRE_RECORDS(ORVANEL_WIRE_DECLARE_WRAPPER)
#undef ORVANEL_WIRE_DECLARE_WRAPPER
}  // namespace Wire

}  // namespace orvanel

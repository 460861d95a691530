#pragma once

// How the reference services take a reply: a failed request or an unreadable body writes a
// debug line and keeps what was there; a readable one replaces it whole.

#include <optional>
#include <string_view>
#include <vector>

#include "client/foundation/JsonHelper.h"
#include "client/foundation/Wire.h"
#include "engine/platform/Log.h"
#include "engine/platform/WebRequest.h"

namespace orvanel::ReferenceReply {

template <class T>
std::optional<std::vector<T>> readList(std::string_view path, const engine::WebRequest& r) {
    if (r.failed()) {
        engine::Log::info("{}: {}", r.error(), r.body());
        return std::nullopt;
    }
    auto parsed = JsonHelper::getJsonArray<T>(r.body());
    if (!parsed) engine::Log::info("{}: unreadable reply: {}", path, r.body());
    return parsed;
}

template <class T>
std::optional<T> readRecord(std::string_view path, const engine::WebRequest& r) {
    if (r.failed()) {
        engine::Log::info("{}: {}", r.error(), r.body());
        return std::nullopt;
    }
    auto parsed = Wire::read<T>(r.body());
    if (!parsed) engine::Log::info("{}: unreadable reply: {}", path, r.body());
    return parsed;
}

}  // namespace orvanel::ReferenceReply

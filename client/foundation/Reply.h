#pragma once

// How the client takes a server reply, written once: a failed request writes the debug line
// "error: body" (prefixed "path: " where the caller names its path), an unreadable body writes
// "path: unreadable reply: body"; both change nothing, call no result callback and call the
// caller's `noResult` instead, so that a screen can leave its waiting state (re-enable its
// button, close its loading popup). A readable reply goes to the result callback.
//
//     run(NetworkManager::GetRequest(path, Reply::to<LeagueInfo>(path, [this](LeagueInfo league) {
//         LeagueInfo = league;
//     }, std::move(noResult))));

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/foundation/JsonHelper.h"
#include "client/foundation/Wire.h"
#include "engine/platform/Log.h"
#include "engine/platform/WebRequest.h"

namespace orvanel::Reply {

// Called once when a call ended without a result (failed, or a reply that could not be read).
using NoResult = std::function<void()>;
using Handler = std::function<void(const engine::WebRequest&)>;

// Whether the failure line starts with the path. Both forms are the game's; each caller keeps
// the one it always wrote.
enum class FailureLine { WithPath, Bare };

// A list reply is a bare JSON array of records; the game's services read it either directly or
// through JsonHelper's wrapper object. Both read the same texts.
enum class ListForm { Array, Wrapped };

inline bool failed(std::string_view path, const engine::WebRequest& r, FailureLine line = FailureLine::WithPath) {
    if (!r.failed()) return false;
    if (line == FailureLine::WithPath) engine::Log::info("{}: {}: {}", path, r.error(), r.body());
    else engine::Log::info("{}: {}", r.error(), r.body());
    return true;
}

inline void unreadable(std::string_view path, const engine::WebRequest& r) {
    engine::Log::info("{}: unreadable reply: {}", path, r.body());
}

// The reply as a T, or nullopt after the failure or unreadable line.
template <class T>
std::optional<T> read(std::string_view path, const engine::WebRequest& r, FailureLine line = FailureLine::WithPath) {
    if (failed(path, r, line)) return std::nullopt;
    auto parsed = Wire::read<T>(r.body());
    if (!parsed) unreadable(path, r);
    return parsed;
}

// The reply as a list of T, or nullopt after the failure or unreadable line.
template <class T>
std::optional<std::vector<T>> readList(std::string_view path, const engine::WebRequest& r,
                                       FailureLine line = FailureLine::WithPath, ListForm form = ListForm::Array) {
    if (failed(path, r, line)) return std::nullopt;
    auto parsed = form == ListForm::Array ? Wire::readList<T>(r.body()) : JsonHelper::getJsonArray<T>(r.body());
    if (!parsed) unreadable(path, r);
    return parsed;
}

namespace detail {
template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {
    using Element = T;
};
}  // namespace detail

// The request callback for a call whose reply is a T (a record, or std::vector<Record> for a
// list): `onResult(T)` on a readable reply, `noResult()` otherwise. `onResult` may also take the
// finished request as a second argument (for lines that quote the body).
template <class T, class F>
Handler to(std::string path, F onResult, NoResult noResult = {}, FailureLine line = FailureLine::WithPath,
           ListForm form = ListForm::Array) {
    return [path = std::move(path), onResult = std::move(onResult), noResult = std::move(noResult), line,
            form](const engine::WebRequest& r) {
        std::optional<T> value;
        if constexpr (detail::IsList<T>::value)
            value = readList<typename detail::IsList<T>::Element>(path, r, line, form);
        else value = read<T>(path, r, line);
        if (!value) {
            if (noResult) noResult();
            return;
        }
        if constexpr (std::is_invocable_v<F&, T&&, const engine::WebRequest&>) onResult(std::move(*value), r);
        else onResult(std::move(*value));
    };
}

// The request callback for a call whose reply carries no record: `onDone()` after success,
// `noResult()` after a failure.
template <class F>
Handler done(std::string path, F onDone, NoResult noResult = {}, FailureLine line = FailureLine::WithPath) {
    return [path = std::move(path), onDone = std::move(onDone), noResult = std::move(noResult),
            line](const engine::WebRequest& r) {
        if (failed(path, r, line)) {
            if (noResult) noResult();
            return;
        }
        onDone();
    };
}

}  // namespace orvanel::Reply

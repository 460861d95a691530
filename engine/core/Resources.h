#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/AsyncOperation.h"

namespace engine {

enum class ResourceKind {
    Any,        // any of the extensions below
    Text,       // as given, .json, .txt
    Layout,     // .json
    Sprite,     // .png, .svg, .jpg, .jpeg
    Sound,      // .wav, .ogg, .mp3
    Animation,  // .json
};

// An asynchronous text load; text() is set once done and succeeded.
class TextRequest final : public AsyncOperation {
public:
    const std::optional<std::string>& text() const { return text_; }

private:
    friend class Resources;
    std::optional<std::string> text_;
};

// Everything loaded by path ("popup/LoadPopup", "flags/fr", "shared/bonus_div"), searched in a
// list of root folders, first match wins. Default roots: the environment variable
// QUIZ_RESOURCES (folders separated by ':') when set, else <assets>/resources and
// <build>/generated/resources (files the build makes, such as sounds).
//
// A path is relative, '/'-separated, without "." or ".." segments, backslashes or NUL; any other
// path is refused (logged, none), so text from outside (a country code, say) can never reach
// files outside the roots. A missing resource yields none and an error line.
class Resources {
public:
    static const std::vector<std::filesystem::path>& roots();
    static void setRoots(std::vector<std::filesystem::path> roots);  // also clears the cache
    static void addRoot(std::filesystem::path root, bool first = false);
    static void resetRoots();  // back to the defaults

    static bool isValidPath(std::string_view path);
    static std::span<const std::string_view> extensions(ResourceKind kind);

    // The file for `path`: tried as given, then with each extension in order.
    static std::optional<std::filesystem::path> resolveFile(std::string_view path,
                                                            std::span<const std::string_view> extensions);
    static std::optional<std::filesystem::path> resolveFile(std::string_view path, ResourceKind kind);
    // Silent (no error line).
    static bool exists(std::string_view path, ResourceKind kind = ResourceKind::Any);

    // Text of the resource (as given, then .json, .txt), cached. Logs an error when missing.
    static std::optional<std::string> loadText(std::string_view path);
    // Raw bytes of the file found for `kind` (sprites, sounds), not cached.
    static std::optional<std::string> loadBytes(std::string_view path, ResourceKind kind);
    // Completes on a later frame (at once when cached). Needs a running App.
    static std::shared_ptr<TextRequest> loadTextAsync(std::string_view path);

    static void clearCache();
};

}  // namespace engine

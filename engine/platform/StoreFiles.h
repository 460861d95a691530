#pragma once
// Internal to engine_platform: helpers shared by the settings and secret stores.

#include <filesystem>
#include <string>

namespace engine::detail {

// "20261223T061000Z"
std::string utcStamp();

// Renames `file` to `<file>.corrupt-<UTC time>` (with a counter if that exists) and returns the
// new path; empty, after an error line, when it cannot be moved.
std::filesystem::path moveAside(const std::filesystem::path& file);

}  // namespace engine::detail

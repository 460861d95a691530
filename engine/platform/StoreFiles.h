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

// The data folder holds bearer values: it and the stores' files are the owner's only.
// Creates `dir` when missing and sets it to 0700; false with `why` when it cannot.
bool ownerOnlyFolder(const std::filesystem::path& dir, std::string& why);
// Sets an existing `file` to 0600 (a store's file from before, or one made under a loose umask);
// with `create`, creates it empty so first. True when there is no file and none is wanted.
bool ownerOnlyFile(const std::filesystem::path& file, bool create, std::string& why);

}  // namespace engine::detail

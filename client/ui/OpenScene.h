#pragma once

#include <string_view>

namespace orvanel {

// Loads a screen by name, replacing the current one. A screen this build does not have yet is
// reported once per call ("HomeScene is not built yet") and the current screen stays.
void openScene(std::string_view name);

}  // namespace orvanel

#pragma once

#include <string_view>

namespace engine {

// The analytics service's answer to its start-up check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdateRequired,
    UnavailableOther,
};
std::string_view toString(DependencyStatus status);  // "Available", "UnavailableMissing", ...
// By the same names (case-insensitive); UnavailableOther for anything else.
DependencyStatus dependencyStatusFromString(std::string_view text);

}  // namespace engine

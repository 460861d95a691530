#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace orvanel::Dates {

// A date text of the server as an instant: "2026-12-23T05:30:00Z", with optional fractional
// seconds (truncated) and either "Z", a numeric offset ("+01:00", "-0500", "+01") or no zone,
// which is taken as UTC. nullopt for anything else.
std::optional<std::chrono::sys_seconds> parseUtc(std::string_view text);

}  // namespace orvanel::Dates

/*
 * Turns a date text into a UTC instant in two steps: the date library reads the local date and
 * time, then parseZone reads the characters left over as an offset. The offset is subtracted and
 * the result cut to whole seconds. A failure in either step gives nullopt.
 */
#include "client/foundation/Dates.h"

#include <date/date.h>

#include <cctype>
#include <iterator>
#include <sstream>
#include <string>

namespace orvanel::Dates {

namespace {

bool twoDigits(std::string_view s, int& out)
{
    if (s.size() < 2 || !std::isdigit(static_cast<unsigned char>(s[0])) ||
        !std::isdigit(static_cast<unsigned char>(s[1])))
        return false;
    out = (s[0] - '0') * 10 + (s[1] - '0');
    return true;
}

// What follows the seconds: "", "Z", "+HH", "+HHMM" or "+HH:MM" (or with '-').
std::optional<std::chrono::minutes> parseZone(std::string_view zone)
{
    if (zone.empty() || zone == "Z" || zone == "z")
        return std::chrono::minutes{0};
    if (zone[0] != '+' && zone[0] != '-')
        return std::nullopt;
    const int sign = zone[0] == '-' ? -1 : 1;
    zone.remove_prefix(1);
    int hours = 0;
    int minutes = 0;
    if (!twoDigits(zone, hours))
        return std::nullopt;
    zone.remove_prefix(2);
    if (!zone.empty() && zone[0] == ':')
        zone.remove_prefix(1);
    // The size check refuses trailing characters: after the hours and colon of "+01:000" three
    // digits are left, not two.
    if (!zone.empty() && (!twoDigits(zone, minutes) || zone.size() != 2))
        return std::nullopt;
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return std::chrono::minutes{sign * (hours * 60 + minutes)};
}

} // namespace

std::optional<std::chrono::sys_seconds> parseUtc(std::string_view text)
{
    // Nanoseconds so that %S takes the fraction whole, whatever its length up to 9 digits.
    std::istringstream in{std::string(text)};
    date::local_time<std::chrono::nanoseconds> local;
    in >> date::parse("%Y-%m-%dT%H:%M:%S", local);
    if (in.fail())
        return std::nullopt;
    const std::string rest{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto offset = parseZone(rest);
    if (!offset)
        return std::nullopt;
    // Local time is UTC plus the offset, so the offset comes off: 05:30 at "+01:00" is 04:30 UTC,
    // and at "-0500" (-300 minutes) it is 10:30.
    const auto utc = std::chrono::sys_time<std::chrono::nanoseconds>{local.time_since_epoch()} - *offset;
    // floor goes to the earlier second before 1970 too, where a plain cast would move towards
    // zero.
    return std::chrono::floor<std::chrono::seconds>(utc);
}

} // namespace orvanel::Dates

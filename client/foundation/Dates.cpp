#include "client/foundation/Dates.h"

#include <date/date.h>

#include <cctype>
#include <iterator>
#include <sstream>
#include <string>

namespace orvanel::Dates {

namespace {

bool twoDigits(std::string_view s, int& out) {
    if (s.size() < 2 || !std::isdigit(static_cast<unsigned char>(s[0])) ||
        !std::isdigit(static_cast<unsigned char>(s[1])))
        return false;
    out = (s[0] - '0') * 10 + (s[1] - '0');
    return true;
}

// What follows the seconds: "", "Z", "+HH", "+HHMM" or "+HH:MM" (or with '-').
std::optional<std::chrono::minutes> parseZone(std::string_view zone) {
    if (zone.empty() || zone == "Z" || zone == "z") return std::chrono::minutes{0};
    if (zone[0] != '+' && zone[0] != '-') return std::nullopt;
    const int sign = zone[0] == '-' ? -1 : 1;
    zone.remove_prefix(1);
    int hours = 0;
    int minutes = 0;
    if (!twoDigits(zone, hours)) return std::nullopt;
    zone.remove_prefix(2);
    if (!zone.empty() && zone[0] == ':') zone.remove_prefix(1);
    if (!zone.empty() && (!twoDigits(zone, minutes) || zone.size() != 2)) return std::nullopt;
    if (hours > 23 || minutes > 59) return std::nullopt;
    return std::chrono::minutes{sign * (hours * 60 + minutes)};
}

}  // namespace

std::optional<std::chrono::sys_seconds> parseUtc(std::string_view text) {
    // The year is four digits: "26-12-26T..." is no year 26, and "+12026" no year at all.
    if (text.size() < 5 || text[4] != '-') return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    // Whole seconds: any year 0000-9999 fits (nanoseconds do only from 1678 to 2261). The
    // seconds are read here, not by %S, which rounds what it read even when it read no number
    // (a NaN cast to an integer).
    std::istringstream in{std::string(text)};
    date::local_seconds local;
    in >> date::parse("%Y-%m-%dT%H:%M:", local);
    if (in.fail()) return std::nullopt;
    const std::string rest{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string_view zone = rest;
    int seconds = 0;
    std::size_t digits = 0;
    while (digits < 2 && digits < zone.size() && std::isdigit(static_cast<unsigned char>(zone[digits])))
        seconds = seconds * 10 + (zone[digits++] - '0');
    if (digits == 0 || seconds > 59) return std::nullopt;
    zone.remove_prefix(digits);
    // A fraction is dropped.
    if (!zone.empty() && zone[0] == '.') {
        std::size_t end = 1;
        while (end < zone.size() && std::isdigit(static_cast<unsigned char>(zone[end]))) ++end;
        if (end == 1) return std::nullopt;
        zone.remove_prefix(end);
    }
    const auto offset = parseZone(zone);
    if (!offset) return std::nullopt;
    return std::chrono::sys_seconds{local.time_since_epoch()} + std::chrono::seconds{seconds} - *offset;
}

}  // namespace orvanel::Dates

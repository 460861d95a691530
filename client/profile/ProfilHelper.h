#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "client/foundation/Records.h"

namespace orvanel {

// Who the next profile screen shows, and the wording of the dates on profile headers.
class ProfilHelper {
public:
    // Set by every opener before the profile screen opens.
    static inline Player openedProfil;

    // "23 December 2026 " / "23 décembre 2026 " (day, full month, year, then a space) in the app
    // language; a text that is not a date comes back unchanged.
    static std::string ConvertDateTimeToDate(const std::string& dateTimeString);
    static std::string ConvertDateTimeToDate(const std::string& dateTimeString, std::string_view languageCode);

    // How long ago: "45 second(s)", "1 minute(s)", "3 hour(s)", "6 day(s)", "2 week(s)",
    // "1 month(s)", "1 year(s)" (units from the string tables but the minutes). A date that does
    // not parse, lies in the future or less than a second ago comes back unchanged.
    static std::string ConvertDateTimeToLastActiveTime(const std::string& dateTimeString);
    static std::string ConvertDateTimeToLastActiveTime(const std::string& dateTimeString,
                                                       std::chrono::system_clock::time_point now);

    // Text keys of the units.
    static constexpr int kSecondsKey = 1311, kHoursKey = 1312, kWeeksKey = 1313, kMonthsKey = 1314, kYearsKey = 1315,
                         kDaysKey = 1318;
};

}  // namespace orvanel

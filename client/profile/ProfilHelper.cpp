/*
 * Words server date strings for profile headers, either as a calendar date or as elapsed time.
 * Each conversion comes as a pair: the short overload supplies the app language or the current
 * time, and the longer one does the work, so a fixed language or clock can be passed in. Both hand
 * the input text back when they cannot word it.
 */
#include "client/profile/ProfilHelper.h"

#include <chrono>
#include <cstdio>

#include "client/foundation/Dates.h"
#include "client/foundation/NetworkManager.h"
#include "client/localization/Localization.h"

namespace orvanel {

std::string ProfilHelper::ConvertDateTimeToDate(const std::string& dateTimeString) {
    return ConvertDateTimeToDate(dateTimeString, NetworkManager::getLanguageCode());
}

std::string ProfilHelper::ConvertDateTimeToDate(const std::string& dateTimeString, std::string_view languageCode) {
    const auto when = Dates::parseUtc(dateTimeString);
    if (!when) return dateTimeString;
    static constexpr const char* kFrench[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                              "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    static constexpr const char* kEnglish[] = {"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
    // Server dates are UTC; the calendar day is the UTC one on every device.
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(*when)};
    // Keeps month - 1 below inside the twelve names.
    if (!day.ok()) return dateTimeString;
    const unsigned month = static_cast<unsigned>(day.month());
    char text[64];
    // French names are used for "fr" alone; other codes get English. Month 12 reads entry 11, and
    // day 3 is written "03".
    std::snprintf(text, sizeof text, "%02u %s %04d ", static_cast<unsigned>(day.day()),
                  (languageCode == "fr" ? kFrench : kEnglish)[month - 1], static_cast<int>(day.year()));
    return text;
}

std::string ProfilHelper::ConvertDateTimeToLastActiveTime(const std::string& dateTimeString) {
    return ConvertDateTimeToLastActiveTime(dateTimeString, std::chrono::system_clock::now());
}

std::string ProfilHelper::ConvertDateTimeToLastActiveTime(const std::string& dateTimeString,
                                                          std::chrono::system_clock::time_point now) {
    const auto when = Dates::parseUtc(dateTimeString);
    if (!when || now <= *when) return dateTimeString;
    using namespace std::chrono;
    const auto span = now - *when;
    // Each unit is cut down, not rounded: 5400 seconds give M = 90 and H = 1, so the text says 1
    // hour.
    const long long S = duration_cast<seconds>(span).count();
    const long long M = S / 60, H = S / 3600, D = S / 86400;
    const long long W = D / 7, Y = D / 365;
    // Twelve of these months make 365.0004 days, so Mo reaches 12 only when Y is already at least
    // 1 and "0 year(s)" cannot appear. At 364 days Mo is still 11.
    const long long Mo = static_cast<long long>(duration<double>(span).count() / 86400.0 / 30.4167);

    using CGLocalization::text;
    auto words = [](long long n, const std::string& u) { return std::to_string(n) + " " + u; };

    if (S >= 1 && S <= 59) return words(S, text(kSecondsKey));
    if (S >= 60 && M <= 59) return words(M, "minute(s)");
    if (M >= 60 && H <= 23) return words(H, text(kHoursKey));
    if (H >= 24 && D <= 6) return words(D, text(kDaysKey));
    if (D >= 7 && D <= 34) return words(W, text(kWeeksKey));
    if (D >= 35 && Mo <= 11) return words(Mo, text(kMonthsKey));
    // Twelve whole months falls between the months and the years: it is a year already.
    if (Mo >= 12) return words(Y, text(kYearsKey));
    return dateTimeString;
}

}  // namespace orvanel

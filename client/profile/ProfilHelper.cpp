#include "client/profile/ProfilHelper.h"

#include <memory>

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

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
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(languageCode == "fr" ? "fr" : "en");
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8("dd MMMM yyyy "), locale, status);
    if (U_FAILURE(status)) return dateTimeString;
    // Server dates are UTC; the calendar day is the UTC one on every device.
    format.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    icu::UnicodeString out;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when->time_since_epoch()).count();
    format.format(static_cast<UDate>(ms), out);
    std::string text;
    out.toUTF8String(text);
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
    const long long S = duration_cast<seconds>(span).count();
    const long long M = S / 60, H = S / 3600, D = S / 86400;
    const long long W = D / 7, Y = D / 365;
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

/*
 * Writes whole numbers with the digit grouping of a language through ICU. The double overload
 * rounds and calls the long long one, which adds the current language code and calls the
 * two-argument form. That form uses one cached formatter for each code; if ICU fails it logs the
 * error and returns plain digits.
 */
#include "client/foundation/Format.h"

#include <cmath>
#include <map>
#include <memory>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include "client/foundation/NetworkManager.h"
#include "engine/platform/Log.h"

namespace orvanel::Format {

namespace {

using Formatter = icu::number::LocalizedNumberFormatter;

// One formatter per language, made on first use (making one is the costly part).
const Formatter& formatterFor(std::string_view languageCode) {
    // Entries are never removed, so a returned reference stays valid; std::less<> allows a lookup
    // by string_view without making a string.
    static std::map<std::string, std::unique_ptr<Formatter>, std::less<>> cache;
    auto it = cache.find(languageCode);
    if (it != cache.end()) return *it->second;
    const std::string code(languageCode);
    auto formatter = std::make_unique<Formatter>(icu::number::NumberFormatter::withLocale(icu::Locale(code.c_str()))
                                                     .precision(icu::number::Precision::integer())
                                                     .grouping(UNUM_GROUPING_AUTO));
    return *cache.emplace(code, std::move(formatter)).first->second;
}

}  // namespace

std::string Integer(long long value, std::string_view languageCode) {
    UErrorCode status = U_ZERO_ERROR;
    auto formatted = formatterFor(languageCode).formatInt(static_cast<int64_t>(value), status);
    std::string out;
    // toString can fail as well and sets the same status, so the check below covers both steps.
    if (U_SUCCESS(status)) formatted.toString(status).toUTF8String(out);
    if (U_FAILURE(status)) {
        engine::Log::error("number {} in \"{}\": {}", value, languageCode, u_errorName(status));
        return std::to_string(value);
    }
    return out;
}

std::string Integer(long long value) { return Integer(value, NetworkManager::getLanguageCode()); }

std::string Integer(double value) {
    // The limit lies under the long long maximum of about 9.22e18, so llround cannot overflow; 2.5
    // gives 3 and -2.5 gives -3.
    if (!std::isfinite(value) || std::fabs(value) > 9.0e18) return "0";  // nothing the game counts
    return Integer(static_cast<long long>(std::llround(value)));
}

}  // namespace orvanel::Format

/*
 * Builds the country lists once, in French and in English, from ICU's ISO codes, names and
 * currencies. The constructor sorts the codes first, because both the lookup and the list building
 * start from them. After that the lists are only read.
 */
#include "server/core/Countries.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucurr.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace quizserver {

namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The language part is "und" (undetermined), so the region alone decides the currency. Returns an
// empty string when ICU has none for the region.
std::string currencyOf(const std::string& upperCode) {
    const std::string loc = "und_" + upperCode;
    UChar buf[8] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int len = ucurr_forLocale(loc.c_str(), buf, 8, &status);
    if (U_FAILURE(status) || len <= 0) return {};
    std::string out;
    icu::UnicodeString(buf, len).toUTF8String(out);
    return out;
}

std::vector<CountryEntry> build(const std::vector<std::string>& codes, const char* lang) {
    std::vector<CountryEntry> out;
    const icu::Locale display(lang);
    for (const auto& code : codes) {
        std::string upper = code;
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        icu::UnicodeString name;
        icu::Locale("und", upper.c_str()).getDisplayCountry(display, name);
        std::string utf8;
        name.toUTF8String(utf8);
        // ICU falls back to the code itself when it lacks a name, hence the comparison with upper.
        if (utf8.empty() || utf8 == upper) continue;  // no name in this language
        out.push_back({code, utf8, currencyOf(upper)});
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> coll(icu::Collator::createInstance(display, status));
    if (U_SUCCESS(status)) {
        // Collation follows the language's own rules, so "États-Unis" sorts among the E's; a plain
        // byte comparison would put it after Z. Without a collator the list stays in code order.
        std::sort(out.begin(), out.end(), [&](const CountryEntry& a, const CountryEntry& b) {
            UErrorCode st = U_ZERO_ERROR;
            return coll->compareUTF8(a.name, b.name, st) == UCOL_LESS;
        });
    }
    return out;
}

}  // namespace

Countries::Countries() {
    for (const char* const* p = uloc_getISOCountries(); *p; ++p) codes_.push_back(lower(*p));
    std::sort(codes_.begin(), codes_.end());
    fr_ = build(codes_, "fr");
    en_ = build(codes_, "en");
}

// Expects lower case. A code can be known here and still have no name, because build() drops
// unnamed countries from the lists only.
bool Countries::known(const std::string& lowerCode) const {
    return std::binary_search(codes_.begin(), codes_.end(), lowerCode);
}

const std::vector<CountryEntry>& Countries::list(const std::string& lang) const { return lang == "fr" ? fr_ : en_; }

std::string Countries::name(const std::string& lowerCode, const std::string& lang) const {
    for (const auto& c : list(lang))
        if (c.code == lowerCode) return c.name;
    return {};
}

}  // namespace quizserver

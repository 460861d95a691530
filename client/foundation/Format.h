#pragma once

#include <string>
#include <string_view>

namespace orvanel::Format {

// A whole number with the thousands separators of the app language ("1 234" in French, with
// the narrow no-break space U+202F that the font carries; "1,234" in English and any other code).
std::string Integer(long long value);
std::string Integer(long long value, std::string_view languageCode);
// Rounded to a whole number first.
std::string Integer(double value);

// The text in capitals by Unicode's case mapping, the same in every language ("Straße" is
// "STRASSE", "élodie" is "ÉLODIE"); ill-formed UTF-8 reads as U+FFFD.
std::string UpperCase(std::string_view text);

}  // namespace orvanel::Format

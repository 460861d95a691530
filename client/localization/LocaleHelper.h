#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CGLocalization {

// Language names ("French") to locale codes ("fr_FR") and back, from the locale table resource.
// The table is loaded the first time any operation needs it. Main thread only.
class LocaleHelper {
public:
    static constexpr const char* FILE_PATH = "CGLocalization/Locales";

    // Parallel arrays: LOCALES[i] is the locale of the language named NAMES[i].
    static const std::vector<std::string>& LOCALES();
    static const std::vector<std::string>& NAMES();

    static std::string GetLocale(std::string_view name);          // "" when the name is not in the table
    static std::string GetName(std::string_view locale);          // "fr-FR" works as "fr_FR"; "" when absent
    static std::string GetCodeByLocale(std::string_view locale);  // "fr_FR" -> "fr", "de" -> "de"
    static std::string GetRegionalIdentifierByLocale(std::string_view locale);  // "fr_FR" -> "FR", "de" -> ""
    static std::string GetCodeByName(std::string_view name);
    static std::string GetRegionalIdentifierByName(std::string_view name);
    // Logs how many locale codes occur more than once, then each of them; returns that number.
    static int FindDuplicatedLocales();

    // Replaces the table with the one in `text` (the resource's format); bad lines are logged and
    // skipped. Returns the number of entries read.
    static int LoadTable(std::string_view text);
    // Forgets the table, so that the next use loads the resource again.
    static void Reset();

private:
    static void ensureLoaded();
};

}  // namespace CGLocalization

/*
 * Parses lines of the form "fr_FR/French" into two parallel lists and searches them in either
 * direction. The lists live in one static table, which ensureLoaded fills on first use, LoadTable
 * replaces and Reset empties. The ByLocale functions only split the text they are given and never
 * touch the table; the ByName ones look the locale up first and then do the same split.
 */
#include "client/localization/LocaleHelper.h"

#include <map>

#include "client/localization/ResourceText.h"
#include "engine/platform/Log.h"

namespace CGLocalization {

namespace {

// The flag is separate from the lists, so a table that loaded empty is not loaded again.
struct Table {
    bool loaded = false;
    std::vector<std::string> locales;
    std::vector<std::string> names;
};

Table& table() {
    static Table t;
    return t;
}

// Only the separator changes, "fr-FR" to "fr_FR"; upper and lower case stay as given.
std::string standardize(std::string_view locale) {
    std::string out(locale);
    for (char& c : out)
        if (c == '-') c = '_';
    return out;
}

// Position of the first "_" of the standardized locale; npos when there is none or the locale is
// invalid (shorter than 2 characters, which is logged).
std::size_t separatorIndex(std::string_view locale, bool& valid) {
    valid = locale.size() >= 2;
    if (!valid) {
        engine::Log::error("<b>CGLocalization</b>: Invalid locale '{}'.", locale);
        return std::string::npos;
    }
    return standardize(locale).find('_');
}

}  // namespace

void LocaleHelper::ensureLoaded() {
    Table& t = table();
    if (t.loaded) return;
    // Set before the attempt: a missing resource is reported once and not retried until Reset.
    t.loaded = true;
    const auto text = detail::loadResourceText(FILE_PATH);
    if (!text) {
        engine::Log::error("<b>CGLocalization</b>: The {} was not found in the Resources folder.", FILE_PATH);
        return;
    }
    LoadTable(*text);
}

int LocaleHelper::LoadTable(std::string_view text) {
    Table& t = table();
    t.loaded = true;
    t.locales.clear();
    t.names.clear();
    int lineNumber = 0;
    std::size_t start = 0;
    // A last line without a newline is still read, since end then falls on the text's size and
    // start moves past it. A trailing newline only adds an empty line, which is skipped.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        ++lineNumber;
        const std::string_view line = detail::trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.starts_with("//")) continue;
        const std::size_t slash = line.find('/');
        // Exactly one slash is accepted: "fr_FR/French" splits in two, while "French" and "a/b/c"
        // are logged with their line number.
        if (slash == std::string_view::npos || line.find('/', slash + 1) != std::string_view::npos) {
            engine::Log::error("<b>CGLocalization</b>: Error loading locale at line {} : '{}'", lineNumber, line);
            continue;
        }
        // Both lists grow together, which keeps their indexes aligned.
        t.locales.emplace_back(detail::trim(line.substr(0, slash)));
        t.names.emplace_back(detail::trim(line.substr(slash + 1)));
    }
    return static_cast<int>(t.locales.size());
}

void LocaleHelper::Reset() { table() = Table{}; }

const std::vector<std::string>& LocaleHelper::LOCALES() {
    ensureLoaded();
    return table().locales;
}

const std::vector<std::string>& LocaleHelper::NAMES() {
    ensureLoaded();
    return table().names;
}

std::string LocaleHelper::GetLocale(std::string_view name) {
    ensureLoaded();
    const Table& t = table();
    for (std::size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == name) return t.locales[i];
    return {};
}

std::string LocaleHelper::GetName(std::string_view locale) {
    ensureLoaded();
    const Table& t = table();
    // Only the argument is standardized; table entries are compared as read, so they need the
    // underscore form to be found.
    const std::string wanted = standardize(locale);
    for (std::size_t i = 0; i < t.locales.size(); ++i)
        if (t.locales[i] == wanted) return t.names[i];
    return {};
}

std::string LocaleHelper::GetCodeByLocale(std::string_view locale) {
    bool valid = false;
    const std::size_t separator = separatorIndex(locale, valid);
    if (!valid) return {};
    const std::string standard = standardize(locale);
    // The first underscore decides: "zh_Hans_CN" gives "zh" here and "Hans_CN" as its regional
    // identifier.
    return separator == std::string::npos ? standard : standard.substr(0, separator);
}

std::string LocaleHelper::GetRegionalIdentifierByLocale(std::string_view locale) {
    bool valid = false;
    const std::size_t separator = separatorIndex(locale, valid);
    if (!valid || separator == std::string::npos) return {};
    return standardize(locale).substr(separator + 1);
}

std::string LocaleHelper::GetCodeByName(std::string_view name) {
    const std::string locale = GetLocale(name);
    // Stops an unknown name here, before separatorIndex would log its empty locale as invalid.
    return locale.empty() ? std::string() : GetCodeByLocale(locale);
}

std::string LocaleHelper::GetRegionalIdentifierByName(std::string_view name) {
    const std::string locale = GetLocale(name);
    return locale.empty() ? std::string() : GetRegionalIdentifierByLocale(locale);
}

int LocaleHelper::FindDuplicatedLocales() {
    ensureLoaded();
    // Counts codes, not surplus entries: fr_FR, en_US, fr_FR, fr_FR gives 1, because only fr_FR
    // repeats.
    std::map<std::string, int> counts;
    std::vector<std::string> order;  // first-seen order, so the report follows the file
    for (const std::string& locale : table().locales)
        if (counts[locale]++ == 0) order.push_back(locale);
    std::vector<std::string> duplicated;
    for (const std::string& locale : order)
        if (counts[locale] > 1) duplicated.push_back(locale);
    engine::Log::info("Duplicated Locales: {}", duplicated.size());
    for (const std::string& locale : duplicated) engine::Log::info("{} duplicated!!!", locale);
    return static_cast<int>(duplicated.size());
}

}  // namespace CGLocalization

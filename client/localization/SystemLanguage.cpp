/*
 * Maps system languages to their names and device language codes to system languages, both from
 * one constant table. systemLanguageFromCode() lowercases the code, cuts it down to its base
 * language, settles Chinese and a few alternative codes by hand, and searches the table for the
 * rest. Codes it does not recognise end as Unknown.
 */
#include "client/localization/SystemLanguage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "engine/platform/Device.h"

namespace CGLocalization {

namespace {

struct Entry {
    SystemLanguage language;
    std::string_view name;
    std::string_view code;  // ISO 639-1; empty when the platform has no plain code for it
};

// The names double as lookup keys for the string tables, so changing one changes which table a
// device language finds. The array size has to follow the number of rows.
constexpr std::array<Entry, 45> kLanguages = {{
    {SystemLanguage::Afrikaans, "Afrikaans", "af"},
    {SystemLanguage::Arabic, "Arabic", "ar"},
    {SystemLanguage::Basque, "Basque", "eu"},
    {SystemLanguage::Belarusian, "Belarusian", "be"},
    {SystemLanguage::Bulgarian, "Bulgarian", "bg"},
    {SystemLanguage::Catalan, "Catalan", "ca"},
    {SystemLanguage::Chinese, "Chinese", "zh"},
    {SystemLanguage::ChineseSimplified, "ChineseSimplified", ""},
    {SystemLanguage::ChineseTraditional, "ChineseTraditional", ""},
    {SystemLanguage::Czech, "Czech", "cs"},
    {SystemLanguage::Danish, "Danish", "da"},
    {SystemLanguage::Dutch, "Dutch", "nl"},
    {SystemLanguage::English, "English", "en"},
    {SystemLanguage::Estonian, "Estonian", "et"},
    {SystemLanguage::Faroese, "Faroese", "fo"},
    {SystemLanguage::Finnish, "Finnish", "fi"},
    {SystemLanguage::French, "French", "fr"},
    {SystemLanguage::German, "German", "de"},
    {SystemLanguage::Greek, "Greek", "el"},
    {SystemLanguage::Hebrew, "Hebrew", "he"},
    {SystemLanguage::Hindi, "Hindi", "hi"},
    {SystemLanguage::Hungarian, "Hungarian", "hu"},
    {SystemLanguage::Icelandic, "Icelandic", "is"},
    {SystemLanguage::Indonesian, "Indonesian", "id"},
    {SystemLanguage::Italian, "Italian", "it"},
    {SystemLanguage::Japanese, "Japanese", "ja"},
    {SystemLanguage::Korean, "Korean", "ko"},
    {SystemLanguage::Latvian, "Latvian", "lv"},
    {SystemLanguage::Lithuanian, "Lithuanian", "lt"},
    {SystemLanguage::Norwegian, "Norwegian", "no"},
    {SystemLanguage::Polish, "Polish", "pl"},
    {SystemLanguage::Portuguese, "Portuguese", "pt"},
    {SystemLanguage::Romanian, "Romanian", "ro"},
    {SystemLanguage::Russian, "Russian", "ru"},
    {SystemLanguage::SerboCroatian, "SerboCroatian", "sh"},
    {SystemLanguage::Slovak, "Slovak", "sk"},
    {SystemLanguage::Slovenian, "Slovenian", "sl"},
    {SystemLanguage::Spanish, "Spanish", "es"},
    {SystemLanguage::Swahili, "Swahili", "sw"},
    {SystemLanguage::Swedish, "Swedish", "sv"},
    {SystemLanguage::Thai, "Thai", "th"},
    {SystemLanguage::Turkish, "Turkish", "tr"},
    {SystemLanguage::Ukrainian, "Ukrainian", "uk"},
    {SystemLanguage::Vietnamese, "Vietnamese", "vi"},
    {SystemLanguage::Unknown, "Unknown", ""},
}};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// plain char can hold for non-ASCII bytes.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

std::string_view systemLanguageName(SystemLanguage language) {
    for (const Entry& e : kLanguages)
        if (e.language == language) return e.name;
    return "Unknown";
}

// Accepts "-" and "_" as separators and ignores case: "pt-BR" becomes "pt-br", its base is "pt",
// and the table gives Portuguese.
SystemLanguage systemLanguageFromCode(std::string_view code) {
    const std::string c = lower(code);
    const std::string base = c.substr(0, c.find_first_of("-_"));
    // Chinese is handled before the table search, which knows only the plain "zh". "zh-Hant-HK"
    // and "zh_TW" give the traditional form.
    if (base == "zh") {
        // Script or region decides between the two written forms.
        if (c.find("hant") != std::string::npos || c.ends_with("_tw") || c.ends_with("-tw") || c.ends_with("_hk") ||
            c.ends_with("-hk") || c.ends_with("_mo") || c.ends_with("-mo"))
            return SystemLanguage::ChineseTraditional;
        // Whatever else follows "zh" counts as simplified, such as "zh-Hans" or "zh_CN"; the bare
        // two letters stay the general Chinese.
        if (c.size() > 2) return SystemLanguage::ChineseSimplified;
        return SystemLanguage::Chinese;
    }
    // These bases have no row of their own in the table: the two written forms of Norwegian, three
    // languages grouped as SerboCroatian, and the older codes for Hebrew and Indonesian.
    if (base == "nb" || base == "nn") return SystemLanguage::Norwegian;
    if (base == "sr" || base == "hr" || base == "bs") return SystemLanguage::SerboCroatian;
    if (base == "iw") return SystemLanguage::Hebrew;
    if (base == "in") return SystemLanguage::Indonesian;
    // Reached for an empty code and for one that starts with a separator.
    if (base.empty()) return SystemLanguage::Unknown;
    // Regions play no part here, so "en-US" and "en-GB" both give English. Rows with an empty code
    // are skipped, as they are not meant to be found by code.
    for (const Entry& e : kLanguages)
        if (!e.code.empty() && e.code == base) return e.language;
    return SystemLanguage::Unknown;
}

// Asks the device on each call; nothing is cached.
SystemLanguage deviceSystemLanguage() { return systemLanguageFromCode(engine::Device::systemLanguage()); }

}  // namespace CGLocalization

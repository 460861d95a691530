#pragma once

#include <string_view>

namespace CGLocalization {

// The device's language as the platform names it. Its English name ("French", "English",
// "German") is the language name the string tables are searched with.
enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hindi,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swahili,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    Unknown
};

std::string_view systemLanguageName(SystemLanguage language);  // "French"; "Unknown"

// From an ISO 639-1 code as the device reports it ("fr", "pt-BR", "zh_Hant"); Unknown otherwise.
SystemLanguage systemLanguageFromCode(std::string_view code);

// The language of this device (engine::Device::systemLanguage()).
SystemLanguage deviceSystemLanguage();

}  // namespace CGLocalization

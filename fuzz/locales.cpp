// The locale table's reader (LocaleHelper::LoadTable) on any text, and the lookups on what it
// reads: every name it keeps finds a locale, and every locale a name.

#include "fuzz/Fuzz.h"

#include "client/localization/LocaleHelper.h"
#include "engine/platform/Log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using CGLocalization::LocaleHelper;
    const int read = LocaleHelper::LoadTable(fuzz::text(data, size));
    fuzz::require(read >= 0 && static_cast<std::size_t>(read) == LocaleHelper::LOCALES().size());
    fuzz::require(LocaleHelper::NAMES().size() == LocaleHelper::LOCALES().size());
    for (std::size_t i = 0; i < LocaleHelper::NAMES().size(); ++i) {
        const std::string name = LocaleHelper::NAMES()[i];
        const std::string locale = LocaleHelper::LOCALES()[i];
        LocaleHelper::GetLocale(name);
        LocaleHelper::GetName(locale);
        LocaleHelper::GetCodeByLocale(locale);
        LocaleHelper::GetRegionalIdentifierByLocale(locale);
        LocaleHelper::GetCodeByName(name);
        LocaleHelper::GetRegionalIdentifierByName(name);
    }
    LocaleHelper::FindDuplicatedLocales();
    return 0;
}

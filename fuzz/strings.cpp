// The string tables' reader (LocalizationAsset::FromJson) on any text, and the lookups on what
// it reads.

#include "fuzz/Fuzz.h"

#include "client/localization/LocalizationAsset.h"
#include "engine/platform/Log.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A bad table is logged; thousands of inputs a second would bury the fuzzer's own lines.
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto asset = CGLocalization::LocalizationAsset::FromJson(fuzz::text(data, size), &error);
    if (!asset) {
        fuzz::require(!error.empty());
        return 0;
    }
    asset->defaultLanguage();
    for (const auto& name : asset->GetLanguageNames()) fuzz::require(asset->GetLanguage(name) != nullptr);
    return 0;
}

/*
 * Gives a localization test its own settings store in a new temporary folder and a reset device
 * while the object lives, then drops the localization statics, closes the store and deletes the
 * folder.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/localization/LocaleHelper.h"
#include "client/localization/Localization.h"
#include "client/localization/LocalizationSettings.h"
#include "engine/platform/Device.h"
#include "engine/platform/Settings.h"

namespace quiz_tests {

// A fresh settings store and device for one test; everything static is put back afterwards.
class LocalizationEnvironment {
public:
    LocalizationEnvironment() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quiz-localization-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs the string's own buffer. On
        // failure the path stays empty.
        dir_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
        engine::Settings::open(dir_);
        engine::Device::resetForTests();
    }
    ~LocalizationEnvironment() {
        CGLocalization::Localization::Reset();
        CGLocalization::LocalizationSettings::Set(nullptr);
        CGLocalization::LocaleHelper::Reset();
        engine::Settings::close();
        engine::Device::resetForTests();
        std::error_code ignored;
        // The error code overload keeps a failed delete from throwing out of the destructor.
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    LocalizationEnvironment(const LocalizationEnvironment&) = delete;
    LocalizationEnvironment& operator=(const LocalizationEnvironment&) = delete;

private:
    std::string dir_;
};

}  // namespace quiz_tests

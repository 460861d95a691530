// The settings, asset and locale table as resources by path, including when they are missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "engine/core/Resources.h"
#include "engine/platform/Log.h"

using namespace CGLocalization;

namespace {

// Gives each test a resource root of its own: a temporary directory that starts with an empty
// CGLocalization folder, so a lookup finds just what the test has written there.
class ResourceLoading : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("quiz-localization-res-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root_ / "CGLocalization");
        engine::Resources::setRoots({root_});
        // The locale table, settings and string tables are static state, so all three are dropped
        // here to make the next lookup read from the new root.
        LocaleHelper::Reset();
        LocalizationSettings::Set(nullptr);
        Localization::Reset();
    }
    void TearDown() override {
        engine::Resources::resetRoots();
        std::error_code ignored;
        // The error_code overload reports a failure through its argument, so a directory that
        // cannot be deleted does not throw out of the teardown.
        std::filesystem::remove_all(root_, ignored);
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next lookup. It does not create directories, so the parent folder must
    // already exist.
    void write(const std::string& path, const std::string& text) { std::ofstream(root_ / path) << text; }

    quiz_tests::LocalizationEnvironment env;
    std::filesystem::path root_;
};

TEST_F(ResourceLoading, WithoutSettingsThereAreNoTablesUntilTheyAppear) {
    {
        engine::LogCapture log;
        EXPECT_EQ(Localization::Instance(), nullptr);
        EXPECT_TRUE(
            log.contains("<b>CGLocalization</b>: No 'Localization Settings.asset' found in the Resources folder."));
    }
    write("CGLocalization/LocalizationSettings.json",
          R"({"kind": "localizationSettings", "localizationAsset": "CGLocalization/Tables"})");
    // The settings name the asset without its extension: "CGLocalization/Tables" is answered by
    // this Tables.json.
    write("CGLocalization/Tables.json", R"({"kind": "strings", "languages": [{"name": "English", "column": "en"}],
        "keys": [{"id": 1232, "name": "home_level", "en": "Level"}]})");
    // The files appeared after a failed lookup, so the resource cache is emptied first.
    // Localization is not reset here, which shows that an earlier null answer is not final.
    engine::Resources::clearCache();
    Localization* tables = Localization::Instance();
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->GetString(1232), "Level");
}

TEST_F(ResourceLoading, SettingsNamingAMissingAssetGiveNoTables) {
    write("CGLocalization/LocalizationSettings.json",
          R"({"kind": "localizationSettings", "localizationAsset": "CGLocalization/Nowhere"})");
    engine::LogCapture log;
    EXPECT_EQ(Localization::Instance(), nullptr);
    EXPECT_TRUE(log.contains(
        "<b>CGLocalization</b>: No Localization Asset property assigned in the 'Localization Settings.asset'."));
}

TEST_F(ResourceLoading, AMissingLocaleTableLeavesEveryAnswerEmpty) {
    engine::LogCapture log;
    EXPECT_EQ(LocaleHelper::GetLocale("French"), "");
    EXPECT_EQ(LocaleHelper::GetName("fr_FR"), "");
    EXPECT_TRUE(LocaleHelper::LOCALES().empty());
    EXPECT_TRUE(
        log.contains("<b>CGLocalization</b>: The CGLocalization/Locales was not found in the Resources folder."));
}

TEST_F(ResourceLoading, ReadsTheLocaleTableResource) {
    write("CGLocalization/Locales.txt", "// test table\nfr_FR / French\nfr_FR/French/Canada\n");
    engine::LogCapture log;
    EXPECT_EQ(LocaleHelper::GetLocale("French"), "fr_FR");
    EXPECT_TRUE(log.contains("<b>CGLocalization</b>: Error loading locale at line 3 : 'fr_FR/French/Canada'"));
}

}  // namespace

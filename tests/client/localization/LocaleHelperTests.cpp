/*
 * Checks how the locale table is read from text and how locales and language names are looked up
 * in it. Each table line holds a locale and a name split by one slash; the lookups go both ways
 * and can also split a locale into code and region. The table is static and shared by all tests,
 * so each test that fills it calls Reset at the end, directly or through TearDown.
 */
#include "client/localization/LocaleHelper.h"

#include <gtest/gtest.h>

#include "engine/platform/Log.h"

using CGLocalization::LocaleHelper;

namespace {

class LocaleHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Eight lines go in and four are kept. The comment, the blank line, the line with two
        // slashes and the one without a slash drop out; spaces around the parts and the carriage
        // return are cut off.
        LocaleHelper::LoadTable(
            "// comment line\n"
            "\n"
            "  fr_FR / French  \n"
            "en_US/English\r\n"
            "fr_FR/French/Canada\n"
            "no separator here\n"
            "en_GB / English (United Kingdom)\n"
            "pt_BR / Portuguese (Brazil)\n");
    }
    void TearDown() override { LocaleHelper::Reset(); }
};

TEST_F(LocaleHelperTest, KeepsWellFormedLinesInFileOrder) {
    EXPECT_EQ(LocaleHelper::LOCALES(), (std::vector<std::string>{"fr_FR", "en_US", "en_GB", "pt_BR"}));
    EXPECT_EQ(LocaleHelper::NAMES(),
              (std::vector<std::string>{"French", "English", "English (United Kingdom)", "Portuguese (Brazil)"}));
}

TEST(LocaleHelperLoading, ReportsBadLinesWithTheirNumberAndSkipsThem) {
    engine::LogCapture log;
    // The result counts the kept lines, here the first and the last. Line numbers in the messages
    // start at 1 and include the blank line, so the first bad line is number 3, and it is quoted
    // without its outer spaces.
    EXPECT_EQ(LocaleHelper::LoadTable("fr_FR / French\n\n  fr_FR/French/Canada \nde_DE German\nen_US/English"), 2);
    EXPECT_TRUE(log.contains("<b>CGLocalization</b>: Error loading locale at line 3 : 'fr_FR/French/Canada'"));
    EXPECT_TRUE(log.contains("<b>CGLocalization</b>: Error loading locale at line 4 : 'de_DE German'"));
    EXPECT_EQ(log.lines().size(), 2u);
    LocaleHelper::Reset();
}

TEST_F(LocaleHelperTest, LooksUpBothWays) {
    EXPECT_EQ(LocaleHelper::GetLocale("French"), "fr_FR");
    // Both separators are accepted in a request, although the table writes the locale with an
    // underscore.
    EXPECT_EQ(LocaleHelper::GetName("fr-FR"), "French");
    EXPECT_EQ(LocaleHelper::GetName("fr_FR"), "French");
    EXPECT_EQ(LocaleHelper::GetCodeByName("French"), "fr");
    EXPECT_EQ(LocaleHelper::GetRegionalIdentifierByName("French"), "FR");
    EXPECT_EQ(LocaleHelper::GetRegionalIdentifierByName("Portuguese (Brazil)"), "BR");
    // Exact names only: no trimming or prefix matching here.
    EXPECT_EQ(LocaleHelper::GetLocale("french"), "");
    EXPECT_EQ(LocaleHelper::GetLocale("English (UK)"), "");
    EXPECT_EQ(LocaleHelper::GetName("de_DE"), "");
    EXPECT_EQ(LocaleHelper::GetCodeByName("German"), "");
    EXPECT_EQ(LocaleHelper::GetRegionalIdentifierByName("German"), "");
}

// Splits at the first separator only, so "zh_Hant_TW" gives "zh" and "Hant_TW". A missing region
// is valid, as "de" shows, while a text too short for a code is reported. No table is needed for
// this.
TEST(LocaleHelperLocales, SplitsCodeAndRegion) {
    struct Case {
        const char* locale;
        const char* code;
        const char* region;
        bool invalid;
    };
    const Case cases[] = {
        {"fr_FR", "fr", "FR", false},           {"pt-BR", "pt", "BR", false}, {"de", "de", "", false},
        {"zh_Hant_TW", "zh", "Hant_TW", false}, {"x", "", "", true},          {"", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // A new capture for each case, so that a message from an earlier row cannot satisfy the
        // check.
        engine::LogCapture log;
        EXPECT_EQ(LocaleHelper::GetCodeByLocale(c.locale), c.code);
        EXPECT_EQ(LocaleHelper::GetRegionalIdentifierByLocale(c.locale), c.region);
        EXPECT_EQ(log.contains(std::string("<b>CGLocalization</b>: Invalid locale '") + c.locale + "'."), c.invalid);
    }
}

// Loading keeps duplicates; only this check reports them. fr_FR appears three times and en_US
// twice, which makes two duplicated codes and not three surplus lines.
TEST(LocaleHelperDuplicates, CountsAndNamesEachDuplicatedCodeOnce) {
    LocaleHelper::LoadTable(
        "fr_FR/French\nen_US/English\nfr_FR/Français\nen_GB/English (UK)\nfr_FR/Francais\nen_US/Anglais");
    // Starts after the load, so the three lines counted below, one summary and two codes, come
    // from the check alone.
    engine::LogCapture log;
    EXPECT_EQ(LocaleHelper::FindDuplicatedLocales(), 2);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Duplicated Locales: 2");
    EXPECT_EQ(lines[1].text, "fr_FR duplicated!!!");
    EXPECT_EQ(lines[2].text, "en_US duplicated!!!");
    LocaleHelper::Reset();
}

TEST(LocaleHelperResource, TheShippedTableNamesTheLanguagesOfTheStringTables) {
    // No table is loaded by hand here: after the reset, the first lookup has to bring in the
    // shipped one by itself.
    LocaleHelper::Reset();
    engine::LogCapture log;
    EXPECT_EQ(LocaleHelper::GetLocale("English"), "en_US");
    EXPECT_EQ(LocaleHelper::GetLocale("French"), "fr_FR");
    EXPECT_EQ(LocaleHelper::GetName("fr-CA"), "French (Canada)");
    EXPECT_EQ(LocaleHelper::FindDuplicatedLocales(), 0);
    // Only errors fail the test; lines of other levels are let through.
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    LocaleHelper::Reset();
}

}  // namespace

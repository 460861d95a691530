/*
 * Checks the string tables from reading their JSON to answering lookups in the current language. A
 * Localization wraps a shared asset, picks its first language from the stored name, the device or
 * the default, and then tells its listeners about each real change. Language names are the common
 * key: system languages and locales are turned into names first, the latter through LocaleHelper's
 * static table. That table, the settings and the device language are global, so they must be set
 * before a Localization is built.
 */
#include "client/localization/Localization.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "client/localization/LocaleHelper.h"
#include "client/localization/LocalizationSettings.h"
#include "engine/platform/Log.h"

using namespace CGLocalization;

namespace {

constexpr const char* kPrefKey = Localization::CURRENT_LANGUAGE_NAME_PREF_KEY;

// Leaves the type at its default, which is String: the error for asking "playButon" as audio names
// it a String key.
Key text(int id, std::string name, std::string value) {
    Key k;
    k.m_id = id;
    k.name = std::move(name);
    k.stringValue = std::move(value);
    return k;
}

// Type and asset kind are passed separately so that a key can contradict itself, as "badSprite"
// does with a sprite type and a texture inside.
Key object(int id, std::string name, KeyType type, AssetKind kind, std::string path) {
    Key k;
    k.m_id = id;
    k.name = std::move(name);
    k.type = type;
    k.objectValue = AssetRef{std::move(path), kind};
    return k;
}

// Languages named `names`, each with the same keys and its own name in the texts.
std::shared_ptr<const LocalizationAsset> assetOf(const std::vector<std::string>& names, int defaultIndex = 0) {
    auto asset = std::make_shared<LocalizationAsset>();
    asset->defaultLanguageIndex = defaultIndex;
    // All languages share ids and key names, and only the texts contain the language name. A
    // looked-up text therefore shows which language answered.
    for (const std::string& name : names) {
        asset->languages.emplace_back(
            name, std::vector<Key>{
                      text(1160, "playButon", "Play in " + name),
                      text(1360, "badge/paris", "Paris in " + name),
                      object(2000, "intro", KeyType::Audio, AssetKind::AudioClip, "sounds/intro"),
                      object(2001, "flag", KeyType::Texture, AssetKind::Texture2D, "flags/fr"),
                      object(2002, "preview", KeyType::Texture, AssetKind::RenderTexture, "render/preview"),
                      object(2003, "logo", KeyType::Sprite, AssetKind::Sprite, "shared/logo"),
                      object(2004, "panel", KeyType::Prefab, AssetKind::Prefab, "popup/LoadPopup"),
                      object(2005, "anything", KeyType::Object, AssetKind::Other, "misc/anything"),
                      object(2006, "badSprite", KeyType::Sprite, AssetKind::Texture2D, "flags/gb"),
                  });
    }
    return asset;
}

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Includes names that the test assets often lack, such as German, so that a known locale
        // without a matching language can be tried as well.
        LocaleHelper::LoadTable(
            "en_US/English\nen_GB/English (United Kingdom)\nfr_FR/French\nfr_CA/French (Canada)\nde_DE/German\n");
    }

    // Tables over `names` that start in `start` (without notification) and count notifications.
    std::unique_ptr<Localization> tables(const std::vector<std::string>& names, const std::string& start,
                                         std::string prefKey = kPrefKey) {
        auto l = std::make_unique<Localization>(assetOf(names), std::move(prefKey));
        // The start language is set silently and before the counter is attached, so a test begins
        // with 0 notifications whatever the start was.
        l->SetCurrentLanguageName(start, false);
        // The listener captures the fixture, so the returned object must not outlive the test. It
        // is also the first listener to be called.
        l->onChangeLanguage.AddListener([this] { ++notifications; });
        return l;
    }

    quiz_tests::LocalizationEnvironment env;
    int notifications = 0;
};

// A request is trimmed, then matched exactly, then by the name it shares with a regional variant.
// From "English (UK)", a request for "English (Canada)" thus lands on "English (US)", the first
// English in the list. An empty request means the default language, and a request without any
// match changes nothing. Listeners hear only of a real change.
TEST_F(LocalizationTest, SwitchesByName) {
    struct Case {
        std::vector<std::string> languages;
        std::string start;
        std::string request;
        std::string expected;
        bool notified;
    };
    const Case cases[] = {
        {{"English", "French"}, "French", "English (United Kingdom)", "English", true},
        {{"English (US)", "English (UK)", "French"}, "French", "English", "English (US)", true},
        {{"English (UK)", "English"}, "English (UK)", "English", "English", true},  // exact beats an earlier prefix
        {{"French", "French (Canada)"}, "French", "French (Canada)", "French (Canada)", true},
        {{"English (US)", "English (UK)"}, "English (UK)", "English (Canada)", "English (US)", true},
        {{"English", "French"}, "French", "  English \t", "English", true},
        {{"English", "French"}, "French", "French", "French", false},
        {{"English", "French"}, "French", " French ", "French", false},
        {{"English", "French"}, "French", "German", "French", false},
        {{"English", "French"}, "French", "", "English", true},  // the default language
        {{"English", "French"}, "English", "", "English", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("request '" + c.request + "' from " + c.start);
        // The fixture is shared by all rows, so the count has to start again for each.
        notifications = 0;
        auto l = tables(c.languages, c.start);
        l->ChangeLanguage(std::string_view(c.request));
        EXPECT_EQ(l->currentLanguageName(), c.expected);
        ASSERT_NE(l->currentLanguage(), nullptr);
        // The name and the language object are read separately, and the two must not drift apart
        // after a switch.
        EXPECT_EQ(l->currentLanguage()->name(), c.expected);
        EXPECT_EQ(notifications, c.notified ? 1 : 0);
    }
}

TEST_F(LocalizationTest, SwitchesBySystemLanguageAndByLocale) {
    auto l = tables({"English", "French"}, "English");
    l->ChangeLanguage(SystemLanguage::French);
    EXPECT_EQ(l->currentLanguageName(), "French");
    EXPECT_EQ(l->currentLanguageLocale(), "fr_FR");
    EXPECT_EQ(notifications, 1);

    l->ChangeLanguage(SystemLanguage::German);  // not in the tables: stays
    EXPECT_EQ(l->currentLanguageName(), "French");
    EXPECT_EQ(notifications, 1);

    l->currentLanguageLocale("en-GB");  // English (United Kingdom) -> English
    EXPECT_EQ(l->currentLanguageName(), "English");
    // Reading the locale back gives that of the language in use, not the "en-GB" that was asked
    // for.
    EXPECT_EQ(l->currentLanguageLocale(), "en_US");
    EXPECT_EQ(notifications, 2);

    // The two fail at different points: de_DE resolves to German, which the asset lacks, and xx_YY
    // does not resolve to a name at all.
    l->currentLanguageLocale("de_DE");  // a known locale of a language the tables lack
    l->currentLanguageLocale("xx_YY");  // an unknown locale
    EXPECT_EQ(l->currentLanguageName(), "English");
    EXPECT_EQ(notifications, 2);

    l->currentLanguageName("French");
    EXPECT_EQ(l->currentLanguageName(), "French");
    EXPECT_EQ(notifications, 3);
}

// These questions are stricter than ChangeLanguage. A request for "French" would switch to "French
// (Canada)", yet French is not reported as supported. en_GB fails likewise, because its table name
// "English (United Kingdom)" is not in the asset.
TEST_F(LocalizationTest, AnswersWhatItSupports) {
    auto l = tables({"English", "French (Canada)"}, "English");
    EXPECT_TRUE(l->IsSupported(SystemLanguage::English));
    EXPECT_FALSE(l->IsSupported(SystemLanguage::French));  // only exact names count here
    EXPECT_TRUE(l->IsSupported("French (Canada)"));
    EXPECT_TRUE(l->IsSupportedLocale("fr-CA"));
    EXPECT_TRUE(l->IsSupportedLocale("en_US"));
    EXPECT_FALSE(l->IsSupportedLocale("en_GB"));
    EXPECT_FALSE(l->IsSupportedLocale("de_DE"));
    EXPECT_EQ(l->asset().GetLanguageNames(), (std::vector<std::string>{"English", "French (Canada)"}));
    ASSERT_NE(l->asset().GetLanguageByLocale("fr_CA"), nullptr);
    EXPECT_EQ(l->asset().GetLanguageByLocale("fr_CA")->ToString(), "fr_CA/French (Canada)");
}

TEST_F(LocalizationTest, StartsFromTheStoredNameThenTheDeviceThenTheDefault) {
    struct Case {
        const char* stored;  // nullptr: nothing stored
        const char* deviceCode;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "fr", "French"},     {nullptr, "fr-CA", "French"},
        {nullptr, "en-GB", "English"}, {nullptr, "de", "English"},  // German is not in the tables: the default language
        {nullptr, "", "English"},      {"French", "en", "French"},
        {"Klingon", "fr", "English"},  // a stored name that matches nothing still wins over the device
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deviceCode) + (c.stored ? std::string(" stored ") + c.stored : std::string()));
        // Each construction below stores a language name, and a stored name wins over the device,
        // so without this the first row would decide all the later ones.
        engine::Settings::deleteAll();
        if (c.stored) engine::Settings::setString(kPrefKey, c.stored);
        // Has to come before the construction, which is when the device language is read.
        engine::Device::setSystemLanguage(std::string(c.deviceCode));
        Localization l(assetOf({"English", "French"}), kPrefKey);
        EXPECT_EQ(l.currentLanguageName(), c.expected);
        // The name actually chosen is written back, so the unusable "Klingon" is replaced by
        // "English" in the settings.
        EXPECT_EQ(engine::Settings::getString(kPrefKey), c.expected);
    }
}

// The key passed to the constructor doubles as the switch for remembering: with an empty one
// nothing is written, not even on a change.
TEST_F(LocalizationTest, RemembersTheLanguageOnlyWithANameKey) {
    engine::Device::setSystemLanguage(std::string("fr"));
    {
        auto l = tables({"English", "French"}, "French", "");
        l->ChangeLanguage("English");
        EXPECT_EQ(l->currentLanguageName(), "English");
        EXPECT_FALSE(engine::Settings::hasKey(kPrefKey));
    }
    auto l = tables({"English", "French"}, "French");
    // The stored name is there although the start language was set without notifying; saving does
    // not depend on listeners.
    EXPECT_EQ(engine::Settings::getString(kPrefKey), "French");
    l->ChangeLanguage("English");
    EXPECT_EQ(engine::Settings::getString(kPrefKey), "English");
}

// Listeners may remove others while a change is being announced. The first one removes the second,
// which must then be skipped in the same round, while the third is still called.
TEST_F(LocalizationTest, NotifiesListenersInOrderAndForgetsRemovedOnes) {
    auto l = tables({"English", "French"}, "English");
    std::vector<std::string> calls;
    // Declared ahead of the first listener, which captures it by reference; the real handle is
    // assigned only when the second listener is added.
    ChangeLanguageEvent::Handle second = 0;
    l->onChangeLanguage.AddListener([&] {
        calls.push_back("first:" + l->currentLanguageName());
        l->onChangeLanguage.RemoveListener(second);  // a component destroyed by an earlier listener
    });
    second = l->onChangeLanguage.AddListener([&] { calls.push_back("second"); });
    const auto third = l->onChangeLanguage.AddListener([&] { calls.push_back("third"); });

    l->ChangeLanguage("French");
    EXPECT_EQ(calls, (std::vector<std::string>{"first:French", "third"}));

    calls.clear();
    EXPECT_TRUE(l->onChangeLanguage.RemoveListener(third));
    // The result tells whether the handle was still registered, so removing it twice is harmless
    // and returns false.
    EXPECT_FALSE(l->onChangeLanguage.RemoveListener(third));
    l->ChangeLanguage("French");  // same language: nobody
    l->ChangeLanguage("English");
    EXPECT_EQ(calls, (std::vector<std::string>{"first:English"}));
}

TEST_F(LocalizationTest, LooksTextsUpByIdAndName) {
    auto l = tables({"English", "French"}, "French");
    engine::LogCapture log;
    EXPECT_EQ(l->GetString(1160), "Play in French");
    EXPECT_EQ(l->GetString("badge/paris"), "Paris in French");
    EXPECT_TRUE(l->ContainsKey(1160));
    // Asks only whether the key exists; its type does not matter, and "intro" is an audio key.
    EXPECT_TRUE(l->ContainsKey("intro"));
    EXPECT_EQ(log.lines().size(), 0u);

    struct Case {
        std::string (*lookup)(const Localization&);
        const char* line;
    };
    // Each row fails in one of two ways, by an unknown key or by a key of another type. Both give
    // an empty text and exactly one error line, so callers can show the result without checking
    // it.
    const Case cases[] = {
        {[](const Localization& t) { return t.GetString(9999); },
         "<b>CGLocalization</b>: Key with id '9999' not found."},
        {[](const Localization& t) { return t.GetString("badge/nowhere"); },
         "<b>CGLocalization</b>: Key 'badge/nowhere' not found."},
        {[](const Localization& t) { return t.GetString(2000); },
         "<b>CGLocalization</b>: The 'intro' key is not a key of type String. It is a Audio key. "},
        {[](const Localization& t) { return t.GetString("logo"); },
         "<b>CGLocalization</b>: The 'logo' key is not a key of type String. It is a Sprite key. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Keeps the line count below tied to a single lookup.
        log.clear();
        EXPECT_EQ(c.lookup(*l), "");
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, engine::LogLevel::Error);
        EXPECT_EQ(lines[0].text, c.line);
    }
    EXPECT_FALSE(l->ContainsKey(9999));
    EXPECT_FALSE(l->ContainsKey("badge/nowhere"));
}

TEST_F(LocalizationTest, GivesObjectsOnlyOfTheAskedKind) {
    auto l = tables({"English"}, "English");
    engine::LogCapture log;
    struct Case {
        const AssetRef* got;
        const char* path;   // nullptr: none
        const char* error;  // nullptr: no line
    };
    // All lookups run here, while the table is being filled, so the log already holds every
    // message when the loop starts. The capture therefore has to be created before this point.
    const Case cases[] = {
        {l->GetAudio(2000), "sounds/intro", nullptr},
        {l->GetAudio("intro"), "sounds/intro", nullptr},
        {l->GetTexture(2001), "flags/fr", nullptr},
        {l->GetTexture("preview"), "render/preview", nullptr},  // any kind of texture
        {l->GetSprite(2003), "shared/logo", nullptr},
        {l->GetPrefab("panel"), "popup/LoadPopup", nullptr},
        {l->GetObject(2005), "misc/anything", nullptr},
        {l->GetSprite("badSprite"), nullptr, nullptr},  // a sprite key holding a texture
        {l->GetSprite(2001), nullptr, "The 'flag' key is not a key of type Sprite. It is a Texture key. "},
        {l->GetAudio(1160), nullptr, "The 'playButon' key is not a key of type Audio. It is a String key. "},
        {l->GetObject(2000), nullptr, "The 'intro' key is not a key of type Object. It is a Audio key. "},
        {l->GetTexture(4242), nullptr, "Key with id '4242' not found."},
        {l->GetPrefab("nothing"), nullptr, "Key 'nothing' not found."},
    };
    int expectedErrors = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path ? c.path : (c.error ? c.error : "no object"));
        if (c.path) {
            ASSERT_NE(c.got, nullptr);
            EXPECT_EQ(c.got->path, c.path);
        } else {
            EXPECT_EQ(c.got, nullptr);
        }
        if (c.error) {
            // Counts the rows that must log, five in all. The total below then proves that the
            // other rows, including the sprite key holding a texture, logged nothing.
            ++expectedErrors;
            EXPECT_TRUE(log.contains(std::string("<b>CGLocalization</b>: ") + c.error));
        }
    }
    EXPECT_EQ(static_cast<int>(log.lines().size()), expectedErrors);
}

// Follows the shared instance from unusable settings to usable ones. A failed attempt is not
// remembered, so assigning an asset later is enough to make it work.
TEST_F(LocalizationTest, InstanceNeedsSettingsWithAnAsset) {
    engine::Device::setSystemLanguage(std::string("fr"));
    auto noAsset = std::make_unique<LocalizationSettings>();
    LocalizationSettings::Set(std::move(noAsset));
    {
        engine::LogCapture log;
        EXPECT_EQ(Localization::Instance(), nullptr);
        EXPECT_TRUE(log.contains(
            "<b>CGLocalization</b>: No Localization Asset property assigned in the 'Localization Settings.asset'."));
        EXPECT_EQ(CGLocalization::text(1160), "") << "no string tables: an empty text";
    }

    auto settings = std::make_unique<LocalizationSettings>();
    settings->localizationAsset = assetOf({"English", "French"});
    // Switches off saving, which is why the settings hold no language name at the end.
    settings->rememberCurrentLanguageName = false;
    LocalizationSettings::Set(std::move(settings));
    Localization* first = Localization::Instance();  // the next read tries again
    ASSERT_NE(first, nullptr);
    // Once built, the same object is handed out again, so listeners added to it stay attached.
    EXPECT_EQ(Localization::Instance(), first);
    EXPECT_EQ(first->currentLanguageName(), "French");
    EXPECT_EQ(CGLocalization::text(1160), "Play in French");
    EXPECT_FALSE(engine::Settings::hasKey(kPrefKey));
}

TEST_F(LocalizationTest, AnAssetWithoutAValidDefaultLeavesNoLanguage) {
    // assetOf returns a constant asset, so a copy is made that the test can change.
    auto asset = std::make_shared<LocalizationAsset>(*assetOf({"English", "French"}));
    // With two languages the valid indexes are 0 and 1; an index of 5 yields no default instead of
    // being clamped.
    asset->defaultLanguageIndex = 5;
    EXPECT_EQ(asset->defaultLanguage(), nullptr);
    // German is not in the asset, which forces the choice down to the missing default.
    engine::Device::setSystemLanguage(std::string("de"));
    Localization l(asset, "");
    EXPECT_EQ(l.currentLanguage(), nullptr);
    EXPECT_EQ(l.currentLanguageName(), "");
    engine::LogCapture log;
    EXPECT_EQ(l.GetString(1160), "");
    EXPECT_TRUE(log.contains("Key with id '1160' not found."));
    l.ChangeLanguage("French");  // a match still works
    EXPECT_EQ(l.GetString(1160), "Play in French");

    // The language is turned back into its index in the list: French gives 1, and German, which is
    // not in the list, gives -1.
    asset->setDefaultLanguage(asset->languages[1]);
    EXPECT_EQ(asset->defaultLanguageIndex, 1);
    asset->setDefaultLanguage(Language("German", {}));
    EXPECT_EQ(asset->defaultLanguageIndex, -1);
}

// Each language names a column, and every key carries its texts under those column names. Reading
// turns this round into one key list per language.
TEST(LocalizationAssetJson, ReadsColumnsIntoLanguages) {
    const auto asset = LocalizationAsset::FromJson(R"({
        "kind": "strings", "defaultLanguageIndex": 1,
        "languages": [ { "name": "English", "column": "en" }, { "name": "French", "column": "fr" } ],
        "keys": [
          { "id": 1160, "name": "playButon", "en": "Play", "fr": "Jouer" },
          { "id": 1232, "name": "home_level", "en": "Level" },
          { "id": 3000, "name": "intro", "type": "Audio", "en": "sounds/intro_en", "fr": "sounds/intro_fr" }
        ] })");
    ASSERT_TRUE(asset.has_value());
    ASSERT_NE(asset->defaultLanguage(), nullptr);
    EXPECT_EQ(asset->defaultLanguage()->name(), "French");
    const Language* fr = asset->GetLanguage("French");
    ASSERT_NE(fr, nullptr);
    ASSERT_NE(fr->GetKey(1160), nullptr);
    EXPECT_EQ(fr->GetKey("playButon")->stringValue, "Jouer");
    EXPECT_FALSE(fr->ContainsKey(1232));  // no translation: missing, not empty
    ASSERT_NE(fr->GetKey(3000), nullptr);
    EXPECT_EQ(fr->GetKey(3000)->type, KeyType::Audio);
    EXPECT_EQ(fr->GetKey(3000)->objectValue.path, "sounds/intro_fr");
    // The file states only the key type; the asset kind follows from it, here Audio to AudioClip.
    EXPECT_EQ(fr->GetKey(3000)->objectValue.kind, AssetKind::AudioClip);
    // The key missing in French still exists in English, so a gap affects only the language that
    // has it.
    EXPECT_TRUE(asset->GetLanguage(SystemLanguage::English)->ContainsKey(1232));
}

// One bad entry rejects the whole file; it is not skipped. The rows go from text that is not JSON,
// through missing or mistyped top-level fields, down to single keys with a wrong id, no name, a
// number as text or an unknown type.
TEST(LocalizationAssetJson, RejectsMalformedFilesWithAReason) {
    const char* bad[] = {
        "not json",
        R"([1, 2])",
        R"({"kind": "layout", "languages": [], "keys": []})",
        R"({"kind": 3, "languages": [], "keys": []})",
        R"({"kind": "strings", "keys": []})",
        R"({"kind": "strings", "defaultLanguageIndex": "0", "languages": [], "keys": []})",
        R"({"kind": "strings", "languages": [{"name": "English"}], "keys": []})",
        R"({"kind": "strings", "languages": [{"name": "English", "column": "en"}]})",
        R"({"kind": "strings", "languages": [{"name": "English", "column": "en"}], "keys": [{"id": "1", "name": "a", "en": "x"}]})",
        R"({"kind": "strings", "languages": [{"name": "English", "column": "en"}], "keys": [{"id": 1, "en": "x"}]})",
        R"({"kind": "strings", "languages": [{"name": "English", "column": "en"}], "keys": [{"id": 1, "name": "a", "en": 5}]})",
        R"({"kind": "strings", "languages": [{"name": "English", "column": "en"}], "keys": [{"id": 1, "name": "a", "type": "Video", "en": "x"}]})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Created inside the loop, so a reason left by an earlier row cannot hide a missing one.
        std::string error;
        EXPECT_FALSE(LocalizationAsset::FromJson(text, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

// Letter case is ignored and both separators work: "FR-ca" gives French, with the region dropped.
// Chinese is the exception, where the second part decides between the traditional and simplified
// forms. Empty and unlisted codes give Unknown.
TEST(SystemLanguageCodes, MapDeviceCodesToPlatformNames) {
    struct Case {
        const char* code;
        SystemLanguage language;
        const char* name;
    };
    const Case cases[] = {
        {"fr", SystemLanguage::French, "French"},
        {"FR-ca", SystemLanguage::French, "French"},
        {"en_GB", SystemLanguage::English, "English"},
        {"de", SystemLanguage::German, "German"},
        {"nb", SystemLanguage::Norwegian, "Norwegian"},
        {"zh-Hant", SystemLanguage::ChineseTraditional, "ChineseTraditional"},
        {"zh_CN", SystemLanguage::ChineseSimplified, "ChineseSimplified"},
        {"", SystemLanguage::Unknown, "Unknown"},
        {"tlh", SystemLanguage::Unknown, "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(systemLanguageFromCode(c.code), c.language);
        EXPECT_EQ(systemLanguageName(c.language), c.name);
    }
}

}  // namespace

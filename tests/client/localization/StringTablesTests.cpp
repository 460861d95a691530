// The shipped string tables: every key the game looks up, in every language, and the start in the
// device's language.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "RequiredKeys.h"
#include "TestSupport.h"
#include "client/localization/LocalizationConsts.h"
#include "client/localization/LocalizationSettings.h"
#include "engine/platform/Log.h"

using namespace CGLocalization;

namespace {

// The "{0}", "{1}", ... a text carries, with repeats.
std::multiset<std::string> placeholders(const std::string& text) {
    // A multiset ignores order but keeps repeats: a translation may move "{1}" before "{0}", but
    // dropping one of two "{0}" makes the sets differ.
    std::multiset<std::string> found;
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        std::size_t end = open + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        // At least one digit and a closing brace are required. In "{0}" open is 0 and end stops at
        // 2, so three characters are taken; "{}" has no digit and "{12" runs into the end of the
        // text, so neither counts.
        if (end > open + 1 && end < text.size() && text[end] == '}') found.insert(text.substr(open, end - open + 1));
    }
    return found;
}

const LocalizationAsset& shippedAsset() {
    // The static local loads the asset once and keeps it alive, so the returned reference and the
    // key pointers taken from it stay valid across tests. When loading fails, the null result
    // stays and each call throws again.
    static const auto asset = LocalizationAsset::Load("CGLocalization/LocalizationAsset");
    if (!asset) throw std::runtime_error("the localization asset does not load");
    return *asset;
}

TEST(StringTables, HoldEnglishAndFrenchWithEnglishAsDefault) {
    const LocalizationAsset& asset = shippedAsset();
    EXPECT_EQ(asset.GetLanguageNames(), (std::vector<std::string>{"English", "French"}));
    ASSERT_NE(asset.defaultLanguage(), nullptr);
    EXPECT_EQ(asset.defaultLanguage()->name(), "English");
}

TEST(StringTables, HaveEveryKeyTheGameUsesInEveryLanguage) {
    const LocalizationAsset& asset = shippedAsset();
    const Language* english = asset.GetLanguage("English");
    ASSERT_NE(english, nullptr);
    for (const quiz_tests::RequiredKey& required : quiz_tests::kRequiredKeys) {
        // The trace adds the key's id and name to a failure message, since the assertions below
        // are shared by all keys in the loop.
        SCOPED_TRACE(std::to_string(required.id) + " " + required.name);
        const Key* en = english->GetKey(required.id);
        // A fatal assertion, because en is dereferenced below. It leaves the whole test, so keys
        // after a missing one are not checked in that run.
        ASSERT_NE(en, nullptr);
        for (const Language& language : asset.languages) {
            SCOPED_TRACE(language.name());
            const Key* key = language.GetKey(required.id);
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->name, required.name);
            // Compares addresses, not contents: both lookups must reach the same Key object. A
            // second key with the same name could make them differ.
            EXPECT_EQ(language.GetKey(required.name), key);  // names are unique, so lookups by name agree
            EXPECT_EQ(key->type, KeyType::String);
            // find_first_not_of gives npos for an empty text and for one made of whitespace alone,
            // so both fail here.
            EXPECT_NE(key->stringValue.find_first_not_of(" \t\r\n"), std::string::npos) << "empty text";
            // English is the reference for the placeholders; when the loop reaches English itself
            // the comparison holds trivially.
            EXPECT_EQ(placeholders(key->stringValue), placeholders(en->stringValue));
        }
    }
}

TEST(StringTables, KeepIdsAndNamesUniqueWithinALanguage) {
    for (const Language& language : shippedAsset().languages) {
        SCOPED_TRACE(language.name());
        // The sets start afresh for each language, because the same id and name are expected to
        // recur from one language to the next.
        std::set<int> ids;
        std::set<std::string> names;
        for (const Key& key : language.keys) {
            EXPECT_TRUE(ids.insert(key.id()).second) << "id " << key.id();
            EXPECT_TRUE(names.insert(key.name).second) << "name " << key.name;
        }
    }
}

TEST(StringTables, NameEveryBadgeOfTheCatalogue) {
    // The order matters: a badge's position decides the ids expected for it. Add a badge at the
    // place its id takes in the constants, not alphabetically.
    const char* badges[] = {"abidjan",  "cotonou",    "lagos",   "paris",        "london", "washington", "rio",
                            "montreal", "moscou",     "tokyo",   "karachi",      "dakar",  "accra",      "pekin",
                            "cairo",    "new_york",   "sydney",  "roma",         "berlin", "toronto",    "dubai",
                            "lome",     "delhi",      "nairobi", "johannesburg", "mexico", "kigali",     "antananarivo",
                            "istanbul", "casablanca", "beijing"};
    // Each badge takes two consecutive ids, the name first and then the challenge. With abidjan at
    // id n, cotonou has n + 2 and its challenge n + 3.
    int id = LocalizationConsts::String::badge_abidjan;
    for (const char* badge : badges) {
        SCOPED_TRACE(badge);
        for (const Language& language : shippedAsset().languages) {
            const Key* name = language.GetKey(std::string("badge/") + badge);
            const Key* challenge = language.GetKey(std::string("badge/") + badge + "/challenge");
            ASSERT_NE(name, nullptr);
            ASSERT_NE(challenge, nullptr);
            EXPECT_EQ(name->id(), id);
            EXPECT_EQ(challenge->id(), id + 1);
        }
        id += 2;
    }
    // The loop leaves id one pair past the last badge, so stepping back by 2 gives beijing's name.
    // This ties the end of the list to the constants: 31 badges put it 60 above abidjan.
    EXPECT_EQ(id - 2, LocalizationConsts::String::badge_beijing);
}

class FirstStart : public ::testing::Test {
protected:
    quiz_tests::LocalizationEnvironment env;
};

TEST_F(FirstStart, FollowsTheDeviceLanguageAndFallsBackToEnglish) {
    struct Case {
        const char* deviceCode;
        const char* language;
        const char* level;  // the text of key 1232
    };
    // German stands for a device language the shipped tables lack, so it must end in English.
    const Case cases[] = {{"fr", "French", "Niveau"}, {"de", "English", "Level"}, {"en", "English", "Level"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceCode);
        // Each case leaves its language in the stored settings, as the check below shows. Without
        // this wipe the "de" case would find French remembered from the "fr" case and not test the
        // fallback.
        engine::Settings::deleteAll();
        engine::Device::setSystemLanguage(std::string(c.deviceCode));
        Localization::Reset();
        LocalizationSettings::Set(nullptr);  // read the shipped settings and asset again
        engine::LogCapture log;
        Localization* tables = Localization::Instance();
        ASSERT_NE(tables, nullptr);
        EXPECT_EQ(tables->currentLanguageName(), c.language);
        EXPECT_EQ(tables->GetString(LocalizationConsts::String::home_level), c.level);
        EXPECT_EQ(engine::Settings::getString(Localization::CURRENT_LANGUAGE_NAME_PREF_KEY), c.language);
        // Any message carrying the localization tag counts as a failure, so falling back to
        // English must be silent too.
        EXPECT_FALSE(log.contains("CGLocalization")) << log.text();
    }
}

TEST_F(FirstStart, ALaterStartKeepsTheRememberedLanguage) {
    engine::Device::setSystemLanguage(std::string("de"));
    Localization* tables = Localization::Instance();
    ASSERT_NE(tables, nullptr);
    tables->ChangeLanguage(SystemLanguage::French);
    EXPECT_EQ(tables->GetString("badge/london"), "Londres");

    // Reset drops the loaded tables but not the stored preference. The device still reports
    // German, which on a first start gives English, so French here can only come from the
    // remembered choice.
    Localization::Reset();  // the next run of the app
    tables = Localization::Instance();
    ASSERT_NE(tables, nullptr);
    EXPECT_EQ(tables->currentLanguageName(), "French");
    EXPECT_EQ(tables->currentLanguageLocale(), "fr_FR");
}

}  // namespace

/*
 * Opens the share, sign-in and ad dialogs in a TestApp and reads their nodes by name to check
 * wording, the source of the language and the layout. The language is process-wide state in
 * ServiceText, set before a dialog opens and put back to English by the fixture. Each dialog is
 * closed and given a frame before the next one opens, so a lookup by name finds the current one.
 * Ads also need their events flushed until the interstitial is ready, as their loading is
 * asynchronous. The last test skips the services and measures the bare layouts on a narrow screen.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Device.h"
#include "engine/platform/SecretStore.h"
#include "engine/platform/Settings.h"
#include "engine/services/LocalShareSheet.h"
#include "engine/services/LocalSocialLogin.h"
#include "engine/services/ServiceText.h"
#include "engine/services/SimulatedAdNetwork.h"
#include "engine/testing/TestApp.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/services/ServicesTestSupport.h"

using namespace engine;
using servicestest::ServiceKnobs;

namespace {

struct DialogFixture : ::testing::Test {
    ServiceKnobs knobs;
    engine::testing::TestApp app;

    DialogFixture() {
        // Both stores live in the knobs' temporary directory, so saved settings and sign-ins
        // cannot pass from one test to another.
        Settings::open(knobs.dir.path());
        SecretStore::open(knobs.dir.path());
    }
    // The body runs before the members are destroyed, so the stores close while their directory
    // still exists. The language is reset here so that a test cut short by an ASSERT does not
    // leave French on for the next one.
    ~DialogFixture() override {
        ServiceText::setLanguage(ServiceText::Language::English);
        SecretStore::close();
        Settings::close();
    }
    // QUIZ_DIALOG_SHOTS=<dir> keeps a picture of each dialog for a look by eye.
    void shoot(const std::string& name) {
        // Runs even when no picture is wanted: callers read the dialog's texts right after shoot()
        // and count on this frame.
        app.step(1);
        if (const char* dir = std::getenv("QUIZ_DIALOG_SHOTS")) {
            EXPECT_TRUE(UiSystem::get().captureNow(std::string(dir) + "/" + name + ".png"));
        }
    }
};

// Some words serve twice: shareConfirm is also the share dialog's title, and shareCancel is also
// the cancel button of the sign-in dialog.
struct Words {
    const char* language;
    const char* shareConfirm;
    const char* shareCancel;
    const char* consentContinue;
    const char* consentTitle;
    const char* adClick;
    const char* adTitle;
};

constexpr Words kWords[] = {
    {"en", "Share", "Cancel", "Continue", "Sign in", "Learn more", "Sponsored"},
    {"fr", "Partager", "Annuler", "Continuer", "Se connecter", "En savoir plus", "Sponsorisé"},
};

TEST_F(DialogFixture, DialogsFollowTheAppLanguage) {
    knobs.set("ads_load_delay_ms", "0");
    ServiceConfig::setServerUrl("https://quiz.test/");
    // First index the language, second the dialog: 0 share, 1 sign-in, 2 ad.
    std::string seen[2][3];
    for (std::size_t i = 0; i < std::size(kWords); ++i) {
        const Words& w = kWords[i];
        SCOPED_TRACE(w.language);
        // Set before any of the three dialogs is opened. The test covers dialogs opened in a
        // language, not one that changes while a dialog is up.
        ServiceText::setLanguage(std::string(w.language) == "fr" ? ServiceText::Language::French
                                                                 : ServiceText::Language::English);

        LocalShareSheet sheet;
        sheet.share("9 right answers", "", {});
        shoot(std::string("share-") + w.language);
        EXPECT_EQ(app.readText("ShareConfirm"), w.shareConfirm);
        EXPECT_EQ(app.readText("ShareCancel"), w.shareCancel);
        EXPECT_EQ(app.readText("ShareTitle"), w.shareConfirm);
        seen[i][0] = app.readText("ShareConfirm");
        app.tap("ShareCancel");
        app.step(1);

        LocalSocialLogin social;
        social.init([](bool) {}, {});
        // A frame between init and the login, before the consent dialog is asked for.
        app.step(1);
        social.logInWithReadPermissions({"public_profile"}, {});
        shoot(std::string("consent-") + w.language);
        EXPECT_EQ(app.readText("SocialConsentContinue"), w.consentContinue);
        EXPECT_EQ(app.readText("SocialConsentCancel"), w.shareCancel);
        EXPECT_EQ(app.readText("SocialConsentTitle"), w.consentTitle);
        seen[i][1] = app.readText("SocialConsentContinue");
        app.tap("SocialConsentCancel");
        app.step(1);

        SimulatedAdNetwork network;
        network.init("0a1b2c3d4");
        network.loadInterstitial();
        // The flush belongs inside the condition: readiness is reported through the network's
        // event queue, so stepping frames alone might not be enough. The test stops here if the ad
        // does not become ready within the limit.
        ASSERT_TRUE(app.stepUntil(
            [&] {
                network.flushEvents();
                return network.isInterstitialReady();
            },
            2000, "interstitial ready"));
        network.showInterstitial("Turn_Complete");
        shoot(std::string("ad-") + w.language);
        // Asserted before the texts are read, so a failed show stops the test here and not at a
        // missing node.
        ASSERT_TRUE(network.showing());
        EXPECT_EQ(app.readText("AdClickThrough"), w.adClick);
        EXPECT_EQ(app.readText("AdTitle"), w.adTitle);
        seen[i][2] = app.readText("AdClickThrough");
        app.tap("AdClose");
        // The overlay gets a frame to go away before the network, a local of this round, is
        // destroyed.
        app.step(1);
        EXPECT_FALSE(app.exists("AdOverlay"));
    }
    // Compares the two languages with each other, so a dialog that shows the same word in both
    // fails even if the table above were wrong in the same way. For dialog 0 that is "Share"
    // against "Partager".
    for (int d = 0; d < 3; ++d) EXPECT_NE(seen[0][d], seen[1][d]) << "dialog " << d;
}

// The game says "tu" to the player; its dialogs too.
TEST_F(DialogFixture, FrenchSpeaksToThePlayerAsTu) {
    ServiceText::setLanguage(ServiceText::Language::French);
    knobs.set("ads_load_delay_ms", "0");
    ServiceConfig::setServerUrl("https://quiz.test/");
    std::vector<std::string> shown;
    LocalSocialLogin social;
    social.init([](bool) {}, {});
    app.step(1);
    // With no permissions asked for, the text is the plain sentence expected below, without a list
    // of what the app wants to see.
    social.logInWithReadPermissions({}, {});
    app.step(1);
    shown.push_back(app.readText("SocialConsentPermissions"));
    EXPECT_EQ(shown.back(), "Orvanel souhaite que tu te connectes.");
    shown.push_back(app.readText("SocialConsentNamePlaceholder"));
    EXPECT_EQ(shown.back(), "Ton nom");
    // The name field is still empty, so the dialog must stay open with a hint; the cancel button
    // tapped next is part of that same dialog. The hint is read without stepping a frame.
    app.tap("SocialConsentContinue");
    shown.push_back(app.readText("SocialConsentStatus"));
    EXPECT_EQ(shown.back(), "Saisis le nom avec lequel te connecter.");
    app.tap("SocialConsentCancel");
    app.step(1);

    SimulatedAdNetwork network;
    network.init("0a1b2c3d4");
    network.loadInterstitial();
    ASSERT_TRUE(app.stepUntil(
        [&] {
            network.flushEvents();
            return network.isInterstitialReady();
        },
        2000, "interstitial ready"));
    network.showInterstitial("Turn_Complete");
    app.step(1);
    shown.push_back(app.readText("AdBody"));
    EXPECT_EQ(shown.back(), "Un mot de notre sponsor. Ta partie reprend juste après.");
    app.tap("AdClose");
    // The search is by substring and minds case, hence both spellings of each word. The space in
    // "vos " keeps it from matching the start of a longer word.
    for (const std::string& text : shown)
        for (const char* formal : {"vous", "Vous", "votre", "Votre", "vos "})
            EXPECT_EQ(text.find(formal), std::string::npos) << text;
    ServiceText::setLanguage(ServiceText::Language::English);
}

// The engine reads none of the game's settings: only what the game told it counts.
TEST_F(DialogFixture, OnlyTheLanguageTheGameToldCounts) {
    // Both the stored setting and the device say French, so the English round fails if either of
    // them leaks into the dialogs.
    Settings::setString("language_code", "fr");
    Device::setSystemLanguage(std::string("fr-FR"));
    for (auto [told, confirm] :
         {std::pair{ServiceText::Language::English, "Share"}, std::pair{ServiceText::Language::French, "Partager"}}) {
        // The sheet is created after the language is told, and anew in each round, so the second
        // round sees French without any change to the settings.
        ServiceText::setLanguage(told);
        LocalShareSheet sheet;
        sheet.share("text", "", {});
        app.step(1);
        EXPECT_EQ(app.readText("ShareConfirm"), confirm);
        app.tap("ShareCancel");
        app.step(1);
    }
    // The override is process-wide and the fixture's destructor does not undo it, so it has to be
    // cleared here.
    Device::setSystemLanguage(std::nullopt);
}

TEST_F(DialogFixture, UnusedAreasLeaveNoEmptyBands) {
    LocalShareSheet sheet;
    sheet.share("text", "", {});
    app.step(1);
    // With no picture given the node must be gone, not just empty, since a node left in place
    // could still take up room on the card.
    EXPECT_FALSE(app.exists("SharePicture"));
    // The text starts where the picture would have: just under the header.
    EXPECT_FLOAT_EQ(app.find("ShareCard").rect().sizeDelta().y, 712.f);
    app.tap("ShareCancel");
    app.step(1);

    ServiceConfig::setServerUrl("https://quiz.test/");
    LocalSocialLogin social;  // nobody signed in before: no identity rows
    social.init([](bool) {}, {});
    app.step(1);
    social.logInWithReadPermissions({"public_profile"}, {});
    app.step(1);
    EXPECT_FALSE(app.exists("SocialIdentityList"));
    // y grows upwards, so lower on the card means a smaller value. Taking off the text's height of
    // 130 gives its bottom edge, and the name label must follow 24 below: 130 + 24 = 154 units
    // under the position of the permissions, with no gap for the missing identity list.
    const float permissionsBottom = app.find("SocialConsentPermissions").rect().anchoredPosition().y - 130.f;
    EXPECT_FLOAT_EQ(app.find("SocialConsentNameLabel").rect().anchoredPosition().y, permissionsBottom - 24.f);
    app.tap("SocialConsentCancel");
}

}  // namespace

namespace {

// On a tall narrow phone the canvas is narrower than the reference: the dialogs keep the 48-unit
// margin and their two buttons side by side without overlapping.
TEST(DialogFit, DialogsKeepTheirMarginsOnANarrowPhone) {
    engine::testing::TestAppOptions options;
    // A 9:20 portrait screen, which makes the canvas narrower than the reference width. The
    // assertion on `width` guards that premise: on a wider canvas the margins would hold without
    // proving anything.
    options.screenSize = {720.f, 1600.f};
    engine::testing::TestApp app(options);
    const float width = app.app().canvas().canvasSize().x;
    ASSERT_LT(width, 1000.f) << "the test needs a canvas narrower than the reference";
    Scene& scene = SceneManager::createScene("Fit");
    // The ad card is checked with a single button, so its name stands on both sides and that one
    // button is held to the left and the right margin.
    const struct {
        const char* layout;
        const char* card;
        const char* left;
        const char* right;
    } cases[] = {
        {"services/SocialConsent", "SocialConsentCard", "SocialConsentCancel", "SocialConsentContinue"},
        {"services/ShareDialog", "ShareCard", "ShareCancel", "ShareConfirm"},
        {"services/AdOverlay", "AdCard", "AdClickThrough", "AdClickThrough"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // Instantiated straight from the layout, without its service, so this measures what the
        // layout itself gives and not what a service changes when it opens the dialog.
        Node* root = Layout::instantiate(c.layout, scene.root());
        ASSERT_NE(root, nullptr);
        // A frame passes before any rectangle is read, so the measurements are taken after the new
        // nodes have been through an update.
        app.step(1);
        const Rect card = root->findDescendant(c.card)->rect().worldRect();
        // The margin counts on both sides, so a card may be at most width - 96 wide: on a canvas
        // of 800 units, from 48 to 752.
        EXPECT_GE(card.x, 48.f);
        EXPECT_LE(card.x + card.width, width - 48.f);
        const Rect left = root->findDescendant(c.left)->rect().worldRect();
        const Rect right = root->findDescendant(c.right)->rect().worldRect();
        // The same 48 units apply again inside the card. The 0.01 allows for float rounding in the
        // world rectangles.
        EXPECT_GE(left.x, card.x + 48.f - 0.01f);
        EXPECT_LE(right.x + right.width, card.x + card.width - 48.f + 0.01f);
        if (c.left != c.right) {
            EXPECT_LE(left.x + left.width, right.x);
        }
        // Removed, and given a frame, before the next layout is created, so the scene holds one
        // dialog at a time.
        root->destroy();
        app.step(1);
    }
}

}  // namespace

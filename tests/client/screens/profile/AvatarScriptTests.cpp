// The player picture element: fetching, following the signed-in record, opening profiles.
#include <gtest/gtest.h>

#include "client/player/PlayerManager.h"
#include "client/profile/ProfilHelper.h"
#include "client/screens/profile/AvatarScript.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Log.h"
#include "engine/platform/ScriptedTransport.h"
#include "engine/testing/TestApp.h"
#include "engine/ui/widgets/Image.h"

namespace orvanel {
namespace {

// Checks AvatarScript through canned HTTP replies: LoadImage is given a player, the app steps
// until the transport is idle, and the sprite on AvatarImage is compared with the one the fixture
// noted beforehand. Replies have to be scripted before LoadImage asks for them. The last test adds
// a PlayerManager and follows a click through Onclick to ProfilHelper::openedProfil and the
// ProfilScene.
constexpr const char* kPicture =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="40" height="30" fill="#f00"/></svg>)";

struct Avatar : ::testing::Test {
    engine::testing::TestApp app;
    AvatarScript* avatar = nullptr;
    // Taken before AvatarScript exists, so comparing pointers later tells whether the template was
    // replaced.
    engine::SpritePtr templatePicture;

    void SetUp() override {
        engine::Scene& s = engine::SceneManager::createScene("Screen");
        engine::Node& n = s.createRoot("Avatar");
        auto& image = n.addComponent<engine::Image>();
        image.setSprite(engine::SpriteRef{"ui/circle"});
        templatePicture = image.resolvedSprite();
        avatar = &n.addComponent<AvatarScript>();
        // Wired before the first step, so the script never runs a frame without its image.
        avatar->AvatarImage = &image;
        app.step(1);
    }
    static Player player(const char* id, const char* name, Text picture = {}) {
        Player p;
        p.identifier = id;
        p.name = name;
        p.picture = std::move(picture);
        return p;
    }
};

TEST_F(Avatar, ShowsTheDownloadedPictureAndRemembersThePlayer) {
    app.transport().reply("GET", "http://pictures.test/static/a.svg", 200, kPicture);
    avatar->LoadImage(player("p1", "Ada", "http://pictures.test/static/a.svg"));
    // Checked before any step: the player is stored by LoadImage itself and doesn't wait for the
    // download.
    EXPECT_EQ(avatar->player.name, "Ada");
    app.stepUntilIdle();
    const auto& shown = avatar->AvatarImage->resolvedSprite();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, templatePicture);
    EXPECT_FLOAT_EQ(shown->width(), 40.f);
    EXPECT_FLOAT_EQ(shown->height(), 30.f);
    EXPECT_EQ(app.transport().requestsTo("http://pictures.test/static/a.svg").size(), 1u);
}

TEST_F(Avatar, NoPictureOrAFailedOneKeepsTheTemplate) {
    avatar->LoadImage(player("p2", "Bob"));
    app.stepUntilIdle();
    EXPECT_EQ(avatar->AvatarImage->resolvedSprite(), templatePicture);
    // The player is remembered even though there is nothing to fetch, so a click still has a
    // record to open.
    EXPECT_EQ(avatar->player.identifier, "p2");

    for (long status : {404L, 200L}) {  // a missing picture, then bytes that are no picture
        SCOPED_TRACE(status);
        // Created anew in each round, so the 404 and the undecodable 200 must both log the address
        // themselves.
        engine::LogCapture log;
        app.transport().reply("GET", "http://pictures.test/static/x.png", status, "nope");
        avatar->LoadImage(player("p3", "Cy", "http://pictures.test/static/x.png"));
        app.stepUntilIdle();
        EXPECT_EQ(avatar->AvatarImage->resolvedSprite(), templatePicture);
        EXPECT_TRUE(log.contains("http://pictures.test/static/x.png"));
    }
}

TEST_F(Avatar, OnlyTheLastPictureAskedForLands) {
    // The two pictures differ in width, 40 against 12, which is how the last check tells whose
    // picture is on screen.
    app.transport().reply("GET", "http://pictures.test/static/slow.svg", 200, kPicture).delayPolls = 5;
    app.transport().reply(
        "GET", "http://pictures.test/static/fast.svg", 200,
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12"><rect width="12" height="12"/></svg>)");
    avatar->LoadImage(player("p1", "Ada", "http://pictures.test/static/slow.svg"));
    avatar->LoadImage(player("p2", "Bob", "http://pictures.test/static/fast.svg"));
    app.stepUntilIdle();
    // Extra frames after the idle point give the delayed first reply a chance to overwrite the
    // newer picture, which would make the width 40.
    app.step(10);
    ASSERT_NE(avatar->AvatarImage->resolvedSprite(), nullptr);
    EXPECT_FLOAT_EQ(avatar->AvatarImage->resolvedSprite()->width(), 12.f);
}

TEST_F(Avatar, TheSignedInPlayersPictureOpensTheCurrentRecordAndProfilesStack) {
    // Loaded additively so that the Screen scene holding the avatar stays alive.
    auto& service = engine::SceneManager::createScene("Services", engine::LoadMode::Additive)
                        .createRoot("PlayerManager")
                        .addComponent<PlayerManager>();
    service.Player = player("me", "Old name");
    avatar->LoadImage(*service.Player);
    // Renamed after LoadImage has run, so a click that opened the record passed in then would
    // still show "Old name".
    service.Player->name = "New name";
    app.step(1);

    // Not registered yet: one clear line, nothing opens.
    {
        engine::LogCapture log;
        avatar->Onclick();
        app.step(1);
        EXPECT_TRUE(log.contains("ProfilScene"));
        // The record is handed over even when the scene can't be loaded.
        EXPECT_EQ(ProfilHelper::openedProfil.name, "New name");
        EXPECT_FALSE(engine::SceneManager::isLoaded("ProfilScene"));
    }

    engine::SceneManager::registerScene("ProfilScene", [](engine::Scene& s) { s.createRoot("Profil"); });
    avatar->Onclick();
    app.step(1);
    avatar->Onclick();
    app.step(1);
    int profiles = 0;
    // Counts by name because isLoaded would give the same answer for one profile as for two.
    for (auto* s : engine::SceneManager::loadedScenes()) profiles += s->name() == "ProfilScene";
    EXPECT_EQ(profiles, 2);
    EXPECT_TRUE(engine::SceneManager::isLoaded("Screen"));  // the screen below stays

    // Someone else's picture keeps the record it was filled with.
    avatar->LoadImage(player("other", "Dee"));
    // Dee isn't the signed-in player, so this change must not reach the record the click opens. No
    // step follows the click, as openedProfil is set within Onclick.
    service.Player->name = "Newer";
    app.step(1);
    avatar->Onclick();
    EXPECT_EQ(ProfilHelper::openedProfil.name, "Dee");
}

}  // namespace
}  // namespace orvanel

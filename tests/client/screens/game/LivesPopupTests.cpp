// The out-of-lives popup and the two balance notices, on their real layouts, and the solo start
// screens that lead to them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "client/foundation/PrefKeys.h"
#include "client/screens/economy/OutOfLivesController.h"
#include "client/screens/game/StartSoloGameController.h"
#include "client/ui/Popup.h"
#include "engine/core/Resources.h"
#include "engine/platform/Settings.h"
#include "engine/services/RecordingAnalytics.h"
#include "tests/client/screens/game/SoloTestSupport.h"

namespace {

using namespace std::chrono_literals;
using engine::SceneManager;
using orvanel::GameManager;
using orvanel::OutOfLivesController;
using orvanel::testing::SoloGameEnv;
namespace PrefKeys = orvanel::PrefKeys;

// 2027-01-02 10:00:00 UTC
constexpr std::chrono::sys_seconds kTen{std::chrono::sys_days{std::chrono::year{2027} / 1 / 2} + 10h};

// Writes a UTC time in the form the player and category dates use here: kTen becomes
// 2027-01-02T10:00:00Z. That is 20 characters, well within the buffer.
std::string iso(std::chrono::sys_seconds t) {
    // hh_mm_ss splits a duration, not a date, so the time since midnight has to be separated from
    // the day first.
    const auto day = std::chrono::floor<std::chrono::days>(t);
    const std::chrono::year_month_day ymd{day};
    const std::chrono::hh_mm_ss hms{t - day};
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return out;
}

// Starts each test with a player who has no lives, a next life due in 25 h 3 min and a clock that
// moves only when the test changes now. Frame time, advanced through the app, is separate from
// that clock.
struct LivesPopup : ::testing::Test {
    SoloGameEnv s;
    engine::RecordingAnalytics::Installed analytics;
    std::chrono::sys_seconds now = kTen;
    engine::Node* canvas = nullptr;

    LivesPopup() {
        // The real popup layouts, not the game service tests' stand-in.
        engine::Resources::resetRoots();
        // Cleared along with the roots, so that no layout cached from the earlier roots is used in
        // place of the real one.
        engine::Layout::clearCache();
        // The hook is static and captures this fixture, so it reads now at the time of each call
        // and must be taken out again before the fixture dies.
        OutOfLivesController::Now = [this] { return now; };
        // Additive, so the scene joins what the environment has already opened instead of
        // replacing it.
        engine::Scene& start = SceneManager::createScene("StartSoloScene", engine::LoadMode::Additive);
        canvas = &start.createRoot("Canvas");
        // Stretched anchors with no size difference make the canvas fill its parent, giving the
        // popup a real area to lay itself out in.
        canvas->rect().applyAnchorPreset("stretch");
        canvas->rect().setSizeDelta({0, 0});
        // Differs on purpose from the history category that open() asks for, so a test can tell
        // which of the two was sent.
        s.g.data->DailyCategory = orvanel::Category{"music", "Music", {}};
        s.g.players->Player->lives = 0;
        s.g.players->Player->next_lives_date = iso(kTen + 25h + 3min);
        s.g.env.app.step(1);
    }
    // Without this the static clock would go on calling a lambda whose fixture is gone.
    ~LivesPopup() override { OutOfLivesController::Now = {}; }

    // Takes the player's route: a solo game asked for without lives is refused and brings up the
    // popup on the canvas. Gives null if no popup came up or it is already closing.
    OutOfLivesController* open() {
        s.g.games->CreateSoloGame("history", canvas);
        s.g.env.app.step(2);
        return popup();
    }
    // Passes over a popup that is closing, since it can still be listed while it goes away. Null
    // therefore means that none is open for use.
    OutOfLivesController* popup() const {
        for (engine::Node* p : s.g.games->currentPopups)
            if (auto* c = p->getComponent<OutOfLivesController>(); c && !c->isClosing()) return c;
        return nullptr;
    }
    std::string timer() { return s.g.env.app.readText("TimerText"); }
    bool offerShown() { return s.g.env.app.exists("pubSection"); }
    // Counts exact event names since the recording began or was last cleared.
    long count(std::string_view event) const {
        const auto names = analytics->names();
        return std::count(names.begin(), names.end(), event);
    }
};

// The timer drops whole days, so 25:03:00 reads 01:03:00, and one second later 01:02:59.
TEST_F(LivesPopup, CountsDownToTheNextLifeOnceASecond) {
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(timer(), "01:03:00") << "25 h 3 min: whole days are not shown";
    EXPECT_EQ(count("lives_not_enough_open_popup"), 1);
    // Moving the clock redraws nothing by itself. The label waits for a second of frame time: 0.5
    // s is too early, 0.5 + 0.6 s is past it.
    now += 1s;
    s.g.env.app.advance(0.5);
    EXPECT_EQ(timer(), "01:03:00") << "not every frame";
    s.g.env.app.advance(0.6);
    EXPECT_EQ(timer(), "01:02:59");
    EXPECT_EQ(OutOfLivesController::FormatRemaining(59s), "00:00:59");
    // A time already past is shown as zero, without a minus sign.
    EXPECT_EQ(OutOfLivesController::FormatRemaining(-5s), "00:00:00");
}

TEST_F(LivesPopup, ALifeAlreadyDueRefreshesThePlayerAndClosesOnTheReply) {
    s.g.players->Player->next_lives_date = iso(kTen - 1min);
    // Queued before the popup opens, because the request goes out as soon as the due date is seen
    // to have passed.
    s.g.transport().reply(
        "GET", "players/infos", 200,
        R"({"identifier": "p1", "name": "Ama", "lives": 1, "next_lives_date": "2027-01-02T10:30:00Z"})");
    open();
    EXPECT_EQ(s.g.sent("players/infos"), 1u) << "at once";
    s.g.env.app.stepUntilIdle();
    s.g.env.app.step(2);
    // The popup left by itself: nothing here calls Close, and the reply with one life was enough.
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(s.g.players->Player->lives, 1);
}

TEST_F(LivesPopup, TheVideoOfferRestsThirtyMinutesAfterUse) {
    // Stands for a video being ready. The offer needs this as well as the end of the rest period.
    s.network->rewardStock = true;
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(offerShown());
    s.g.env.app.tap("showReward");
    // Using the offer leaves this mark in the stored settings, so the rest outlives the popup that
    // was tapped.
    EXPECT_EQ(engine::Settings::getInt(PrefKeys::hide_out_of_lives_reward), 1);
    EXPECT_EQ(count("reward_out_of_lives"), 1);
    popup()->Close();
    // Gives the closing popup time to go before the next one opens.
    s.g.env.app.advance(1.0);
    const struct {
        std::chrono::minutes later;
        bool shown;
    } cases[] = {{29min, false}, {31min, true}};
    for (const auto& c : cases) {
        // Counted from kTen, the moment the offer was used, as the fake clock stood still during
        // the frames in between.
        now = kTen + c.later;
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(offerShown(), c.shown) << c.later.count() << " min after";
        popup()->Close();
        s.g.env.app.advance(1.0);
    }
    // The clock still stands 31 minutes after the use, so the rest is over and the missing video
    // alone hides the offer.
    s.network->rewardStock = false;
    open();
    EXPECT_FALSE(offerShown()) << "no video to show";
}

// The popup remembers what was refused. After the credit, a duel goes to the same opponent, while
// a solo game goes to the category of the day, music, even though history was asked for.
TEST_F(LivesPopup, ACreditedLifeStartsTheRefusedGame) {
    const struct {
        const char* what;
        bool solo;
        const char* expectType;
        const char* expectKey;
        const char* expectValue;
    } cases[] = {
        {"solo: in the category of the day", true, "SOLO", "category", "music"},
        {"duel: against the same opponent", false, "MULTIPLAYER", "opponent_id", "p2"},
    };
    for (const auto& c : cases) {
        // The previous case left one life behind, and with it the game would not be refused.
        s.g.players->Player->lives = 0;
        if (c.solo) s.g.games->CreateSoloGame("history", canvas);
        else s.g.games->StartMultiPlayerGame("p2", orvanel::GameType::FRIENDS, canvas);
        s.g.env.app.step(2);
        ASSERT_NE(popup(), nullptr) << c.what;
        s.g.transport().clearRequests();
        s.g.transport().reply("POST", "players/purchase/", 200, R"({"identifier": "p1", "name": "Ama", "lives": 1})");
        // The game request is made to fail so that the app stays on this scene and the popup can
        // still be looked at afterwards.
        s.g.transport().add("POST", "games/create", {.status = 503});
        popup()->addLives();
        s.g.env.app.stepUntilIdle();
        const auto purchase = s.g.env.transport.requestsTo("players/purchase/");
        // Must hold before the next check, which reads the first request.
        ASSERT_EQ(purchase.size(), 1u) << c.what;
        // Compares the whole body: exactly one life, and no further fields.
        EXPECT_EQ(nlohmann::json::parse(purchase[0]->body), (nlohmann::json{{"identifier", "lives"}, {"quantity", 1}}));
        const auto created = s.g.env.transport.requestsTo("games/create");
        ASSERT_EQ(created.size(), 1u) << c.what;
        const auto body = nlohmann::json::parse(created[0]->body);
        EXPECT_EQ(body["type"], c.expectType) << c.what;
        EXPECT_EQ((c.solo ? body["solo_request"] : body["multiplayer_request"])[c.expectKey], c.expectValue) << c.what;
        EXPECT_NE(popup(), nullptr) << "the game start takes the player away, not the popup";
        // Closed by hand, as the popup stays up after the request; the next case needs a canvas
        // without it.
        popup()->Close();
        s.g.env.app.advance(1.0);
    }
}

// A refresh that fails changes nothing on screen. The date is still past at the next one-second
// tick, so the request is sent again.
TEST_F(LivesPopup, AFailedRefreshLeavesThePopupOpenAndTriesAgainEachSecond) {
    s.g.players->Player->next_lives_date = iso(kTen - 1min);
    s.g.transport().reply("GET", "players/infos", 503, "busy");
    ASSERT_NE(open(), nullptr);
    s.g.env.app.stepUntilIdle();
    EXPECT_NE(popup(), nullptr);
    s.g.transport().reply("GET", "players/infos", 503, "busy");
    // Just over a second gives one more tick and so one more request, two in all.
    s.g.env.app.advance(1.05);
    s.g.env.app.stepUntilIdle();
    EXPECT_EQ(s.g.sent("players/infos"), 2u);
    EXPECT_NE(popup(), nullptr);
}

// The refused game depends on the credit: when the purchase fails, no game request follows and the
// lives stay at zero.
TEST_F(LivesPopup, AFailedCreditLeavesThePopupAsItWas) {
    ASSERT_NE(open(), nullptr);
    s.g.transport().reply("POST", "players/purchase/", 500, "no");
    popup()->addLives();
    s.g.env.app.stepUntilIdle();
    EXPECT_NE(popup(), nullptr);
    EXPECT_EQ(s.g.sent("games/create"), 0u);
    EXPECT_EQ(s.g.players->Player->lives, 0);
}

TEST_F(LivesPopup, TheBalanceNoticesLogTheirOpeningAndClose) {
    // The two event names order their words differently, so the table spells them out instead of
    // building them from the path.
    const struct {
        const char* path;
        const char* event;
    } cases[] = {{"popup/NoCoinsPopup", "coins_not_enough_open_popup"},
                 {"popup/NoGemsPopup", "gems_not_enough_popup_open"}};
    for (const auto& c : cases) {
        analytics->clear();
        // OpenPopup is given no parent here, so the manager's own canvas has to be set first.
        s.g.games->Canvas = canvas;
        s.g.games->OpenPopup<orvanel::Popup>(c.path);
        s.g.env.app.step(2);
        EXPECT_EQ(count(c.event), 1) << c.path;
        ASSERT_EQ(s.g.games->currentPopups.size(), 1u);
        s.g.env.app.tap("OnCloseButtonPressed");
        // The popup leaves the list once its closing has run, not at the tap.
        s.g.env.app.advance(1.0);
        EXPECT_TRUE(s.g.games->currentPopups.empty()) << c.path;
    }
}

// ---- the start screens ----

struct StartScreens : LivesPopup {
    StartScreens() {
        // Each scene is built from the layout of the same name. The callback keeps its own copy of
        // the path because it runs long after the loop variable has gone.
        for (const char* scene : {"StartSoloScene", "StartChristmasScene"})
            SceneManager::registerScene(scene, [layout = std::string("scenes/") + scene](engine::Scene& sc) {
                if (auto root = engine::Layout::build(layout)) sc.addRoot(std::move(root));
            });
        // Here the category gets an end time, 2 h 5 s ahead, which the time-left label needs.
        s.g.data->DailyCategory = orvanel::Category{"music", "Music", iso(kTen + 2h + 5s)};
    }
};

TEST_F(StartScreens, SoloStartShowsTheCategoryOfTheDayAndItsTimeLeftOnceASecond) {
    s.g.env.app.loadScene("StartSoloScene");
    s.g.env.app.step(2);
    EXPECT_EQ(s.g.env.app.readText("categoryText"), "Music");
    EXPECT_EQ(s.g.env.app.find("CategoryImage").getComponent<engine::Image>()->sprite().path, "categories/music");
    EXPECT_EQ(s.g.env.app.readText("categoryRemainingTime"), "") << "written after a second";
    // The label is filled by the first one-second tick, not on load. Only its opening words are
    // compared.
    s.g.env.app.advance(1.05);
    EXPECT_TRUE(s.g.env.app.readText("categoryRemainingTime").starts_with("Ends in "))
        << s.g.env.app.readText("categoryRemainingTime");
}

// One button, two outcomes: without lives it opens the popup and sends nothing, with lives it asks
// for a game in the category of the day.
TEST_F(StartScreens, PlayStartsInTheCategoryOfTheDayOrOpensTheOutOfLivesPopupOnThisScreen) {
    s.g.env.app.loadScene("StartSoloScene");
    s.g.env.app.step(2);
    s.g.env.app.tap("PlaySoloGame");
    s.g.env.app.step(2);
    ASSERT_NE(popup(), nullptr);
    // The popup must hang in the scene the player is looking at, not in another one that happens
    // to be loaded.
    EXPECT_EQ(popup()->node().scene()->name(), "StartSoloScene");
    EXPECT_EQ(s.g.sent("games/create"), 0u);
    popup()->Close();
    s.g.env.app.advance(1.0);
    s.g.players->Player->lives = 2;
    s.g.transport().add("POST", "games/create", {.status = 503});
    s.g.env.app.tap("PlaySoloGame");
    s.g.env.app.stepUntilIdle();
    ASSERT_EQ(s.g.sent("games/create"), 1u);
    EXPECT_EQ(s.g.lastBody()["solo_request"]["category"], "music");
    EXPECT_EQ(SceneManager::activeSceneName(), "StartSoloScene") << "a failed request leaves the screen";
}

// The fixture's player has no lives, yet the request goes out and no popup appears. The category
// is fixed to christmas, whatever the category of the day.
TEST_F(StartScreens, AChristmasGameNeedsNoLife) {
    s.g.env.app.loadScene("StartChristmasScene");
    s.g.env.app.step(2);
    s.g.transport().add("POST", "games/create", {.status = 503});
    s.g.env.app.tap("PlayChristmasGame");
    s.g.env.app.stepUntilIdle();
    EXPECT_EQ(popup(), nullptr);
    ASSERT_EQ(s.g.sent("games/create"), 1u);
    EXPECT_EQ(s.g.lastBody()["solo_request"]["category"], "christmas");
    s.g.env.app.tap("Close");
    s.g.env.app.step(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "HomeScene");
}

}  // namespace

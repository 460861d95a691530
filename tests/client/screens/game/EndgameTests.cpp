/*
 * Drives the screens that follow a finished game, solo and duel, from the outside: it stores a
 * session, loads the scene, taps its buttons and looks at texts, the active scene, requests and
 * logged events. The session must be stored before the scene is opened, since the screen shows
 * what it finds there. Network replies, ads, analytics and the share sheet are test doubles held
 * by the fixture. Some state is static and outlives a scene, such as
 * EndgameScript::showIntertitialEndGame and GameManager::retryCount, so the tests that depend on
 * it set it themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "client/foundation/ClientConfig.h"
#include "client/screens/game/EndgameScript.h"
#include "client/screens/game/EndgameShare.h"
#include "client/screens/game/EndgameSoloController.h"
#include "client/screens/game/ResultItem.h"
#include "engine/services/RecordingAnalytics.h"
#include "engine/services/ShareSheet.h"
#include "engine/ui/widgets/Image.h"
#include "tests/client/screens/game/SoloTestSupport.h"

namespace {

using engine::SceneManager;
using orvanel::EndgameScript;
using orvanel::EndgameSoloController;
using orvanel::testing::SoloGameEnv;

// The share sheet stand-in of a test: keeps what it was handed and answers as told.
struct KeptShare final : engine::ShareSheet {
    std::string text, picture;
    int calls = 0;
    bool answer = true;
    // Answers before it returns, so a test that sees calls go up does not have to wait another
    // frame for done.
    void share(std::string t, std::string p, std::function<void(bool)> done) override {
        ++calls;
        text = std::move(t);
        picture = std::move(p);
        done(answer);
    }
};

// The two answers are fixed, one right and one wrong, and do not follow score. The details test
// relies on their order and texts.
nlohmann::json gameJson(const char* player, const char* name, int score, int coins, int gems) {
    return {{"identifier", 100},
            {"game_state", "FINISH"},
            {"score", score},
            {"coins", coins},
            {"gems", gems},
            {"player", {{"identifier", player}, {"name", name}}},
            {"question_result_responses",
             {{{"correct", true}, {"percent", 64}, {"question", "Capital of Senegal?"}, {"response", "Dakar"}},
              {{"correct", false}, {"percent", 12}, {"question", "Longest river?"}, {"response", "Congo"}}}}};
}

struct Endgame : ::testing::Test {
    SoloGameEnv s;
    engine::RecordingAnalytics::Installed analytics;
    std::shared_ptr<KeptShare> sheet = std::make_shared<KeptShare>();
    // Members are initialised in the order they are declared, so sheet must stay above this line.
    // The sheet that was installed before is kept for the destructor to put back.
    std::shared_ptr<engine::ShareSheet> previousSheet = engine::ShareSheet::setInstance(sheet);

    Endgame() {
        // Each scene is built from the layout of the same name under "scenes/". A layout that
        // cannot be built leaves the scene empty, and the test then fails when it looks for a
        // node.
        for (const char* scene : {"EndgameSoloScene", "EndgameChristmasScene", "EndgameScene", "GameResultScene"})
            SceneManager::registerScene(scene, [layout = std::string("scenes/") + scene](engine::Scene& sc) {
                if (auto root = engine::Layout::build(layout)) sc.addRoot(std::move(root));
            });
        // The share texts begin with this name.
        s.g.players->Player->name = "Ama";
    }
    ~Endgame() override { engine::ShareSheet::setInstance(previousSheet); }

    void session(nlohmann::json games) {
        // Goes through the same reader as a server reply instead of filling the structs by hand.
        // The result is dereferenced unchecked, so the JSON given here must be readable as a
        // session.
        s.g.games->GameSession = *orvanel::Wire::read<orvanel::GameSession>(
            nlohmann::json{{"session_id", 7}, {"games", std::move(games)}}.dump());
    }
    void open(const char* scene) {
        s.g.env.app.loadScene(scene);
        s.g.env.app.step(2);
    }
    long count(std::string_view event) const {
        const auto names = analytics->names();
        return std::count(names.begin(), names.end(), event);
    }
    std::string text(const char* node) { return s.g.env.app.readText(node); }
};

// The ring and the percentage are the score out of ten: 7 fills 0.7 and reads "70 " with its
// trailing space. The perfect-game event is logged for 10 alone.
TEST_F(Endgame, SoloResultShowsTheShareOfRightAnswersAndWhatWasWon) {
    const struct {
        int score;
        float fill;
        const char* percent;
        long perfect;
    } cases[] = {{10, 1.f, "100 ", 1}, {7, 0.7f, "70 ", 0}, {0, 0.f, "0 ", 0}};
    for (const auto& c : cases) {
        // The recorder lives for the whole test, so without clearing it the event from the first
        // round would be counted in the next ones.
        analytics->clear();
        session({gameJson("p1", "Ama", c.score, 40, 2)});
        open("EndgameSoloScene");
        EXPECT_NEAR(s.g.env.app.find("CircleImage").getComponent<engine::Image>()->fillAmount(), c.fill, 1e-6) << c.score;
        EXPECT_EQ(text("ScorePercent"), c.percent) << c.score;
        EXPECT_EQ(text("Score"), "+  40 ") << "plus, two spaces, the number, one space";
        EXPECT_EQ(text("Gems"), "+  2 ");
        EXPECT_EQ(count("solo_game_perfect"), c.perfect) << c.score;
    }
}

TEST_F(Endgame, SoloResultShowsAnInterstitialAtOnceAndItsButtonGoesHome) {
    s.network->interstitialStock = true;
    session({gameJson("p1", "Ama", 5, 10, 0)});
    open("EndgameSoloScene");
    // Checked before any tap, so the ad comes from opening the screen and not from the button.
    EXPECT_EQ(s.network->shown.size(), 1u);
    s.g.env.app.tap("ShowIntertial");
    s.g.env.app.step(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "HomeScene");
}

TEST_F(Endgame, PlayAgainFetchesTheCategoryOfTheDayFirst) {
    session({gameJson("p1", "Ama", 5, 10, 0)});
    open("EndgameSoloScene");
    // The first tap meets a failing server and the second a working one on the same screen, so the
    // button must still work after a failure.
    s.g.transport().reply("GET", "categories/daily", 500, "down");
    s.g.env.app.tap("ReplayGame");
    s.g.env.app.stepUntilIdle();
    EXPECT_EQ(SceneManager::activeSceneName(), "EndgameSoloScene") << "a failed fetch leaves the screen";
    s.g.transport().reply("GET", "categories/daily", 200, R"({"id": "music", "name": "Music"})");
    s.g.env.app.tap("ReplayGame");
    s.g.env.app.stepUntilIdle();
    EXPECT_EQ(SceneManager::activeSceneName(), "StartSoloScene");
}

TEST_F(Endgame, SharingWritesAnRgbScreenshotAndHandsItWithTheTextToTheShareSheet) {
    // The solo text takes its subject from this category, while the Christmas screen names its own
    // subject although the category is set to History.
    s.g.data->DailyCategory = orvanel::Category{"history", "History", {}};
    session({gameJson("p1", "Ama", 5, 10, 0)});
    const std::string link = orvanel::ClientConfig::get().share_link;
    const struct {
        const char* scene;
        const char* button;
        std::string text;
        bool shared;
    } cases[] = {
        {"EndgameSoloScene", "share", "Ama just finished a quiz on History. " + link, true},
        {"EndgameChristmasScene", "shareForChristmas", "Ama just finished a quiz on Christmas. " + link, true},
        {"EndgameSoloScene", "share", "Ama just finished a quiz on History. " + link, false},
    };
    for (const auto& c : cases) {
        // Removes the picture of the round before; otherwise the header check could pass on an old
        // file.
        std::filesystem::remove(orvanel::EndgameShare::picturePath());
        analytics->clear();
        sheet->answer = c.shared;
        open(c.scene);
        const int before = sheet->calls;
        s.g.env.app.tap(c.button);
        // The screenshot takes some frames, so the test waits for one more call than before. calls
        // is not reset between rounds, which is why it is compared with the earlier value.
        s.g.env.app.stepUntil([&] { return sheet->calls > before; }, 20, "the share sheet");
        EXPECT_EQ(sheet->text, c.text) << c.scene;
        EXPECT_EQ(sheet->picture, orvanel::EndgameShare::picturePath());
        // The PNG header: 8-bit samples, colour type 2 (RGB, no alpha).
        std::ifstream png(sheet->picture, std::ios::binary);
        // In a PNG the signature takes 8 bytes, the length and type of the first chunk 8, and
        // width and height 8 more. Byte 24 is therefore the bit depth and byte 25 the colour type,
        // so 26 bytes are enough.
        std::string head(26, '\0');
        png.read(head.data(), 26);
        ASSERT_TRUE(png) << c.scene;
        EXPECT_EQ(head.substr(1, 3), "PNG");
        EXPECT_EQ(static_cast<int>(head[24]), 8);
        EXPECT_EQ(static_cast<int>(head[25]), 2) << "an RGB picture";
        EXPECT_EQ(count("post_score_solo_game_event"), c.shared ? 1 : 0) << "logged only when shared";
    }
}

// A win needs 10 points and not just the higher score: 10-7 is won and 7-10 lost, but 6-4 is
// merely over. At 10-10 there is no status and no panel. The stars appear for the won duel alone.
TEST_F(Endgame, DuelOutcomeByScores) {
    const struct {
        int mine, theirs;
        const char* status;
        const char* panel;  // shown; none for equal scores
    } cases[] = {
        {10, 7, "You win!", "PlayersVsChallenge_won"},
        {7, 10, "You lost!", "PlayersVsChallenge_lost"},
        {6, 4, "Game over", "PlayersVsChallenge_endGame"},
        {10, 10, "", nullptr},
    };
    for (const auto& c : cases) {
        session({gameJson("p1", "Ama", c.mine, 30, 1), gameJson("p2", "Kofi", c.theirs, 0, 0)});
        // Starts from a value other than 1, so the check below shows that opening the screen sets
        // the count back.
        orvanel::GameManager::retryCount = 4;
        open("EndgameScene");
        EXPECT_EQ(text("gameStatut"), c.status) << c.mine << "-" << c.theirs;
        for (const char* panel : {"PlayersVsChallenge_won", "PlayersVsChallenge_lost", "PlayersVsChallenge_endGame"})
            EXPECT_EQ(s.g.env.app.exists(panel), c.panel && std::string(panel) == c.panel) << panel;
        EXPECT_EQ(s.g.env.app.exists("Stars_anim1"), c.mine == 10 && c.theirs < 10);
        EXPECT_EQ(text("Score"), "+  30 ");
        EXPECT_EQ(orvanel::GameManager::retryCount, 1);
    }
}

TEST_F(Endgame, LeavingADuelResultShowsTheInterstitialOnlyAtTheEndOfATurn) {
    session({gameJson("p1", "Ama", 10, 30, 1), gameJson("p2", "Kofi", 3, 0, 0)});
    s.network->interstitialStock = true;
    // Both rounds have an ad in stock, so the static flag alone decides. Without it the tap goes
    // straight home; with it the ad is shown and the screen stays until the ad closes.
    for (bool fromTurn : {false, true}) {
        EndgameScript::showIntertitialEndGame = fromTurn;
        s.network->shown.clear();
        open("EndgameScene");
        s.g.env.app.tap("ShowIntertial");
        s.g.env.app.step(2);
        EXPECT_EQ(s.network->shown.size(), fromTurn ? 1u : 0u);
        EXPECT_EQ(SceneManager::activeSceneName(), fromTurn ? "EndgameScene" : "HomeScene") << "waits for the ad";
        if (fromTurn) {
            // The test plays the part of the ad network here, because the way home opens only when
            // the listeners hear that the ad was closed.
            for (auto& l : s.network->listeners) l->onInterstitialAdClosed();
            s.g.env.app.step(3);
            EXPECT_EQ(SceneManager::activeSceneName(), "HomeScene");
        }
    }
    // The flag is static and would otherwise carry over into later tests; true is set again
    // explicitly.
    EndgameScript::showIntertitialEndGame = true;
}

// The scores are passed as the player's own first, then the opponent's, so swapping 7 and 10 turns
// lost into won. Equal scores give an empty text.
TEST_F(Endgame, DuelShareTextsByOutcome) {
    const std::string link = orvanel::ClientConfig::get().share_link;
    EXPECT_EQ(EndgameScript::duelShareText("Ama", "Kofi", 7, 10), "Ama lost a duel against Kofi on Orvanel.\n" + link);
    EXPECT_EQ(EndgameScript::duelShareText("Ama", "Kofi", 10, 7), "Ama won a duel against Kofi on Orvanel.\n" + link);
    EXPECT_EQ(EndgameScript::duelShareText("Ama", "Kofi", 10, 10), "");
}

TEST_F(Endgame, DetailsListEveryAnswerOnTopOfTheEndScreen) {
    session({gameJson("p1", "Ama", 1, 10, 0)});
    open("EndgameSoloScene");
    s.g.env.app.tap("OnDetailsPressed");
    s.g.env.app.step(3);
    ASSERT_TRUE(SceneManager::isLoaded("GameResultScene"));
    EXPECT_TRUE(SceneManager::isLoaded("EndgameSoloScene")) << "opened on top";
    // Two scenes are loaded at this point, so the path starts with the name of the scene to search
    // in.
    engine::Node& content = s.g.env.app.find("GameResultScene/Safe/List/Viewport/Content");
    ASSERT_EQ(content.childCount(), 2u);
    const struct {
        const char* question;
        const char* answer;
        const char* percent;
        const char* status;
    } cards[] = {{"Capital of Senegal?", "Dakar", "64 %", "icons/right_answer"},
                 {"Longest river?", "Congo", "12 %", "icons/wrong"}};
    // The cards follow the order of the answers in gameJson, and each icon follows that answer's
    // correct mark.
    for (std::size_t i = 0; i < 2; ++i) {
        engine::Node& card = content.child(i);
        EXPECT_EQ(s.g.env.app.readText(*card.find("CurrentQuestionStatement")), cards[i].question);
        EXPECT_EQ(s.g.env.app.readText(*card.find("CurrentAnswer")), cards[i].answer);
        EXPECT_EQ(s.g.env.app.readText(*card.find("PercentagePill/Percentage")), cards[i].percent);
        EXPECT_EQ(card.find("AnswerStatus")->getComponent<engine::Image>()->sprite().path, cards[i].status);
    }
    s.g.env.app.tap("GameResultScene/Safe/Close");
    s.g.env.app.step(3);
    EXPECT_FALSE(SceneManager::isLoaded("GameResultScene"));
    EXPECT_EQ(SceneManager::activeSceneName(), "EndgameSoloScene");
}

}  // namespace

namespace {

// The same button name fetches the daily category on the solo screen, but here it sends a request
// for a new duel. The opponent's id, "p2", comes from the other side of the session just played.
TEST_F(Endgame, RematchStartsADuelAgainstTheSameOpponent) {
    session({gameJson("p1", "Ama", 10, 30, 1), gameJson("p2", "Kofi", 3, 0, 0)});
    open("EndgameScene");
    // The 503 keeps the app on this screen, so the request can be examined without a new duel
    // starting.
    s.g.transport().add("POST", "games/create", {.status = 503});
    s.g.env.app.tap("ReplayGame");
    s.g.env.app.stepUntilIdle();
    ASSERT_EQ(s.g.sent("games/create"), 1u);
    const auto body = s.g.lastBody();
    EXPECT_EQ(body["type"], "MULTIPLAYER");
    EXPECT_EQ(body["multiplayer_request"]["opponent_id"], "p2");
    EXPECT_EQ(SceneManager::activeSceneName(), "EndgameScene") << "a failed request leaves the screen";
}

}  // namespace

/*
 * Plays solo games of up to ten questions and checks what the player sees, what is posted to the
 * server and how the single game clock runs. A typical test opens the screen through the shared
 * environment, queues the server's replies, taps an answer and lets the app settle. The replies go
 * in before the tap because the tap is what sends the request. A wrong answer takes another route
 * when a video is ready: it is held back until the player declines the popup, which posts it, or
 * watches the video, which replaces the question.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/foundation/PrefKeys.h"
#include "client/screens/game/SoloGamePopupContoller.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/services/RecordingAnalytics.h"
#include "tests/client/screens/game/SoloTestSupport.h"

namespace {

using engine::SceneManager;
using orvanel::GameManager;
using orvanel::SoloGamePopupContoller;
using orvanel::testing::SoloGameEnv;
namespace PrefKeys = orvanel::PrefKeys;

struct SoloGame : ::testing::Test {
    SoloGameEnv s;
    // Declared after the environment, so it is destroyed before it. Events recorded during the
    // test are read back by name.
    engine::RecordingAnalytics::Installed analytics;

    std::string scoreLine() { return s.g.env.app.readText("ScoreText"); }
    // Looks for the popup by its component, so it finds the second-chance popup whatever its node
    // is called and gives null when none is open. The screen must have been opened first, since it
    // reads `s.game`.
    SoloGamePopupContoller* popup() {
        for (engine::Node* p : s.game->currentPopups)
            if (auto* c = p->getComponent<SoloGamePopupContoller>()) return c;
        return nullptr;
    }
    // Answers question `id` wrong while a video is ready and waits for the second-chance popup.
    void wrongWithVideoReady() {
        // The stock is set before the answer, because without a video a wrong answer is posted at
        // once and no popup comes.
        s.network->rewardStock = true;
        s.answerWrong();
        // The popup waits 0.5 s after the wrong answer, so 0.6 s is just past it.
        s.g.env.app.advance(0.6);
        s.g.env.app.stepUntilIdle();
    }
};

TEST_F(SoloGame, TenRightAnswersMakeTenGreenDotsThenTheEndScreen) {
    s.open();
    EXPECT_EQ(scoreLine(), "0 / 0");
    EXPECT_NEAR(s.game->timeRemaining, 100.f - 0.5f, 0.02f) << "one clock of 100 s, running since the question showed";
    EXPECT_FALSE(s.view()->Chrono->activeInHierarchy()) << "no per-question seconds in solo";
    // The server's score equals the id here, as every answer is right: after question 3 the reply
    // carries 3.
    for (int id = 1; id <= 10; ++id) {
        s.serveAnswer(id);
        // Nothing is queued after the tenth question, since the game has to end there without
        // asking for another one.
        if (id < 10) s.serveQuestion(id + 1);
        s.answerRight(id);
        // The dot is coloured at the answer; the screen is gone once the last post returns.
        if (id == 10) {
            EXPECT_EQ(s.dots(), "gggggggggg");
        }
        s.settle();
    }
    EXPECT_EQ(s.posted().size(), 10u);
    EXPECT_EQ(s.g.sent("games/7/question"), 10u) << "the eleventh question is never fetched";
    EXPECT_EQ(SceneManager::activeSceneName(), "EndgameSoloScene");
    // With no bonus used the count stays 1; the bonus test below sees it go to 2 after a single
    // use.
    EXPECT_EQ(GameManager::rightAnswerCount, 1);
    EXPECT_EQ(GameManager::fiftyAnswerCount, 1);
}

TEST_F(SoloGame, AnAnswerPostsWhatWasChosenWithTheWholeSecondsItWasAnswerable) {
    s.open();
    EXPECT_EQ(s.g.env.app.readText("PlayerNameText"), "ÉLOÏSE M.") << "the display name, upper case";
    // Opening the screen already used 0.5 s of the clock, and the posted duration drops the
    // fraction instead of rounding it up to 3.
    s.g.env.app.advance(2.4);  // 0.5 s of entrance already counted: 2.9 s in all
    s.serveAnswer(1);
    s.serveQuestion(2);
    s.answerWrong();
    EXPECT_FALSE(s.g.env.app.exists("Answer0")) << "a judged question's buttons are no answers any more";
    EXPECT_TRUE(s.g.env.app.exists("Answered0"));
    s.settle();
    EXPECT_TRUE(s.g.env.app.exists("Answer0")) << "the next question's";
    const auto posted = s.posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["correct"], false);
    EXPECT_EQ(posted[0]["response"], "Wrong A");
    EXPECT_EQ(posted[0]["duration"], 2) << "2.9 s is sent as 2";
    EXPECT_EQ(posted[0]["game_id"], 100);
    EXPECT_EQ(posted[0]["session_id"], 7);
    EXPECT_EQ(posted[0]["question_id"], 1);
    EXPECT_EQ(s.dots().substr(0, 2), "r.");
    // The queued reply says 1 although the answer was wrong, which shows that the score on screen
    // comes from the server and not from the local judgement.
    EXPECT_EQ(scoreLine(), "1 / 1") << "the server's score over the questions asked";
    // The next question's clock is its own: answered at once, it lasted 0 s.
    s.serveAnswer(2);
    s.serveQuestion(3);
    s.answerRight(2);
    s.settle();
    EXPECT_EQ(s.posted().at(1)["duration"], 0);
}

TEST_F(SoloGame, ThreeWrongAnswersWithoutAVideoEndTheGame) {
    s.open();
    for (int id = 1; id <= 3; ++id) {
        s.serveAnswer(0);
        // The third wrong answer ends the game, so only the first two need a next question.
        if (id < 3) s.serveQuestion(id + 1);
        s.answerWrong();
        if (id == 3) {
            EXPECT_EQ(s.dots().substr(0, 4), "rrr.");
        }
        // Waits past the popup's 0.5 s delay, so a missing popup means that it was not offered,
        // not that it was still to come.
        s.g.env.app.advance(0.6);
        if (id < 3) {
            EXPECT_FALSE(popup()) << "no video, no second chance";
        }
        s.settle();
    }
    EXPECT_EQ(s.posted().size(), 3u);
    EXPECT_EQ(SceneManager::activeSceneName(), "EndgameSoloScene");
}

TEST_F(SoloGame, TheClockRunningOutPostsAnEmptyAnswerAndEndsTheGame) {
    s.open();
    s.serveAnswer(0);
    // With the 0.5 s spent in opening, 98.5 of the 100 seconds are gone and nothing may be posted
    // yet.
    s.g.env.app.advance(98.0);
    EXPECT_EQ(s.posted().size(), 0u);
    // Brings the total to 101 s, past the end of the clock. The post that follows has an empty
    // response and a duration of 0, not the time that went by.
    s.g.env.app.advance(2.5);
    s.g.env.app.stepUntilIdle();
    const auto posted = s.posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["correct"], false);
    EXPECT_EQ(posted[0]["response"], "");
    EXPECT_EQ(posted[0]["duration"], 0);
    EXPECT_EQ(SceneManager::activeSceneName(), "EndgameSoloScene");
}

TEST_F(SoloGame, TheClockIsTheWholeGamesAndStopsBetweenQuestions) {
    s.open();
    s.g.env.app.advance(10.0);
    s.serveAnswer(1);
    // The question arrives late: the clock waits for it.
    s.g.transport().add("GET", "games/7/question",
                        {.status = 200, .body = orvanel::testing::questionJson(2, "Right 2"), .delayPolls = 30});
    s.answerRight(1);
    // Read right after the tap and before the late question is delivered, so that any time lost
    // during the wait would show as a drop from this value.
    const float left = s.game->timeRemaining;
    // Waits for the new question itself and not for a fixed time; 600 is the limit after which the
    // wait gives up.
    s.g.env.app.stepUntil([&] { return s.game->currentQuestion.question_id == 2; }, 600, "the late question");
    EXPECT_NEAR(s.game->timeRemaining, left, 0.02f) << "the wait for the question is not answering time";
    s.g.env.app.advance(1.0);
    EXPECT_NEAR(s.game->timeRemaining, left - 1.f, 0.05f);
}

TEST_F(SoloGame, SecondChanceOnTheFirstWrongAnswerOnlyWithAVideoReady) {
    s.open();
    s.network->rewardStock = true;
    s.answerWrong();
    // 0.4 s is short of the popup's delay and the further 0.2 s passes it, so the two checks
    // enclose the 0.5 s.
    s.g.env.app.advance(0.4);
    EXPECT_EQ(popup(), nullptr) << "the popup waits 0.5 s";
    s.g.env.app.advance(0.2);
    s.g.env.app.stepUntilIdle();
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(s.game->currentPopups.back()->name(), "SoloGamePopup");
    EXPECT_TRUE(s.posted().empty()) << "nothing posted while the offer stands";
    EXPECT_EQ(s.dots().substr(0, 1), ".");
    // The wrong answer is already counted in the settings while the offer stands, even though it
    // is neither posted nor shown as a dot.
    EXPECT_EQ(engine::Settings::getInt(PrefKeys::incorrect_count), 1);
}

TEST_F(SoloGame, DecliningPostsTheKeptWrongAnswerAndCountsIt) {
    s.open();
    wrongWithVideoReady();
    ASSERT_NE(popup(), nullptr);
    // Both replies must be in place before the popup is closed: closing posts the kept answer, and
    // its reply leads straight to the next question.
    s.serveAnswer(0);
    s.serveQuestion(2);
    s.g.env.app.tap("OnCloseButtonPressed");
    s.settle();
    EXPECT_EQ(engine::Settings::getInt(PrefKeys::close_solo_game_popup), 0) << "handled";
    const auto posted = s.posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["correct"], false);
    EXPECT_EQ(posted[0]["response"], "Wrong A");
    EXPECT_EQ(s.game->soloGameCount, 1);
    EXPECT_EQ(s.dots().substr(0, 2), "r.");
    EXPECT_EQ(scoreLine(), "0 / 1");
    // A second wrong answer in the same game never offers it again.
    s.serveAnswer(0);
    // The video is still in stock here, so the offer is withheld because it was already made in
    // this game, not because there is nothing to show.
    s.serveQuestion(3);
    s.answerWrong();
    s.g.env.app.advance(1.0);
    s.settle();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(s.posted().size(), 2u);
}

TEST_F(SoloGame, AWatchedVideoReplacesTheQuestionUnderTheSameNumber) {
    s.open();
    wrongWithVideoReady();
    ASSERT_NE(popup(), nullptr);
    // Only a question is queued and no answer reply, because a watched video must not lead to a
    // post.
    s.serveQuestion(2);
    s.g.env.app.tap("ShowReward");
    EXPECT_EQ(s.network->shown.size(), 1u);
    // Showing the video only records it; the reward and the closing reach the game through this
    // call.
    s.network->finishVideo();
    s.settle();
    EXPECT_EQ(engine::Settings::getInt(PrefKeys::show_pub_for_solo_game), 0) << "handled";
    EXPECT_EQ(popup(), nullptr);
    EXPECT_TRUE(s.posted().empty()) << "the wrong answer is neither posted";
    EXPECT_EQ(s.game->soloGameCount, 0) << "nor counted";
    EXPECT_EQ(s.dots().substr(0, 1), ".");
    // The question is a new one, id 2, but the index stays 0: it takes the place of the first
    // question and does not follow it.
    EXPECT_EQ(s.game->currentQuestion.question_id, 2);
    EXPECT_EQ(s.game->currentIndex, 0);
    EXPECT_EQ(scoreLine(), "0 / 0");
    EXPECT_TRUE(s.game->countdownRunning);
    const auto names = analytics->names();
    EXPECT_NE(std::find(names.begin(), names.end(), "reward_solo_game_second_chance"), names.end());
}

TEST_F(SoloGame, PausingWhileTheDeclineIsPendingPostsTheWrongAnswer) {
    s.open();
    s.network->rewardStock = true;
    s.answerWrong();
    s.serveAnswer(0);
    s.serveQuestion(2);
    // Sets the decline flag directly, without a tap on the popup, so that the pause finds a
    // decline that has not been handled yet.
    engine::Settings::setInt(PrefKeys::close_solo_game_popup, 1);
    s.game->onApplicationPause(true);
    s.settle();
    ASSERT_EQ(s.posted().size(), 1u);
    EXPECT_EQ(s.posted()[0]["response"], "Wrong A");
}

TEST_F(SoloGame, AChristmasGameUsesItsOwnPopupAndEndScreen) {
    // The category of the first question is what makes this a Christmas game; the replies and
    // session are otherwise the same.
    s.open("christmas");
    wrongWithVideoReady();
    ASSERT_FALSE(s.game->currentPopups.empty());
    EXPECT_EQ(s.game->currentPopups.back()->name(), "ChristmasGamePopup");
    s.serveAnswer(0);
    s.serveQuestion(2, "christmas");
    s.g.env.app.tap("OnCloseButtonPressed");
    s.settle();
    // Giving up reaches the end screen without playing the remaining questions.
    s.game->Surrender();
    s.g.env.app.step(2);
    EXPECT_EQ(SceneManager::activeSceneName(), "EndgameChristmasScene");
}

TEST_F(SoloGame, TheRightAnswerBonusAnswersForThePlayerAndStopsTheClock) {
    s.open();
    // The balance in the reply is the usual 1000 less the bonus price of 400, which is also the
    // price the post must carry.
    s.serveAnswer(1, 600);
    s.serveQuestion(2);
    s.g.env.app.tap("RightAnswerButton");
    const float left = s.game->timeRemaining;
    // The clock must stay exactly where it was, so the comparison allows no tolerance for a
    // passing frame.
    s.g.env.app.advance(0.1);
    EXPECT_FLOAT_EQ(s.game->timeRemaining, left) << "no time-out while the bonus's answer is posted";
    s.settle();
    const auto posted = s.posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["correct"], true);
    EXPECT_EQ(posted[0]["response"], "Right 1");
    EXPECT_EQ(posted[0]["price_bonus"], nlohmann::json::array({400}));
    EXPECT_EQ(s.dots().substr(0, 2), "g.");
    EXPECT_EQ(GameManager::rightAnswerCount, 2);
    EXPECT_EQ(s.g.env.app.readText("CoinsText"), "600") << "the server's balance after the answer";
}

TEST_F(SoloGame, TheFiftyRemovesTwoWrongAnswersAndIsPaidWithTheAnswer) {
    s.open();
    s.g.env.app.tap("FiftyAnswerButton");
    int shown = 0;
    // Adds one for each button still active: four answers less two wrong ones leave 2.
    for (auto* b : s.view()->buttons) shown += b->node().activeInHierarchy();
    EXPECT_EQ(shown, 2);
    s.g.env.app.tap("FiftyAnswerButton");  // once per question
    s.serveAnswer(1, 900);
    s.serveQuestion(2);
    s.answerRight(1);
    s.settle();
    // Two taps but one price: a second use would have made the list [100, 100].
    EXPECT_EQ(s.posted().at(0)["price_bonus"], nlohmann::json::array({100}));
}

TEST_F(SoloGame, NoBonusWhileNoQuestionCanBeAnswered) {
    s.open();
    s.serveAnswer(1);
    // The next question is held back far longer than this test runs, which keeps the screen
    // between two questions while the bonuses are tapped.
    s.g.transport().add("GET", "games/7/question", {.status = 200, .body = "", .delayPolls = 1000});
    s.answerRight(1);
    s.g.env.app.advance(0.5);
    const int coins = s.g.players->Player->coins;
    s.g.env.app.tap("RightAnswerButton");
    s.g.env.app.tap("FiftyAnswerButton");
    EXPECT_EQ(s.g.players->Player->coins, coins);
    // The one post is the right answer given above; neither bonus added another.
    EXPECT_EQ(s.posted().size(), 1u);
}

// ---- bad input ----

TEST_F(SoloGame, AQuestionWithoutAnswersIsNotShownAndTheClockStaysStopped) {
    // The capture has to exist before the screen loads, since the message is logged during the
    // load.
    engine::LogCapture log;
    s.g.transport().reply("GET", "games/7/question", 200,
                          R"({"question_id": 4, "category": "geography", "question": "?"})");
    // Loads the scene by hand, because the environment's `open` would queue a valid first
    // question.
    s.g.env.app.loadScene("GameScene");
    s.g.env.app.step(1);
    s.g.env.app.stepUntilIdle();
    s.game = s.g.env.app.find("GameScene").getComponent<orvanel::GameScript>();
    EXPECT_EQ(s.game->questionUI, nullptr);
    EXPECT_FALSE(s.game->countdownRunning);
    EXPECT_TRUE(log.contains("question 4 came without answers")) << log.text();
}

TEST_F(SoloGame, AQuestionOfAnUnknownCategoryIsPlayedAndLogged) {
    engine::LogCapture log;
    // Leaves geography as the only known category, so that the question's category cannot be
    // found.
    s.g.categories->Categories = {orvanel::Category{"geography", "Geography", {}}};
    s.open("astrology");
    EXPECT_NE(s.game->questionUI, nullptr);
    EXPECT_TRUE(s.game->countdownRunning);
    EXPECT_TRUE(log.contains("unknown category \"astrology\""));
}

TEST_F(SoloGame, AnAnswerReplyWithoutAScoreKeepsTheSessionAndTheBalance) {
    engine::LogCapture log;
    s.open();
    const int coins = s.g.players->Player->coins;
    // The reply has coins 0 but no score, so a balance that was taken over by mistake would drop
    // to 0 and be noticed.
    s.g.transport().reply(
        "POST", "games/response", 200,
        R"({"session_id": 7, "games": [{"identifier": 100, "player": {"identifier": "p1", "coins": 0}}]})");
    s.answerRight(1);
    s.settle();
    EXPECT_TRUE(log.contains("has no score"));
    EXPECT_EQ(s.g.players->Player->coins, coins) << "the balance is not taken from a reply without a score";
    EXPECT_EQ(s.game->currentIndex, 0) << "stays on the answered question";
    EXPECT_EQ(s.g.sent("games/7/question"), 1u);
}

TEST_F(SoloGame, AReplyAfterThePlayerLeftIsDropped) {
    engine::LogCapture log;
    s.open();
    s.g.transport().add("POST", "games/response",
                        {.status = 200, .body = orvanel::testing::soloSessionJson(1), .delayPolls = 5});
    s.answerRight(1);
    // The reply is delayed by five polls, so the game screen is gone when it arrives. From here on
    // `s.game` must not be used; the score is read from the game manager.
    SceneManager::load("HomeScene");
    s.g.env.app.stepUntilIdle();
    EXPECT_EQ(SceneManager::activeSceneName(), "HomeScene");
    EXPECT_EQ(s.g.sent("games/7/question"), 1u) << "no next question for a screen that is gone";
    EXPECT_EQ(s.g.games->GetPlayerGame()->score, 1) << "the session still follows the server";
    EXPECT_TRUE(log.contains("GameScene: an answer's reply came after the game screen closed; dropped"));
}

}  // namespace

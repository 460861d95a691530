/*
 * Checks how the game manager talks to the game server and what it changes on the client when a
 * reply arrives. Each test queues scripted HTTP replies, calls the manager and then steps the app
 * until idle, because replies and their callbacks are handled in the app's frames. The request
 * itself is recorded during the call, so tests may read its body before stepping. After stepping
 * they look at the shared state: the stored session, the signed-in player, the open popups and the
 * active scene. Queue a reply before the call that needs it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/game/GameManager.h"
#include "engine/platform/Log.h"
#include "engine/services/RecordingAnalytics.h"
#include "tests/client/game/GameTestSupport.h"

namespace {

using engine::SceneManager;
using orvanel::Game;
using orvanel::GameManager;
using orvanel::GameSession;
using orvanel::GameType;
using orvanel::testing::GameEnv;
using orvanel::testing::sessionJson;

// The GameEnv member is built before SetUp runs, so the services and the signed-in player "p1"
// already exist there. GoogleTest makes a new fixture for each test, so sessions and popups do not
// carry over.
struct GameManagerTest : ::testing::Test {
    GameEnv g;
    engine::Node* startScreen = nullptr;  // the canvas of the screen that starts games

    void SetUp() override {
        // Additive loading keeps PlayerInfoScene as the active scene, and the test without lives
        // relies on that at its end.
        engine::Scene& s = SceneManager::createScene("StartSoloScene", engine::LoadMode::Additive);
        startScreen = &s.createRoot("Canvas");
        g.env.app.step(1);
    }
    // Writes the count straight into the signed-in player without a request. It needs a player to
    // be present, so do not call it after Player.reset().
    void setLives(int lives) { g.players->Player->lives = lives; }
};

TEST_F(GameManagerTest, SoloGameIsCreatedAndOpensTheGameScreen) {
    g.transport().reply("POST", "https://game.test/games/create", 200, sessionJson(7, {"p1"}, 640));
    g.games->CreateSoloGame("history", startScreen);
    // The request is looked at before any step: the call sends it at once, while the reply still
    // waits. The assertion ends the test on a null pointer before the header is read.
    const auto* sent = g.transport().last();
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header("Content-Type"), "application/json");
    const auto body = g.lastBody();
    EXPECT_EQ(body["type"], "SOLO");
    EXPECT_EQ(body["solo_request"]["category"], "history");
    g.env.app.stepUntilIdle();
    EXPECT_EQ(g.games->GameSession.session_id, 7);
    // The signed-in player is the one of their own game in the reply.
    EXPECT_EQ(g.players->Player->coins, 640);
    // GameEnv signs the player in with 3 lives and sessionJson writes 2 for every player, so the
    // count has to change with the reply.
    EXPECT_EQ(g.players->Player->lives, 2);
    EXPECT_EQ(SceneManager::activeSceneName(), "GameScene");
}

// Goes through both ways of starting a game and shows where the lives check lets a request out. A
// refused start sends nothing and opens one popup; an allowed one sends exactly one create and
// opens none.
TEST_F(GameManagerTest, WithoutLivesOnlyChristmasIsRequested) {
    const struct {
        const char* what;
        bool solo;
        const char* category;  // solo: the category; duel: the opponent
        int lives;
        bool requested;
    } cases[] = {
        {"solo with a life", true, "history", 1, true},
        {"solo without lives", true, "history", 0, false},
        {"christmas without lives", true, "christmas", 0, true},
        {"duel with a life", false, "p2", 1, true},
        {"duel without lives", false, "p2", 0, false},
        {"random duel without lives", false, "RANDOM", 0, false},
    };
    // One sticky reply serves all the requested cases. It is a failure on purpose: a successful
    // create would open another scene and replace the player whose lives the table sets.
    g.transport().add("POST", "games/create", {.status = 503, .sticky = true});
    for (const auto& c : cases) {
        setLives(c.lives);
        g.transport().clearRequests();
        // Popups are counted relative to the previous cases. Three cases of the table open one and
        // nothing here closes them, so an absolute count would depend on the order of the rows.
        const std::size_t popupsBefore = g.games->currentPopups.size();
        // Duels are started with FRIENDS even when the opponent is "RANDOM", so the type expected
        // further down is FRIENDS in every duel case.
        if (c.solo) g.games->CreateSoloGame(c.category, startScreen);
        else g.games->StartMultiPlayerGame(c.category, GameType::FRIENDS, startScreen);
        g.env.app.stepUntilIdle();
        // A count of exactly 1 also shows that a 503 is not answered with a second create.
        EXPECT_EQ(g.sent("games/create"), c.requested ? 1u : 0u) << c.what;
        if (c.requested) {
            EXPECT_EQ(g.games->currentPopups.size(), popupsBefore) << c.what;
            continue;
        }
        // The out-of-lives popup opens over the canvas of the screen that asked.
        ASSERT_EQ(g.games->currentPopups.size(), popupsBefore + 1) << c.what;
        engine::Node* popup = g.games->currentPopups.back();
        EXPECT_EQ(popup->name(), "OutOfLivesPopup") << c.what;
        EXPECT_EQ(popup->parent(), startScreen) << c.what;
        EXPECT_EQ(g.games->Canvas, startScreen) << c.what;
        // What the popup's controller resumes once lives were granted.
        EXPECT_EQ(g.games->outOfLives.canvas, startScreen) << c.what;
        // A refused solo game is remembered as "SOLO" without an opponent, while a duel keeps both
        // values it was started with, for example FRIENDS and "p2".
        EXPECT_EQ(g.games->outOfLives.type, c.solo ? std::string("SOLO") : std::string(GameType::FRIENDS)) << c.what;
        EXPECT_EQ(g.games->outOfLives.opponent, c.solo ? std::string() : std::string(c.category)) << c.what;
    }
    // Neither the failed creates nor the popups may move the player to another scene.
    EXPECT_EQ(SceneManager::activeSceneName(), "PlayerInfoScene");
}

// Covers the lifetime of popups. They hang under a screen's canvas while the manager keeps raw
// node pointers to them, so the manager has to drop its entries when that screen goes away.
TEST_F(GameManagerTest, OutOfLivesPopupGoesWithTheScreenItWasOpenedOver) {
    setLives(0);
    g.games->CreateSoloGame("history", startScreen);
    g.env.app.step(1);
    ASSERT_EQ(g.games->currentPopups.size(), 1u);
    // Without the Additive mode the load replaces the open scenes, and the canvas under the popup
    // goes with them.
    SceneManager::load("HomeScene");
    g.env.app.step(2);
    EXPECT_TRUE(g.games->currentPopups.empty());
    EXPECT_TRUE(g.games->currentPanels.empty());
    // With the screen gone, Canvas falls back to the manager's own node instead of keeping a
    // pointer to the destroyed canvas.
    EXPECT_EQ(g.games->Canvas, &g.games->node());
    // The service lives on and opens the next one over the new screen.
    engine::Node& home = SceneManager::activeScene()->createRoot("Canvas");
    // The player still has 0 lives, so this start is refused as well and opens a popup without
    // needing a scripted reply.
    g.games->StartMultiPlayerGame("p2", GameType::FRIENDS, &home);
    g.env.app.step(1);
    ASSERT_EQ(g.games->currentPopups.size(), 1u);
    EXPECT_EQ(g.games->currentPopups[0]->parent(), &home);
}

// A duel is sent as "MULTIPLAYER" whatever GameType the caller passes, and the opponent id goes
// out unchanged. Success leads to StartChallengeScene, where a solo game leads to GameScene.
TEST_F(GameManagerTest, DuelIsCreatedAgainstTheChosenOpponent) {
    g.transport().reply("POST", "games/create", 200, sessionJson(9, {"p2", "p1"}, 55));
    g.games->StartMultiPlayerGame("RANDOM", GameType::RANDOM, startScreen);
    const auto body = g.lastBody();
    EXPECT_EQ(body["type"], "MULTIPLAYER");
    EXPECT_EQ(body["multiplayer_request"]["opponent_id"], "RANDOM");
    g.env.app.stepUntilIdle();
    EXPECT_EQ(g.games->GameSession.session_id, 9);
    EXPECT_EQ(g.players->Player->coins, 55);
    EXPECT_EQ(SceneManager::activeSceneName(), "StartChallengeScene");
}

// First creates a real session with id 3, so that the checks below can tell a kept session from an
// empty one whose id is 0.
TEST_F(GameManagerTest, FailedCreateChangesNothing) {
    g.transport().reply("POST", "games/create", 200, sessionJson(3, {"p1"}, 10));
    g.games->CreateSoloGame("music", startScreen);
    g.env.app.stepUntilIdle();
    // The first create opened GameScene. Leaving it makes the last check meaningful, because a
    // wrongly handled failure would open a game scene again.
    SceneManager::load("HomeScene");
    g.env.app.step(1);
    // This is the 10 from the first reply, no longer the 1000 that GameEnv starts with.
    const int coins = g.players->Player->coins;

    // The rows fail at different stages: the HTTP status, the connection, the type of a field in
    // valid JSON, and the JSON itself. A status of 200 alone is therefore not enough to count as
    // success.
    const struct {
        const char* what;
        engine::ScriptedTransport::Reply reply;
    } failures[] = {
        {"server error", {.status = 500, .body = R"({"error":"boom"})"}},
        {"refused", {.status = 403, .body = R"({"error":"not yours"})"}},
        {"network error", {.networkError = "Could not resolve host"}},
        {"not a session", {.status = 200, .body = R"({"session_id":"seven"})"}},
        {"not JSON", {.status = 200, .body = "<html>"}},
    };
    for (const auto& f : failures) {
        // Three creates follow, and each takes one reply. These replies are not sticky, so none is
        // left over for the next row.
        for (int i = 0; i < 3; ++i) g.transport().add("POST", "games/create", f.reply);
        int calls = 0;
        g.games->Create(orvanel::GameRequest{}, [&](const GameSession&) { ++calls; });
        // The first reply left the player with 2 lives, so this start and the duel below pass the
        // lives check and really reach the server.
        g.games->CreateSoloGame("music", startScreen);
        g.games->StartMultiPlayerGame("p2", GameType::FRIENDS, startScreen);
        g.env.app.stepUntilIdle();
        EXPECT_EQ(calls, 0) << f.what;
        EXPECT_EQ(g.games->GameSession.session_id, 3) << f.what;
        EXPECT_EQ(g.players->Player->coins, coins) << f.what;
        EXPECT_EQ(SceneManager::activeSceneName(), "HomeScene") << f.what;
    }
}

// The player's own game is found by player id, not by position, and the opponent's is the first
// game that belongs to someone else. For {"p2", "p1"} that gives index 1 and index 0; for {"p2",
// "p3"} there is no own game and index 0 is the opponent's.
TEST_F(GameManagerTest, OwnAndOpponentGamesWhateverTheirOrder) {
    const struct {
        std::initializer_list<const char*> players;
        int own;       // index of the own game, -1: none
        int opponent;  // index of the opponent's game, -1: none
    } cases[] = {
        {{"p1"}, 0, -1},                                                    // solo
        {{"p1", "p2"}, 0, 1}, {{"p2", "p1"}, 1, 0}, {{"p2", "p3"}, -1, 0},  // not the player's session
        {{}, -1, -1},
    };
    for (const auto& c : cases) {
        auto session = orvanel::Wire::read<GameSession>(sessionJson(1, c.players));
        ASSERT_TRUE(session);
        // The session has to be stored first, because both getters search the manager's own
        // GameSession.
        g.games->GameSession = *session;
        const Game* own = g.games->GetPlayerGame();
        const Game* other = g.games->GetOpponentPlayerGame();
        const auto& games = g.games->GameSession.games;
        // Compares addresses, not contents: the getters return pointers into the stored session.
        // Do not keep such a pointer once the session is replaced.
        EXPECT_EQ(own, c.own < 0 ? nullptr : &games[c.own]);
        EXPECT_EQ(other, c.opponent < 0 ? nullptr : &games[c.opponent]);
    }
    // Nobody signed in: no game is theirs, and none is an opponent's either.
    g.players->Player.reset();
    EXPECT_EQ(g.games->GetPlayerGame(), nullptr);
    EXPECT_EQ(g.games->GetOpponentPlayerGame(), nullptr);
}

// The type string alone decides which events are logged and whether ProfilScene closes. The
// literal "PROFIL" logs nothing, so GameType::PROFIL holds a different text and callers have to
// use the constant.
TEST_F(GameManagerTest, AfterSuccesLogsByTypeAndClosesTheProfileOnlyForProfil) {
    engine::RecordingAnalytics::Installed analytics;
    const struct {
        std::string type;
        std::vector<std::string> events;
        bool closesProfile;
    } cases[] = {
        {GameType::FRIENDS, {"multiplayer_game", "friends_game_click"}, false},
        {GameType::PROFIL, {"multiplayer_game", "new_game_profil_click"}, true},
        {GameType::ENDGAME, {"multiplayer_game", "new_game_end_game_click"}, false},
        {GameType::RANDOM, {"multiplayer_game", "random_game_click"}, false},
        {"PROFIL", {}, false},
        {"", {}, false},
    };
    for (const auto& c : cases) {
        // Only the PROFIL row closes the scene, so it is loaded again just when it is missing.
        // Every row then starts with it open.
        if (!SceneManager::isLoaded("ProfilScene")) SceneManager::load("ProfilScene", engine::LoadMode::Additive);
        g.env.app.step(1);
        ASSERT_TRUE(SceneManager::isLoaded("ProfilScene"));
        // Drops the events of earlier rows, since the comparison below expects exactly the events
        // of one call, in order.
        analytics->clear();
        g.games->afterSucces(c.type);
        g.env.app.step(1);
        EXPECT_EQ(analytics->names(), c.events) << c.type;
        EXPECT_EQ(SceneManager::isLoaded("ProfilScene"), !c.closesProfile) << c.type;
    }
}

// The category picks the event: "christmas" has its own, and "history" logs the plain solo one.
// Comparing whole vectors also rules out any additional event.
TEST_F(GameManagerTest, CreatedSoloGamesLogTheirOwnEvent) {
    engine::RecordingAnalytics::Installed analytics;
    // The first element spells out its type so that the element type of the braced list can be
    // deduced; the second then converts to it.
    for (const auto& [category, event] :
         {std::pair<const char*, const char*>{"history", "solo_game"}, {"christmas", "christmas_game"}}) {
        analytics->clear();
        g.transport().reply("POST", "games/create", 200, sessionJson(7, {"p1"}));
        g.games->CreateSoloGame(category, startScreen);
        g.env.app.stepUntilIdle();
        EXPECT_EQ(analytics->names(), std::vector<std::string>{event}) << category;
    }
    // A failed create logs nothing.
    analytics->clear();
    g.transport().reply("POST", "games/create", 500, "{}");
    g.games->CreateSoloGame("history", startScreen);
    g.env.app.stepUntilIdle();
    EXPECT_TRUE(analytics->names().empty());
}

// The answer carries no session id of its own; the manager adds the id of the open session. The
// reply then replaces both the stored session and the signed-in player.
TEST_F(GameManagerTest, AnswerPostsIntoTheOpenSessionAndThePlayerFollowsTheServer) {
    // Only the id is set, as the request needs nothing else from the session.
    g.games->GameSession.session_id = 12;
    g.transport().reply("POST", "https://game.test/games/response", 200, sessionJson(12, {"p2", "p1"}, 4321));
    orvanel::GameResultRequest answer;
    answer.price_bonus = {100, 400};
    answer.correct = true;
    answer.duration = 4;
    answer.game_id = 101;
    answer.question_id = 77;
    answer.response = "Paris";
    int calls = 0;
    g.games->AnswerQuestion(answer, [&](const GameSession& s) {
        ++calls;
        // The callback receives the stored session itself and not a copy, so the replacement is
        // already done when the callback runs.
        EXPECT_EQ(&s, &g.games->GameSession);
    });
    const auto body = g.lastBody();
    EXPECT_EQ(body["session_id"], 12);
    EXPECT_EQ(body["game_id"], 101);
    EXPECT_EQ(body["question_id"], 77);
    EXPECT_EQ(body["response"], "Paris");
    EXPECT_EQ(body["price_bonus"], nlohmann::json::array({100, 400}));
    EXPECT_EQ(body["duration"], 4);
    EXPECT_EQ(body["correct"], true);
    g.env.app.stepUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(g.players->Player->coins, 4321);
    // GameEnv named the player "Ama". The new name shows that the whole player is taken from the
    // reply, and from p1's game although it comes second.
    EXPECT_EQ(g.players->Player->name, "Player p1");
}

// The steps build on each other: the fetch moves the open session from 5 to 8, and the chat, seen
// and delete calls then work on 8. Reordering them changes the expected URLs and ids.
TEST_F(GameManagerTest, SessionCallsReplaceOrKeepTheSessionAsTheirReplyDemands) {
    auto open = [&](int id) {
        g.games->GameSession = *orvanel::Wire::read<GameSession>(sessionJson(id, {"p1", "p2"}));
    };
    open(5);
    engine::LogCapture log;

    // Poke: the reply goes to the caller only.
    g.transport().reply("GET", "https://game.test/games/5/player/p2/poke", 200, sessionJson(6, {"p1", "p2"}));
    int pokes = 0;
    // The URL combines the id of the open session, 5, with the player of the given game, p2.
    g.games->Poke(g.games->GameSession.games[1], [&](const GameSession& s) {
        ++pokes;
        EXPECT_EQ(s.session_id, 6);
    });
    g.env.app.stepUntilIdle();
    EXPECT_EQ(pokes, 1);
    EXPECT_EQ(g.games->GameSession.session_id, 5);

    // Fetching a session replaces it and logs nothing.
    log.clear();
    g.transport().reply("GET", "https://game.test/games/8", 200, sessionJson(8, {"p1", "p3"}));
    int fetched = 0;
    g.games->GetGameSession(8, [&] { ++fetched; });
    g.env.app.stepUntilIdle();
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(g.games->GameSession.session_id, 8);
    EXPECT_TRUE(log.lines().empty()) << log.text();

    // A chat message goes to the open session.
    g.transport().reply("POST", "https://game.test//chat", 200, sessionJson(8, {"p1", "p3"}, 9));
    orvanel::MessageRequest message;
    message.text = "Bien joué";
    message.sender_id = "p1";
    message.receiver_id = "p3";
    g.games->CreateMessage(message, [](const GameSession&) {});
    // The message was filled without a session id, so the 8 comes from the session fetched before.
    EXPECT_EQ(g.lastBody()["game_session_id"], 8);
    EXPECT_EQ(g.lastBody()["text"], "Bien joué");
    g.env.app.stepUntilIdle();
    // The reply has the same id as the open session, so the id cannot show a replacement. The
    // coins do: 9 here and 11 after the next call.
    EXPECT_EQ(g.games->GameSession.games[0].player->coins, 9);

    // Marking a message seen.
    g.transport().reply("POST", "https://game.test/chat/gameSession/8/message/31/seen", 200,
                        sessionJson(8, {"p1", "p3"}, 11));
    g.games->UpdateSeen(31, [](const GameSession&) {});
    // The call has no data to send, yet its body is an empty JSON object.
    EXPECT_EQ(g.transport().last()->body, "{}");
    g.env.app.stepUntilIdle();
    EXPECT_EQ(g.games->GameSession.games[0].player->coins, 11);

    // Deleting calls back without reading the body.
    g.transport().reply("DELETE", "https://game.test/games/8", 200, "not json");
    int deleted = 0;
    g.games->DeleteGame(8, [&] { ++deleted; });
    EXPECT_EQ(g.transport().last()->method, engine::HttpMethod::Delete);
    EXPECT_EQ(g.transport().last()->body, "{}");
    g.env.app.stepUntilIdle();
    EXPECT_EQ(deleted, 1);
    // Deleting on the server leaves the stored session as it was, so callers must not read its
    // presence as proof that the game still exists.
    EXPECT_EQ(g.games->GameSession.session_id, 8);
}

// Six calls fail by status, by connection or by a body of the wrong shape. None may run its
// callback, as callers take a callback to mean success.
TEST_F(GameManagerTest, FailedSessionCallsNeverCallBack) {
    // Storing a session directly does not touch the signed-in player. The coins therefore stay at
    // GameEnv's 1000, although this session says 0.
    g.games->GameSession = *orvanel::Wire::read<GameSession>(sessionJson(5, {"p1", "p2"}));
    g.transport().add("GET", "games/5/question", {.status = 404});
    g.transport().add("GET", "https://game.test/games", {.status = 200, .body = R"({"not":"a list"})"});
    g.transport().add("GET", "games/9", {.networkError = "timeout"});
    g.transport().add("DELETE", "games/5", {.status = 500});
    g.transport().add("POST", "//chat", {.status = 400});
    g.transport().add("POST", "games/response", {.status = 200, .body = "[]"});
    int calls = 0;
    // Takes any arguments, so one counter fits callbacks that expect a question, a list, a session
    // or nothing.
    auto count = [&](auto&&...) { ++calls; };
    g.games->GetQuestion(count);
    g.games->GetGames(count);
    g.games->GetGameSession(9, count);
    g.games->DeleteGame(5, count);
    g.games->CreateMessage({}, count);
    g.games->AnswerQuestion({}, count);
    g.env.app.stepUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(g.games->GameSession.session_id, 5);
    EXPECT_EQ(g.players->Player->coins, 1000);
}

TEST_F(GameManagerTest, QuestionAndGameListReachTheCaller) {
    // GetQuestion takes no id and asks for the open session, so the id has to be set before the
    // call.
    g.games->GameSession.session_id = 44;
    g.transport().reply("GET", "https://game.test/games/44/question", 200,
                        R"({"question_id":3,"question":"Capitale du Ghana ?","correct_answer":"Accra",)"
                        R"("incorrect_answers":["Lomé","Dakar","Abuja"],"category":"geography"})");
    g.transport().reply("GET", "https://game.test/games", 200,
                        "[" + sessionJson(1, {"p1", "p2"}) + "," + sessionJson(2, {"p1", "p4"}) + "]");
    std::string question;
    std::vector<int> ids;
    g.games->GetQuestion([&](const orvanel::Question& q) { question = q.question.str(); });
    g.games->GetGames([&](const std::vector<GameSession>& list) {
        for (const auto& s : list) ids.push_back(s.session_id);
    });
    g.env.app.stepUntilIdle();
    EXPECT_EQ(question, "Capitale du Ghana ?");
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
    EXPECT_EQ(g.games->GameSession.session_id, 44);  // neither replaces the session
}

// Neither editing a returned list nor changing the static count may reach the next list: the price
// stays 100, not 900 and not 3 times 100.
TEST_F(GameManagerTest, BonusListsAreFreshAndPricedByTheirUnit) {
    auto a = GameManager::GetBonus();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].identifier, "fifty");
    EXPECT_EQ(a[0].price, 100);
    EXPECT_EQ(a[1].identifier, "right_answer");
    EXPECT_EQ(a[1].price, 400);
    a[0].price = 900;
    // This static outlives the test, and GameEnv's destructor sets it back to 1.
    GameManager::fiftyAnswerCount = 3;
    EXPECT_EQ(GameManager::GetBonus()[0].price, 100);
}

// The manager is reached through a static Instance, so a second one must not take over the pointer
// or disturb the first one's session.
TEST_F(GameManagerTest, ASecondInstanceDestroysItself) {
    engine::Scene& s = SceneManager::createScene("GameScene");
    engine::Node& other = s.createRoot("Services");
    GameManager& second = other.addComponent<GameManager>();
    // The duplicate is recognised as soon as the component is added, before any frame runs.
    EXPECT_TRUE(second.isDuplicate());
    EXPECT_EQ(GameManager::Instance, g.games);
    g.env.app.step(1);
    // Checked again after a frame, because the second instance going away must not clear the
    // pointer to the first.
    EXPECT_EQ(GameManager::Instance, g.games);
    EXPECT_EQ(g.games->GameSession.session_id, 0);
}

}  // namespace

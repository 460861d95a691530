/*
 * Builds the surroundings and the data that game tests share. GameEnv sets up the services over a
 * scripted transport, so a test can queue replies, call a service and read the recorded request.
 * sessionJson supplies reply bodies and question supplies a ready question, while TestGameScreen
 * stands in for a real game screen and counts what reaches it. Static values of the manager and
 * the resource caches outlive a single test, so they are reset both before and after.
 */
#pragma once

// The long-lived services a game test needs, on one node of a loading scene, with a signed-in
// player and the scenes the game opens registered as empty screens.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/foundation/Wire.h"
#include "client/game/GameManager.h"
#include "client/player/CategoryManager.h"
#include "client/player/CountryManager.h"
#include "client/player/DataProvider.h"
#include "client/player/PlayerManager.h"
#include "client/screens/game/GameBase.h"
#include "client/screens/game/QuestionUi.h"
#include "engine/core/Layout.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/ScriptedTransport.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace orvanel::testing {

// These values belong to the class and not to an instance, so a new GameManager does not restore
// them. Add any new static of GameManager that a test can change here.
inline void resetGameStatics() {
    GameManager::showAd = false;
    GameManager::retryCount = 1;
    GameManager::rightAnswerCount = 1;
    GameManager::fiftyAnswerCount = 1;
}

struct GameEnv {
    GameEnv() {
        // Roots left by an earlier user are removed first, so that only the fixtures directory is
        // searched.
        engine::Resources::resetRoots();
        engine::Resources::addRoot(QUIZ_GAME_FIXTURES_DIR, true);
        engine::Layout::clearCache();
        // The builders are empty: the manager can load these scenes by name, and tests only check
        // which one is active or loaded.
        for (const char* name : {"GameScene", "StartChallengeScene", "ProfilScene", "HomeScene"})
            engine::SceneManager::registerScene(name, [](engine::Scene&) {});
        engine::Scene& scene = engine::SceneManager::createScene("PlayerInfoScene");
        engine::Node& node = scene.createRoot("Services");
        // The pointers do not own anything; the components belong to the node.
        players = &node.addComponent<PlayerManager>();
        games = &node.addComponent<GameManager>();
        categories = &node.addComponent<CategoryManager>();
        data = &node.addComponent<DataProvider>();
        resetGameStatics();
        Player me;
        me.identifier = "p1";
        me.name = "Ama";
        me.coins = 1000;
        me.lives = 3;
        // The player is in place before the first step, so that frame already runs with someone
        // signed in.
        players->Player = me;
        env.app.step(1);
    }
    // The body runs before the env member is destroyed, so the engine environment still exists
    // during the resets.
    ~GameEnv() {
        resetGameStatics();
        engine::Resources::resetRoots();
        engine::Layout::clearCache();
    }

    ClientTestEnv env;
    PlayerManager* players = nullptr;
    GameManager* games = nullptr;
    CategoryManager* categories = nullptr;
    DataProvider* data = nullptr;

    engine::ScriptedTransport& transport() { return env.transport; }
    std::size_t sent(std::string_view url) const { return env.transport.requestsTo(url).size(); }
    // Call it only after a request with a JSON body was sent: it reads through the pointer from
    // last(), and parse throws on text that is not JSON.
    nlohmann::json lastBody() const { return nlohmann::json::parse(env.transport.last()->body); }
};

// A session whose games belong to the given player ids, in order, each with `coins`.
inline std::string sessionJson(int sessionId, std::initializer_list<const char*> playerIds, int coins = 0,
                               const char* state = "YOUR_TURN", int score = 0) {
    // Created as an array so that an empty player list is written as [] and not as null.
    nlohmann::json games = nlohmann::json::array();
    // Game ids count up from 100 in player order: {"p2", "p1"} gives p2 game 100 and p1 game 101.
    int id = 100;
    for (const char* p : playerIds)
        games.push_back(
            {{"identifier", id++},
             {"game_state", state},
             {"score", score},
             {"player", {{"identifier", p}, {"name", std::string("Player ") + p}, {"coins", coins}, {"lives", 2}}}});
    return nlohmann::json{{"session_id", sessionId}, {"games", games}}.dump();
}

// A game screen that only records what the view and the bonuses ask of it.
struct TestGameScreen : GameBase {
    struct Answered {
        int index;
        std::string answer;
        bool right;
    };
    std::vector<Answered> answered;
    int rightAnswerBonuses = 0;
    int fiftyBonuses = 0;

    void AfterClose() override {}
    // The answer is taken by value because the coroutine can outlive the caller's string. The
    // result is recorded before the wait for the next frame, and questionUI decides whether the
    // answer is right.
    engine::Routine OnPlayerAnswered(int i, std::string answer) override {
        StopCountdown();
        const bool right = questionUI->OnQuestionAnswered(i);
        answered.push_back({i, answer, right});
        co_await engine::nextFrame();
    }

protected:
    void OnRightAnswerBonusUsed() override { ++rightAnswerBonuses; }
    void OnFiftyBonusUsed() override { ++fiftyBonuses; }
};

inline Question question(std::string right, std::vector<std::string> wrong, std::string picture = {}) {
    Question q;
    q.question_id = 5;
    q.question = "Quelle est la capitale du Sénégal ?";
    q.category = "geography";
    q.correct_answer = right;
    for (auto& w : wrong) q.incorrect_answers.push_back(w);
    // An empty argument leaves the field at its default, so a question without a picture differs
    // from one that was given a path.
    if (!picture.empty()) q.picture = picture;
    return q;
}

}  // namespace orvanel::testing

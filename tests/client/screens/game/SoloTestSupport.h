/*
 * Drives a solo game from a test: it puts the session and ad network in place, opens the screen,
 * queues replies, taps answers by their text and reads back the dots and the posted bodies. A test
 * calls `open` first, because `game` is null until then and the view, tap and dot helpers go
 * through it. After that a round is `serveAnswer`, `serveQuestion`, a tap and `settle`, with the
 * replies queued before the tap that asks for them. The question and session builders share fixed
 * ids and texts with these helpers, so a change in one has to be followed in the other.
 */
#pragma once

// A solo game on the real "GameScene" layout against the scripted server: the services of
// GameEnv, an ad service over an ad network whose stock the test sets, and the scenes a solo game
// leads to registered as empty screens.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/economy/AdsServiceController.h"
#include "client/screens/game/GameScript.h"
#include "client/screens/game/SingleChoiceQuestionUI.h"
#include "client/ui/FlatButton.h"
#include "engine/core/Layout.h"
#include "engine/core/SceneManager.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"
#include "tests/client/game/GameTestSupport.h"

namespace orvanel::testing {

// An ad network whose stock the test sets; a shown video is closed and rewarded by the test.
class StockAdNetwork final : public engine::AdNetwork {
public:
    bool rewardStock = false;
    bool interstitialStock = false;
    std::vector<std::string> shown;
    // Shared ownership: a listener stays alive here until it is removed, even if its other owners
    // have let go.
    std::vector<std::shared_ptr<engine::AdListener>> listeners;
    std::string appKey;

    void addListener(std::shared_ptr<engine::AdListener> l) override { listeners.push_back(std::move(l)); }
    // Compares the pointers and not what they point to, and removes every entry that matches, so
    // adding the same listener twice needs one removal.
    void removeListener(const std::shared_ptr<engine::AdListener>& l) override { std::erase(listeners, l); }
    void validateIntegration() override {}
    void init(std::string_view key) override { appKey = key; }
    bool initialized() const override { return !appKey.empty(); }
    void onApplicationPause(bool) override {}
    bool isRewardedVideoAvailable() const override { return rewardStock; }
    void loadRewardedVideo() override {}
    // Only notes the placement and calls no listener, so the video counts as still running until
    // the test ends it with `finishVideo`.
    void showRewardedVideo(std::string_view placement) override { shown.emplace_back(placement); }
    void loadInterstitial() override {}
    bool isInterstitialReady() const override { return interstitialStock; }
    void showInterstitial(std::string_view placement) override { shown.emplace_back(placement); }
    void removeBanner() override {}

    // The video was watched to the end and closed.
    void finishVideo() {
        // All listeners get the reward before any of them hears of the closing. The loops walk the
        // list itself, so a callback must not add or remove listeners.
        for (auto& l : listeners) l->onRewardedVideoAdRewarded({"SECOND_CHANCE", "coins", 1});
        for (auto& l : listeners) l->onRewardedVideoAdClosed();
    }
};

// The three wrong answers are the same for every question, which is why a wrong tap needs no id
// while a right one does.
inline std::string questionJson(int id, const std::string& right, const std::string& category = "geography",
                                const std::string& picture = {}) {
    nlohmann::json q{{"question_id", id},
                     {"category", category},
                     {"question", "Question " + std::to_string(id) + "?"},
                     {"correct_answer", right},
                     {"incorrect_answers", {"Wrong A", "Wrong B", "Wrong C"}}};
    // The key is left out when there is no picture, instead of being sent empty.
    if (!picture.empty()) q["picture"] = picture;
    return q.dump();
}

// The solo session 7 whose only game (id 100) belongs to p1.
inline std::string soloSessionJson(int score, int coins = 1000, int gems = 0) {
    nlohmann::json game{{"identifier", 100},
                        {"game_state", "YOUR_TURN"},
                        {"score", score},
                        {"coins", coins / 100},
                        {"gems", gems},
                        {"player",
                         {{"identifier", "p1"},
                          {"name", "Éloïse Mensah"},
                          {"first_name", "Éloïse"},
                          {"last_name", "Mensah"},
                          {"coins", coins},
                          {"lives", 2}}}};
    return nlohmann::json{{"session_id", 7}, {"games", {game}}}.dump();
}

struct SoloGameEnv {
    GameEnv g;
    std::shared_ptr<StockAdNetwork> network = std::make_shared<StockAdNetwork>();
    // Members are initialised in the order they are declared, so the network exists before it is
    // installed, and it is installed before the constructor body adds the ad service. The former
    // instance is kept for the destructor.
    std::shared_ptr<engine::AdNetwork> previousNetwork = engine::AdNetwork::setInstance(network);
    AdsServiceController* ads = nullptr;
    GameScript* game = nullptr;

    SoloGameEnv() {
        // These two are static and outlast a test, so they are set back before the ad service is
        // added.
        AdsServiceController::number_of_refresh = 0;
        AdsServiceController::removeAddEnabled = 0;
        ads = &g.games->node().addComponent<AdsServiceController>();
        for (const char* name : {"EndgameSoloScene", "EndgameChristmasScene", "StartSoloScene"})
            engine::SceneManager::registerScene(name, [](engine::Scene&) {});
        engine::SceneManager::registerScene("GameScene", [](engine::Scene& scene) {
            // If the layout cannot be built, the scene is left without a root.
            if (auto root = engine::Layout::build("scenes/GameScene")) scene.addRoot(std::move(root));
        });
        // Starts at score 0 with session 7 and game 100, the ids that the request addresses and
        // the posted answers are checked against.
        g.games->GameSession = *Wire::read<orvanel::GameSession>(soloSessionJson(0));
        g.env.app.step(1);
    }
    // Puts the former network back, so that the next test does not meet this one's stock or
    // listeners.
    ~SoloGameEnv() { engine::AdNetwork::setInstance(previousNetwork); }

    // Opens the game screen; its first question (id 1, right answer "Right 1") is served.
    void open(const std::string& category = "geography") {
        // Queued before the load, because the screen asks for its first question as it starts.
        serveQuestion(1, category);
        g.env.app.loadScene("GameScene");
        g.env.app.step(1);
        // A plain pointer to a component of the scene; it is good only while the game screen is
        // loaded.
        game = g.env.app.find("GameScene").getComponent<GameScript>();
        settle();
    }
    void serveQuestion(int id, const std::string& category = "geography") {
        // The right answer is built from the id, so question 3 has "Right 3", the text that
        // `answerRight(3)` looks for.
        g.transport().reply("GET", "games/7/question", 200, questionJson(id, "Right " + std::to_string(id), category));
    }
    void serveAnswer(int score, int coins = 1000) {
        g.transport().reply("POST", "games/response", 200, soloSessionJson(score, coins));
    }
    // Replies delivered and the answers' entrance over.
    void settle() {
        g.env.app.stepUntilIdle();
        // This half second also runs on the game clock when a question is showing: after `open`
        // 99.5 of the 100 seconds are left.
        g.env.app.advance(0.5);
    }

    // Null when no question is shown or when the view is of another type.
    SingleChoiceQuestionUI* view() const { return dynamic_cast<SingleChoiceQuestionUI*>(game->questionUI); }
    // Finds the answer's position by its text and taps the button at the same position, so both
    // lists must keep the same order. A failed assertion leaves only this helper; the test itself
    // carries on.
    void tapAnswer(const std::string& text) {
        SingleChoiceQuestionUI* ui = view();
        ASSERT_NE(ui, nullptr);
        auto it = std::find(ui->answers.begin(), ui->answers.end(), text);
        ASSERT_NE(it, ui->answers.end()) << text;
        g.env.app.tap(ui->buttons[static_cast<std::size_t>(it - ui->answers.begin())]->node());
    }
    void answerRight(int id) { tapAnswer("Right " + std::to_string(id)); }
    void answerWrong() { tapAnswer("Wrong A"); }

    // The dots as "g" (green), "r" (red) or "." (not coloured yet).
    std::string dots() const {
        std::string out;
        for (std::size_t i = 0; i < game->dot_content->childCount(); ++i) {
            const auto* image = game->dot_content->child(i).getComponent<engine::Image>();
            const std::string& path = image->sprite().path;
            out += path == "shared/_green_dot" ? 'g' : path == "shared/_red_dot" ? 'r' : '.';
        }
        return out;
    }
    // Gives the bodies in the order they were sent. A body that is not valid JSON throws.
    std::vector<nlohmann::json> posted() const {
        std::vector<nlohmann::json> out;
        for (const auto* r : g.env.transport.requestsTo("games/response"))
            out.push_back(nlohmann::json::parse(r->body));
        return out;
    }
    // Matches the node's name, which tells the ordinary popup from the Christmas one.
    bool popupOpen(const std::string& name) const {
        return std::any_of(game->currentPopups.begin(), game->currentPopups.end(),
                           [&](engine::Node* p) { return p->name() == name; });
    }
};

}  // namespace orvanel::testing

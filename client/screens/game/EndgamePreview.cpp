/*
 * Builds a throwaway scene in which an end screen can be drawn without a played game. The path is
 * split at "?" into a layout and a variant, the layout is built, and a second root is made to
 * carry the player, game and data components. Sample games chosen by the variant go into a session
 * on that root, then both roots join the scene. Each early return comes before the first addRoot,
 * so a refusal leaves the scene untouched.
 */
#include "client/screens/game/EndgamePreview.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

#include "client/game/GameManager.h"
#include "client/player/DataProvider.h"
#include "client/player/PlayerManager.h"
#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace orvanel::EndgamePreview {

namespace {

Player player(const char* id, const char* first, const char* last) {
    Player p;
    p.identifier = id;
    p.first_name = first;
    p.last_name = last;
    p.name = std::string(first) + " " + last;
    p.coins = 1250;
    p.lives = 4;
    return p;
}

struct Sample {
    const char* en;
    const char* fr;
    const char* answer;
    int percent;
};

constexpr Sample kSamples[] = {
    {"What is the capital of Senegal?", "Quelle est la capitale du Sénégal ?", "Dakar", 72},
    {"Which planet is known as the red planet?", "Quelle planète surnomme-t-on la planète rouge ?", "Mars", 88},
    {"Who painted the Mona Lisa?", "Qui a peint La Joconde ?", "Léonard de Vinci", 64},
    {"How many players are on a football team?", "Combien de joueurs compte une équipe de football ?", "11", 91},
    {"Which ocean is the largest?", "Quel est le plus grand océan ?", "Pacifique", 57},
};

// Runs the five samples twice to get ten reviews, and marks the first `right` of them correct.
// With right = 7, n goes from 0 to 9 and reviews 0 to 6 are correct, 7 to 9 wrong, so the count
// agrees with the score given to game().
std::vector<QuestionReview> reviews(bool french, int right) {
    std::vector<QuestionReview> out;
    int n = 0;
    for (int round = 0; round < 2; ++round)
        for (const Sample& sample : kSamples) {
            QuestionReview r;
            r.question = french ? sample.fr : sample.en;
            r.response = sample.answer;
            r.percent = sample.percent;
            r.correct = n++ < right;
            out.push_back(std::move(r));
        }
    return out;
}

// Derives the winnings from the score: 7 gives 70 coins and no gems, 10 gives 100 coins and 2
// gems.
Game game(int id, Player p, int score, bool french) {
    Game g;
    g.identifier = id;
    g.game_state = "FINISH";
    g.score = score;
    g.coins = score * 10;
    g.gems = score == 10 ? 2 : 0;
    g.player = std::move(p);
    g.question_result_responses = reviews(french, score);
    return g;
}

int number(std::string_view text, int fallback) {
    int n = fallback;
    // from_chars leaves n alone when it finds no number or one too large for an int, so the
    // fallback survives; "12" becomes 10 and "-3" becomes 0 in the clamp.
    std::from_chars(text.data(), text.data() + text.size(), n);
    return std::clamp(n, 0, 10);
}

}  // namespace

bool show(std::string_view layoutPath, engine::Scene& scene, bool french) {
    const auto mark = layoutPath.find('?');
    // With no "?" mark is npos, and substr then yields the whole path.
    const std::string base(layoutPath.substr(0, mark));
    const std::string_view variant = mark == std::string_view::npos ? std::string_view() : layoutPath.substr(mark + 1);
    const bool duel = base == "scenes/EndgameScene";
    if (!duel && base != "scenes/EndgameSoloScene" && base != "scenes/EndgameChristmasScene" &&
        base != "scenes/GameResultScene")
        return false;
    auto layout = engine::Layout::build(base);
    if (!layout) return false;

    // A layout holding only a name is enough here: its node exists to carry the three components.
    auto host = engine::Layout::fromText("render/EndgamePreview", R"({"name": "EndgamePreview"})");
    if (!host) return false;
    auto services = host->build();
    auto& players = services->addComponent<PlayerManager>();
    auto& games = services->addComponent<GameManager>();
    auto& data = services->addComponent<DataProvider>();
    Player me = player("p1", "Ama", "Mensah");
    players.Player = me;
    Category daily;
    daily.id = "geography";
    daily.name = french ? "Géographie" : "Geography";
    data.DailyCategory = daily;

    GameSession session;
    session.session_id = 1;
    if (duel) {
        // The default pair is the win, so "won", an absent variant and an unknown one all give 10
        // to 7. "ended" keeps both scores below 10 because the duel screen announces a winner only
        // once somebody has reached 10.
        int mine = 10, theirs = 7;
        if (variant == "lost") mine = 7, theirs = 10;
        else if (variant == "ended") mine = 6, theirs = 4;
        else if (variant == "tie") mine = 10, theirs = 10;
        session.games = {game(1, me, mine, french), game(2, player("p2", "Kofi", "Boateng"), theirs, french)};
    } else {
        // starts_with guarantees the six characters that substr(6) skips; "score=" with nothing
        // after it falls back to 7.
        const int score = variant.starts_with("score=") ? number(variant.substr(6), 7) : 7;
        session.games = {game(1, me, score, french)};
    }
    // The end screens read the open session when they start, so it is filled in before either root
    // enters the scene, and the services root goes in ahead of the screen.
    games.GameSession = std::move(session);
    scene.addRoot(std::move(services));
    scene.addRoot(std::move(layout));
    return true;
}

}  // namespace orvanel::EndgamePreview

/*
 * Finds duels whose bot turn is due and plays them through the same question and answer calls of
 * Games, with the bot's id as the player. Each answer is right or wrong by a roll against an
 * accuracy taken from the bot's level. Idle duels are expired after the due turns, in the same
 * pass.
 */
#include "server/core/Bots.h"

#include "server/core/ApiError.h"
#include "server/core/Clock.h"
#include "server/core/Games.h"
#include "server/core/Players.h"
#include "server/core/Progression.h"
#include "server/core/Tokens.h"
#include "server/store/Store.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdio>

namespace quizserver {

Bots::Bots(Store& store, const Clock& clock, Games& games, Players& players, int delaySeconds,
           std::function<double()> roll)
    : store_(store), clock_(clock), games_(games), players_(players), delay_(delaySeconds), roll_(std::move(roll)) {}

// Level 1 gives 0.40, level 5 gives 0.60, and from level 11 on the cap of 0.88 holds.
double Bots::accuracy(int level) { return std::clamp(0.35 + 0.05 * level, 0.4, 0.88); }

int Bots::runDue() {
    int played = 0;
    for (Id sessionId : store_.duelsAwaitingBots(clock_.now() - delay_)) {
        try {
            playTurn(sessionId);
            ++played;
        } catch (const std::exception& e) {
            // A failing session is logged and not counted, and the remaining ones still get their
            // turn.
            std::fprintf(stderr, "bots: session %lld: %s\n", static_cast<long long>(sessionId), e.what());
        }
    }
    games_.expireIdleDuels();
    return played;
}

void Bots::playTurn(Id sessionId) {
    // Games are read again each round, since an answer can end the turn. The bound stops the loop
    // even if the state never changes.
    for (int guard = 0; guard < 2 * rules::kDuelTarget; ++guard) {
        const auto games = store_.gamesOfSession(sessionId);
        auto bot = std::find_if(games.begin(), games.end(), [&](const GameRow& g) {
            auto p = store_.findPlayer(g.playerId);
            return p && p->isBot() && g.state == "YOUR_TURN";
        });
        if (bot == games.end()) return;
        const PlayerRow me = players_.load(bot->playerId);
        store_.touchPlayer(me.id, clock_.now());
        const QuestionView q = games_.question(me.id, sessionId, "en");
        const bool right = roll_() < accuracy(progression::levelOf(me.exp).level);
        AnswerInput in;
        in.gameId = bot->id;
        in.sessionId = sessionId;
        in.questionId = q.number;
        in.response = right ? q.correct : q.incorrect[0];
        in.duration = randomInt(2, 9);
        games_.answer(me.id, in, "en");
    }
}

}  // namespace quizserver

/*
 * Opens up to three duels between a guest and different bots. The first two go through the
 * ordinary game rules, so their sessions and games are made as for any duel; the third is written
 * straight into the store as already over. A shuffled list of bots decides who takes which part,
 * and each further duel needs one more bot.
 */
#include "server/core/WelcomeDuels.h"

#include "server/core/Clock.h"
#include "server/core/Games.h"
#include "server/core/Tokens.h"
#include "server/store/Store.h"

#include <algorithm>
#include <random>

namespace quizserver {

WelcomeDuels::WelcomeDuels(Store& store, const Clock& clock, Games& games)
    : store_(store), clock_(clock), games_(games) {}

int WelcomeDuels::open(Id guest) {
    std::vector<Id> bots;
    // Bots in a block with the guest, whichever side made it, are left out before the count, so
    // they also lower the number of duels.
    for (Id b : store_.botIds())
        if (!store_.blockedEitherWay(guest, b)) bots.push_back(b);
    if (bots.empty()) return 0;
    std::shuffle(bots.begin(), bots.end(), std::mt19937(static_cast<unsigned>(randomInt(0, 1 << 30))));
    const std::string guestId = playerIdentifier(guest);
    int opened = 0;
    // Your turn: the bot opened the duel and its turn ended on a wrong answer.
    const SessionView first = games_.createDuel(bots[0], guestId, "en");
    // The session holds a game for each player; only the bot's own game id may be used for its
    // answers.
    for (const GameView& g : first.games)
        if (g.game.playerId == bots[0]) playBotTurn(bots[0], g.game.id, first.session.id);
    ++opened;
    // Waiting for the opponent: the bot opened it and has not played yet; the bots' timer plays
    // its turn after the usual delay.
    if (bots.size() > 1) {
        games_.createDuel(bots[1], guestId, "en");
        ++opened;
    }
    // Finished: an earlier duel the bot won.
    if (bots.size() > 2) {
        addFinished(bots[2], guest);
        ++opened;
    }
    return opened;
}

// Plays through the same question and answer calls as a person, fetching a new question before
// each answer. The loop runs rights + 1 times: with rights = 3, passes 0 to 2 answer correctly and
// pass 3 gives a wrong answer, which ends the turn.
void WelcomeDuels::playBotTurn(Id bot, Id gameId, Id sessionId) {
    const int rights = randomInt(1, 5);
    for (int i = 0; i <= rights; ++i) {
        const QuestionView q = games_.question(bot, sessionId, "en");
        AnswerInput in;
        in.gameId = gameId;
        in.sessionId = sessionId;
        in.questionId = q.number;
        in.response = i < rights ? q.correct : q.incorrect.at(0);
        in.duration = randomInt(2, 9);
        games_.answer(bot, in, "en");
    }
}

void WelcomeDuels::addFinished(Id bot, Id guest) {
    const Time now = clock_.now();
    // The rows are built inside the transaction, so the session, both games and both players'
    // totals are written together, and a repeated run starts from fresh rows.
    store_.transaction([&] {
        SessionRow s;
        s.type = "MULTIPLAYER";
        s.created = now;
        s.lastMove = now;
        s.finished = true;
        s.winner = bot;
        const Id sid = store_.insertSession(s);
        for (Id player : {bot, guest}) {
            auto p = store_.findPlayer(player);
            if (!p) continue;
            GameRow g;
            g.sessionId = sid;
            g.playerId = player;
            g.state = "FINISH";
            // The guest's score stays at least one below the target, so it agrees with the bot
            // being the winner.
            g.score = player == bot ? rules::kDuelTarget : randomInt(2, rules::kDuelTarget - 1);
            // One more answer than points: each side is shown with a single wrong answer.
            g.answered = g.score + 1;
            g.created = now;
            store_.insertGame(g);
            p->games += 1;
            (player == bot ? p->win : p->loses) += 1;
            store_.updatePlayer(*p);
        }
    });
}

}  // namespace quizserver

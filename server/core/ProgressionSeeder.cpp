/*
 * Gives the bots a past in the store: answers behind their finished duels, solo games with
 * answers, and follows among them. All of that is written in one transaction, with random
 * categories drawn from those the bank has questions for. League placing and the badge refresh
 * come after it, since they build on the stored rows. The returned report counts what was added,
 * except that its leagues figure covers every non-empty league.
 */
#include "server/core/ProgressionSeeder.h"

#include "server/core/Catalog.h"
#include "server/core/Clock.h"
#include "server/core/Services.h"
#include "server/core/Tokens.h"
#include "server/store/Store.h"

#include <algorithm>
#include <set>

namespace quizserver {

namespace {

// Both ends of the randomInt() range can be drawn, hence size - 1; an empty pool gives nullptr,
// which the caller skips.
const BankQuestion* anyQuestion(const QuestionBank& bank, const std::string& category) {
    const auto& pool = bank.inCategory(category);
    if (pool.empty()) return nullptr;
    return pool[static_cast<size_t>(randomInt(0, static_cast<int>(pool.size()) - 1))];
}

// Answers for a finished game that has none: `score` right ones among `answered`, the
// wrong ones spread out (each ends a duel turn), dated up to `last`.
int addAnswers(Store& store, const QuestionBank& bank, const GameRow& g, const std::vector<std::string>& categories,
               Time last) {
    const int total = std::max(g.answered, g.score);
    std::vector<char> right(static_cast<size_t>(total), 0);
    for (int i = 0; i < g.score; ++i) right[static_cast<size_t>(i)] = 1;
    // Fisher-Yates shuffle of the flags: exactly score of them stay set, only their places change.
    for (size_t i = right.size(); i > 1; --i)
        std::swap(right[i - 1], right[static_cast<size_t>(randomInt(0, static_cast<int>(i) - 1))]);
    int added = 0;
    for (int i = 0; i < total; ++i) {
        const auto& category = categories[static_cast<size_t>(randomInt(0, static_cast<int>(categories.size()) - 1))];
        const BankQuestion* q = anyQuestion(bank, category);
        if (!q) continue;
        const bool ok = right[static_cast<size_t>(i)] != 0;
        const auto& text = q->text("en");
        // Answers lie 20 seconds apart: with 10 of them, the first is dated 200 seconds before
        // last and the final one 20 seconds before.
        store.insertAnswer({0, g.id, q->number, ok, randomInt(2, 12), ok ? text.correct : text.wrong[0], "en",
                            last - (total - i) * 20});
        store.recordStat(q->number, ok);
        ++added;
    }
    return added;
}

}  // namespace

ProgressionSeedReport seedProgression(Services& s) {
    ProgressionSeedReport report;
    Store& store = s.store;
    const Time now = s.clock.now();
    const std::vector<Id> bots = store.botIds();
    if (bots.empty()) return report;
    std::vector<std::string> categories;
    for (const auto& c : Catalog::rotatingCategoryIds())
        if (!s.bank.inCategory(c).empty()) categories.push_back(c);
    const std::string daily = Catalog::dailyId(now);

    const auto before = report;
    store.transaction([&] {
        report = before;  // a run again after a conflict counts afresh
        // Leaves only the lambda, so leagues and badges are still handled; past this point the
        // random picks can rely on a non-empty list.
        if (categories.empty()) return;
        // Answers behind the past duels.
        std::set<Id> sessions;
        // Two bots may share a duel; the set makes sure its games are visited once.
        for (Id b : bots)
            for (Id sid : store.duelsOf(b)) sessions.insert(sid);
        for (Id sid : sessions) {
            const auto session = store.findSession(sid);
            // Games that already have answers are passed over, so a second run does not double
            // them.
            for (const auto& g : store.gamesOfSession(sid))
                if (session && session->finished && store.answersOfGame(g.id).empty())
                    report.answers += addAnswers(store, s.bank, g, categories, session->lastMove);
        }
        // A few solo games each; every other bot played the category of the day today.
        const bool dailyHasQuestions = !s.bank.inCategory(daily).empty();
        for (size_t i = 0; i < bots.size(); ++i) {
            const PlayerRow bot = *store.findPlayer(bots[i]);
            const int games = randomInt(1, 3);
            for (int k = 0; k < games; ++k) {
                const bool today = k == 0 && i % 2 == 0 && dailyHasQuestions;
                SessionRow sr;
                sr.type = "SOLO";
                sr.category =
                    today ? daily
                          : categories[static_cast<size_t>(randomInt(0, static_cast<int>(categories.size()) - 1))];
                sr.lastMove = today ? now : now - randomInt(2 * 86400, 20 * 86400);
                sr.created = sr.lastMove - 300;
                sr.finished = true;
                GameRow g;
                g.sessionId = store.insertSession(sr);
                g.playerId = bot.id;
                g.state = "FINISH";
                // A botLevel of 4 gives 10 * 0.55 = 5.5, cut to 5, and the random part makes it 3
                // to 7. The next line adds up to three wrong answers: a score of 5 means 8
                // answered, a score of 9 is held at 10.
                g.score = std::clamp(static_cast<int>(10 * (0.35 + 0.05 * bot.botLevel)) + randomInt(-2, 2), 0, 10);
                g.answered = g.score == 10 ? 10 : std::min(10, g.score + 3);
                g.created = sr.created;
                g.id = store.insertGame(g);
                report.answers += addAnswers(store, s.bank, g, {sr.category}, sr.lastMove);
                ++report.soloGames;
            }
        }
        // Friends among bots.
        for (Id b : bots)
            for (int k = 0; k < 3 && bots.size() > 1; ++k) {
                const Id other = bots[static_cast<size_t>(randomInt(0, static_cast<int>(bots.size()) - 1))];
                // A draw of the bot itself is dropped without a new draw, so a bot may gain fewer
                // than three follows.
                if (other != b && store.addFollow(b, other, now - randomInt(86400, 60 * 86400))) ++report.follows;
            }
    });
    // Standings with the seeded points, counted from here on; then the badges.
    s.leagues.placeSeeded(bots);
    for (const auto& [league, size] : store.leagueSizes())
        if (size > 0) ++report.leagues;
    // Rows are read afresh, so the badges see what the steps above stored.
    for (Id b : bots)
        if (auto row = store.findPlayer(b)) s.badges.refresh(*row);
    return report;
}

}  // namespace quizserver

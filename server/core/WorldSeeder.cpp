/*
 * Reads a JSON list of bots, inserts a player for each usable entry and then invents finished
 * duels among them. The file is read and checked before the store is touched, so a bad file comes
 * back as a problem with nothing written. Everything after that happens in one transaction, where
 * the ids collected from the inserts are the pool from which duel pairs are drawn.
 */
#include "server/core/WorldSeeder.h"

#include "server/core/Catalog.h"
#include "server/core/Clock.h"
#include "server/core/Progression.h"
#include "server/core/Tokens.h"
#include "server/store/Store.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <vector>

namespace quizserver {

SeedReport seedWorld(Store& store, const Clock& clock, const Catalog& catalog, const std::string& botsFile) {
    SeedReport report;
    nlohmann::json list;
    // A file that cannot be opened also ends here, since parsing an empty stream throws.
    try {
        std::ifstream in(botsFile);
        list = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        report.problem = botsFile + ": " + e.what();
        return report;
    }
    if (!list.is_array()) {
        report.problem = botsFile + ": not a JSON array";
        return report;
    }
    const Time now = clock.now();
    // Kept outside the transaction so that each run of the lambda can reset the counters;
    // otherwise a repeated run would add its duels to those of the run before.
    const auto before = report;
    store.transaction([&] {
        report = before;  // a run again after a conflict counts afresh
        std::vector<Id> ids;
        for (const auto& b : list) {
            if (!b.is_object()) continue;
            PlayerRow p;
            p.type = "bot";
            p.firstName = b.value("first_name", "");
            p.lastName = b.value("last_name", "");
            // Entries without a first name are skipped and are not counted as bots.
            if (p.firstName.empty()) continue;
            p.name = p.lastName.empty() ? p.firstName : p.firstName + " " + p.lastName;
            p.country = b.value("country", "global");
            // Raised to at least 1, because the level also sets the upper bounds of the random
            // draws below, which must not be negative.
            const int level = std::max(1, b.value("level", 1));
            p.botLevel = level;
            // Starts at the level's own threshold and adds a random part: a bot of level 3 gets 0
            // to 150 on top.
            p.exp = progression::levelStart(level) + randomInt(0, level * 50);
            p.coins = randomInt(200, 5000);
            p.gems = randomInt(0, 50);
            p.lives = progression::kMaxLives;
            p.created = now - randomInt(20, 400) * 86400;
            p.lastActive = now - randomInt(60, 72 * 3600);
            p.livesAnchor = now;
            p.leagueExp = randomInt(0, level * 30);
            // Avatars are dealt in turn by the number of bots inserted so far, so skipped entries
            // use none up. With 4 avatars the fifth bot gets the first one again.
            if (!catalog.avatars().empty()) p.avatar = catalog.avatars()[ids.size() % catalog.avatars().size()].file;
            ids.push_back(store.insertPlayer(p));
        }
        report.bots = static_cast<int>(ids.size());
        // With a single bot the search below for a different opponent would never end; the bots
        // already inserted are still reported.
        if (ids.size() < 2) return;
        // A past: finished duels between bots, the higher level winning more often.
        for (size_t i = 0; i < ids.size() * 3; ++i) {
            const Id a = ids[static_cast<size_t>(randomInt(0, static_cast<int>(ids.size()) - 1))];
            Id b = a;
            while (b == a) b = ids[static_cast<size_t>(randomInt(0, static_cast<int>(ids.size()) - 1))];
            // Read again for each duel, because the rows are written back whole and must carry the
            // totals from earlier duels.
            auto pa = *store.findPlayer(a);
            auto pb = *store.findPlayer(b);
            // Each level of difference shifts the odds by two points: level 10 against level 5
            // gives 0.6. The value is not clamped; a lead of 30 levels gives 1.1, which wins every
            // time.
            const double chanceA = 0.5 + 0.02 * (pa.botLevel - pb.botLevel);
            const bool aWins = randomUnit() < chanceA;
            const Time when = now - randomInt(3600, 30 * 86400);
            SessionRow s;
            s.type = "MULTIPLAYER";
            s.created = when - 3600;
            s.lastMove = when;
            s.finished = true;
            s.winner = aWins ? a : b;
            const Id sid = store.insertSession(s);
            for (auto* p : {&pa, &pb}) {
                GameRow g;
                g.sessionId = sid;
                g.playerId = p->id;
                g.state = "FINISH";
                // True for a when a won and for b when a lost, so exactly one of the two rows
                // counts as the winner.
                const bool won = (p->id == a) == aWins;
                g.score = won ? 10 : randomInt(0, 9);
                // At least one answer more than the score, so each side has some wrong answers.
                g.answered = g.score + randomInt(1, 5);
                g.created = s.created;
                store.insertGame(g);
                p->games += 1;
                (won ? p->win : p->loses) += 1;
                store.updatePlayer(*p);
            }
            ++report.duels;
        }
    });
    return report;
}

}  // namespace quizserver

/*
 * Runs solo games and duels against the store, from creation to the finished session. A session
 * row carries the type, category, last move and winner, and one game row per participant carries
 * the turn, the pending question and the totals. question() has to come before answer(): it writes
 * the question it asks into the game row, and answer() takes only that one, judges it and moves
 * the turn. A transaction body may run again after a conflict, so push notes are gathered inside
 * it and sent once it has returned.
 */
#include "server/core/Games.h"

#include "server/core/ApiError.h"
#include "server/core/Catalog.h"
#include "server/core/Clock.h"
#include "server/core/Config.h"
#include "server/core/Dates.h"
#include "server/core/Players.h"
#include "server/core/Progression.h"
#include "server/core/QuestionBank.h"
#include "server/core/Text.h"
#include "server/core/Tokens.h"
#include "server/store/Store.h"

#include <algorithm>
#include <charconv>

namespace quizserver {

namespace {
// While a duel runs, one game has the turn and the other waits; both become FINISH when it ends.
constexpr const char* kYourTurn = "YOUR_TURN";
constexpr const char* kWaiting = "WAITING_OPPONENT";
constexpr const char* kFinish = "FINISH";

// The whole string has to be a positive decimal number: "12x", "-3", "0", an empty string and a
// number too large for Id all give nullopt.
std::optional<Id> parseId(const std::string& s) {
    Id v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v <= 0) return std::nullopt;
    return v;
}

constexpr int kPickDraws = 3;  // random draws before the list of seen questions is read

std::string displayName(const PlayerRow& p) { return p.firstName.empty() ? p.name : p.firstName; }

bool validPrice(int price, int uses) {
    // The k-th use of a bonus in a game costs k times its unit price.
    const int most = uses + 1;
    if (price <= 0) return false;
    // With one earlier use, most is 2, so 100, 200, 400 and 800 pass and 300 does not. A multiple
    // of 100 that is too high here may still be a right-answer price: 400 on the first use is four
    // times 100 but once 400.
    if (price % rules::kFiftyPrice == 0 && price / rules::kFiftyPrice <= most) return true;
    return price % rules::kRightAnswerPrice == 0 && price / rules::kRightAnswerPrice <= most;
}
}  // namespace

Games::Games(Store& store, const Clock& clock, const Config& config, Players& players, const QuestionBank& bank,
             PushHub& push)
    : store_(store), clock_(clock), config_(config), players_(players), bank_(bank), push_(push) {}

// Call this only after the transaction has returned: a body that runs again would otherwise send
// its pushes twice.
void Games::notify(const std::vector<PushNote>& notes) {
    for (const auto& n : notes) push_.send(n);
}

SessionView Games::createSolo(Id player, const std::string& category, const std::string& lang) {
    if (!Catalog::knownCategory(category)) throw ApiError::badRequest("unknown category");
    const bool christmas = category == "christmas";
    {
        const Time now = clock_.now();
        // nextUtcMidnight(now) - 86400 is the start of the current UTC day. At 00:40 the second
        // half also asks for the category of 23:40 the day before, so yesterday's game can still
        // start; from 01:00 on it cannot.
        const bool daily =
            category == Catalog::dailyId(now) || (now - (nextUtcMidnight(now) - 86400) < rules::kDailyCategoryGrace &&
                                                  category == Catalog::dailyId(now - rules::kDailyCategoryGrace));
        if (config_.soloInDailyCategory && !christmas && !daily)
            throw ApiError::badRequest("a solo game is played in the category of the day");
    }
    // Tested before anything is stored, so no session is created that could not ask its first
    // question.
    if (bank_.inCategory(category, lang).empty()) throw ApiError(503, "no questions in this category yet");
    Id sessionId = 0;
    store_.transaction([&] {
        PlayerRow me = players_.load(player);
        // The life is only checked here. answer() takes it, and only when the game ends short of
        // its ten questions.
        if (!christmas && me.lives <= 0) throw ApiError::forbidden("no lives left");
        const Time now = clock_.now();
        // Christmas games need no life: a day holds so many of them.
        if (christmas &&
            store_.soloGamesSince(player, "christmas", nextUtcMidnight(now) - 86400) >= config_.christmasGamesPerDay)
            throw ApiError(429, "no more Christmas games today");
        SessionRow s;
        s.type = "SOLO";
        s.category = category;
        s.created = s.lastMove = now;
        // The session goes in first because the game row needs its id.
        sessionId = store_.insertSession(s);
        GameRow g;
        g.sessionId = sessionId;
        g.playerId = player;
        g.state = kYourTurn;
        g.created = now;
        store_.insertGame(g);
    });
    return view(player, sessionId, lang);
}

// Prefers recently active humans and falls back to bots only when no human is left after blocks in
// either direction are sorted out. Throws 503 when there is no bot either, so a returned id is a
// real choice.
Id Games::pickOpponent(Id player) {
    const Time now = clock_.now();
    std::vector<Id> humans;
    for (Id h : store_.activeHumans(now - rules::kRecentlyActive, player, 50))
        if (!store_.blockedEitherWay(player, h)) humans.push_back(h);
    if (!humans.empty()) return humans[static_cast<size_t>(randomInt(0, static_cast<int>(humans.size()) - 1))];
    std::vector<Id> bots;
    for (Id b : store_.botIds())
        if (!store_.blockedEitherWay(player, b)) bots.push_back(b);
    if (bots.empty()) throw ApiError(503, "no opponent available");
    return bots[static_cast<size_t>(randomInt(0, static_cast<int>(bots.size()) - 1))];
}

SessionView Games::createDuel(Id player, const std::string& opponent, const std::string& lang) {
    Id sessionId = 0;
    store_.transaction([&] {
        PlayerRow me = players_.load(player);
        if (me.lives <= 0) throw ApiError::forbidden("no lives left");
        Id other = 0;
        if (opponent == "RANDOM") {
            other = pickOpponent(player);
        } else {
            // A malformed id and an unknown player get the same 404. The block is looked up last,
            // once the opponent is known to exist and to be someone else.
            auto id = parseId(opponent);
            if (!id || !store_.findPlayer(*id)) throw ApiError::notFound("no such player");
            other = *id;
            if (other == player) throw ApiError::badRequest("a duel needs another player");
            if (store_.blockedEitherWay(player, other)) throw ApiError::forbidden("one of you blocks the other");
        }
        const Time now = clock_.now();
        SessionRow s;
        s.type = "MULTIPLAYER";
        s.created = s.lastMove = now;
        sessionId = store_.insertSession(s);
        GameRow mine;
        mine.sessionId = sessionId;
        mine.playerId = player;
        mine.state = kYourTurn;  // whoever creates the duel plays first
        mine.created = now;
        store_.insertGame(mine);
        // The copy keeps the session id and creation time the same in both rows; only the player
        // and the state differ.
        GameRow theirs = mine;
        theirs.playerId = other;
        theirs.state = kWaiting;
        store_.insertGame(theirs);
    });
    return view(player, sessionId, lang);
}

// Throws 404 before 403, so an unknown session is told apart from a foreign one. The returned
// games include one of the player's own, which is why question() can use its search result without
// testing for the end. Callers that go on to write call this inside their own transaction.
std::pair<SessionRow, std::vector<GameRow>> Games::requireParticipant(Id player, Id sessionId) {
    auto [s, games, none] = store_.sessionWithGames(sessionId, std::nullopt);
    if (!s) throw ApiError::notFound("no such game session");
    const bool participant =
        std::any_of(games.begin(), games.end(), [&](const GameRow& g) { return g.playerId == player; });
    if (!participant) throw ApiError::forbidden("not a participant of this session");
    return {*s, std::move(games)};
}

const BankQuestion* Games::pickQuestion(Id player, const std::string& category, const std::string& lang) {
    const auto pool = bank_.inCategory(category, lang);
    if (pool.empty()) throw ApiError(503, "no questions in this category yet");
    // A few draws from the whole category first, each kept only if it was not seen yet (marking
    // it seen is the check): each draw that is kept is uniform over the unseen ones, and most
    // picks need neither the list of the player's seen questions nor a second statement.
    for (int draw = 0; draw < kPickDraws; ++draw) {
        const auto* q = pool[static_cast<size_t>(randomInt(0, static_cast<int>(pool.size()) - 1))];
        if (store_.markSeenIfNew(player, category, q->number)) return q;
    }
    // Reached when all the draws hit seen questions, which becomes likely late in a round: with 90
    // of 100 seen, three draws miss about 73 times in 100. Choosing from the list of unseen ones
    // then always succeeds.
    const auto seen = store_.seenIn(player, category);
    std::vector<const BankQuestion*> fresh;
    for (const auto* q : pool)
        if (!seen.count(q->number)) fresh.push_back(q);
    if (fresh.empty()) {  // every question seen: a new round of the category
        // The old marks have to go before the new pick is marked below, or the new round would
        // lose its first entry.
        store_.clearSeen(player, category);
        fresh = pool.list();
    }
    const auto* q = fresh[static_cast<size_t>(randomInt(0, static_cast<int>(fresh.size()) - 1))];
    store_.markSeen(player, category, q->number);
    return q;
}

// Asking again before answering returns the same pending question, so a reload neither draws
// another one nor restarts the time measured from pendingSince.
QuestionView Games::question(Id player, Id sessionId, const std::string& lang) {
    const BankQuestion* q = nullptr;
    std::string questionLang = lang;
    store_.transaction([&] {
        auto [s, games] = requireParticipant(player, sessionId);
        auto mine = std::find_if(games.begin(), games.end(), [&](const GameRow& g) { return g.playerId == player; });
        if (s.finished || mine->state != kYourTurn) throw ApiError::conflict("it is not your turn");
        if (mine->pendingQuestion) {
            q = bank_.byNumber(*mine->pendingQuestion);
            // The question is shown in the language it was first asked in, since answer() compares
            // the response with the text in pendingLang, whatever language this call names.
            questionLang = mine->pendingLang;
        }
        if (!q) {
            std::string category = s.category;
            if (s.type != "SOLO") {
                // A duel has no category of its own: each new question draws one at random from
                // the rotating categories that have questions in this language.
                std::vector<std::string> cats;
                for (const auto& c : Catalog::rotatingCategoryIds())
                    if (!bank_.inCategory(c, lang).empty()) cats.push_back(c);
                if (cats.empty()) throw ApiError(503, "no questions yet");
                category = cats[static_cast<size_t>(randomInt(0, static_cast<int>(cats.size()) - 1))];
            }
            q = pickQuestion(player, category, lang);
            // The copy lets updateGame compare and write only the pending columns set below.
            const GameRow before = *mine;
            mine->pendingQuestion = q->number;
            mine->pendingLang = lang;
            // answer() measures from this moment whether a reply came too fast to earn anything.
            mine->pendingSince = clock_.now();
            store_.updateGame(*mine, before);
        }
    });
    const QuestionText& t = q->text(questionLang);
    QuestionView v;
    v.number = q->number;
    v.category = q->category;
    v.question = t.question;
    v.correct = t.correct;
    v.incorrect = t.wrong;
    v.difficulty = q->difficulty;
    if (q->picture) v.pictureUrl = players_.staticUrl(*q->picture);
    return v;
}

// Closes both games, pays the winner and books the loss. It loads the player rows afresh, so a
// caller holding changed rows must write them first, or one write would undo the other. The
// session is changed only in memory: answer() and expireIdleDuels() store it afterwards.
void Games::finishDuel(SessionRow& s, std::vector<GameRow>& games, Id winner, std::vector<PushNote>& notes) {
    const Time now = clock_.now();
    s.finished = true;
    s.winner = winner;
    for (auto& g : games) {
        g.state = kFinish;
        g.pendingQuestion.reset();
        PlayerRow p = players_.load(g.playerId);
        p.games += 1;
        if (g.playerId == winner) {
            p.win += 1;
            p.coins += rules::kDuelWinCoins;
            p.exp += rules::kDuelWinExp;
            // The game row keeps its own total of what was earned in it. Ten right answers at 5
            // coins plus the 50 for winning show as 100, while bonus prices are taken from the
            // player's balance only.
            g.coins += rules::kDuelWinCoins;
            g.exp += rules::kDuelWinExp;
        } else {
            p.loses += 1;
            if (!p.isBot()) progression::takeLife(p, now);  // a lost duel costs a life
        }
        store_.updatePlayer(p);
        store_.updateGame(g);
    }
    // Each player gets one note, and it names the opponent.
    for (const auto& g : games)
        for (const auto& other : games)
            if (other.playerId != g.playerId)
                notes.push_back({g.playerId, "finished", s.id, displayName(players_.load(other.playerId))});
}

SessionView Games::answer(Id player, const AnswerInput& in, const std::string& lang) {
    std::vector<PushNote> notes;
    Id sessionId = 0;
    // Runs inside the transaction below and leaves sessionId set for build(). The checks come
    // before the first write, so a refused answer stores nothing.
    const auto record = [&] {
        notes.clear();  // a run again after a conflict starts afresh
        auto found = store_.findGame(in.gameId);
        if (!found) throw ApiError::notFound("no such game");
        if (found->playerId != player) throw ApiError::forbidden("not your game");
        // A session id of 0 means the client sent none, and the game id alone decides.
        if (in.sessionId != 0 && in.sessionId != found->sessionId)
            throw ApiError::badRequest("game_id and session_id do not match");
        sessionId = found->sessionId;
        // The session, its games and the player's row in one read.
        auto read = store_.sessionWithGames(sessionId, player);
        SessionRow s = *read.session;
        auto games = std::move(read.games);
        auto me = std::find_if(games.begin(), games.end(), [&](const GameRow& g) { return g.id == in.gameId; });
        if (s.finished || me->state != kYourTurn) throw ApiError::conflict("it is not your turn");
        // The pending question is cleared once answered, so the same answer sent twice is counted
        // once and the second gets a 409.
        if (!me->pendingQuestion || *me->pendingQuestion != in.questionId)
            throw ApiError::conflict("that question is not the one asked");
        const BankQuestion* q = bank_.byNumber(in.questionId);
        if (!q) throw ApiError::conflict("that question is no longer in the bank");

        // Rows as read, so that only the columns the answer changes are written.
        const auto& storedPlayer = read.player;
        if (!storedPlayer) throw ApiError::notFound("no such player");
        // Changes go to this copy. The stored row stays as read, so whatever settleLives alters
        // also counts as a change when updatePlayer compares the two.
        PlayerRow p = *storedPlayer;
        progression::settleLives(p, clock_.now());
        // A full copy, because me and other point into games and change it in place. before()
        // finds the old row by id, which never changes here.
        const std::vector<GameRow> gamesBefore = games;
        const auto before = [&](const GameRow& g) -> const GameRow& {
            return *std::find_if(gamesBefore.begin(), gamesBefore.end(), [&](const GameRow& b) { return b.id == g.id; });
        };
        if (in.priceBonus.size() > 2) throw ApiError::badRequest("at most two bonuses per question");
        int charge = 0;
        bool rightAnswerBonus = false;
        for (int price : in.priceBonus) {
            if (!validPrice(price, me->bonusUses)) throw ApiError::badRequest("price_bonus holds a price no bonus has");
            // Remembered because this bonus lifts the minimum answer time further down. The same
            // limit applies as in validPrice: 400 counts from the first use, 800 from the second.
            rightAnswerBonus = rightAnswerBonus || (price % rules::kRightAnswerPrice == 0 &&
                                                    price / rules::kRightAnswerPrice <= me->bonusUses + 1);
            charge += price;
        }
        // Paid from the balance before this answer; coins the answer is about to earn cannot cover
        // the bonus.
        if (charge > p.coins) throw ApiError(402, "not enough coins for these bonuses");
        p.coins -= charge;
        me->bonusUses += static_cast<int>(in.priceBonus.size());

        // A response of nothing but blanks also counts as time run out.
        const std::string response = text::trim(in.response);
        const bool timedOut = response.empty();
        // The match is exact, against the right answer in the language the question was asked in,
        // not the language of this call.
        const bool correct = !timedOut && response == q->text(me->pendingLang).correct;
        // The client's figure is forced into 0 to 100: -5 becomes 0 and 250 becomes 100, which
        // uses up a solo game's whole time at once.
        const int duration = std::clamp(in.duration, 0, rules::kSoloSeconds);
        const Time now = clock_.now();
        // Sooner than a person reads the question: the answer counts, but earns nothing. The
        // right-answer bonus answers at once by design.
        const bool tooFast =
            config_.minAnswerSeconds > 0 && now - me->pendingSince < config_.minAnswerSeconds && !rightAnswerBonus;
        // Used as a factor on the coins and experience below. A right answer that came too fast
        // still adds 1 to the score and to the statistics, but 0 coins.
        const int earned = correct && !tooFast ? 1 : 0;
        store_.insertAnswer({0, me->id, q->number, correct, duration, response, me->pendingLang, now});
        store_.recordStat(q->number, correct);
        // Lets the next question() call draw a new question.
        me->pendingQuestion.reset();
        me->answered += 1;
        // Restarts the 48 hours a duel may stay idle, and makes an earlier poke count as belonging
        // to a past turn.
        s.lastMove = now;

        if (s.type == "SOLO") {
            me->timeUsed += duration;
            if (correct) {
                me->score += 1;
                // Gains are booked twice: on the game for its result, and on the player for the
                // balance.
                me->coins += earned * rules::kCoinsPerRight;
                me->exp += earned * rules::kExpPerRight;
                p.coins += earned * rules::kCoinsPerRight;
                p.exp += earned * rules::kExpPerRight;
            } else {
                me->wrong += 1;
            }
            const bool outOfTime = timedOut || me->timeUsed >= rules::kSoloSeconds;
            // One unanswered question ends a solo game, as does the third wrong answer or 100
            // seconds in total. If any of these falls on the tenth question, the game still counts
            // as complete and costs no life.
            const bool ended = me->answered >= rules::kSoloQuestions || me->wrong >= rules::kSoloMaxWrong || outOfTime;
            if (ended) {
                me->state = kFinish;
                s.finished = true;
                // A game that stops short of ten answers is lost and costs a life (not at Christmas).
                if (me->answered < rules::kSoloQuestions && s.category != "christmas") progression::takeLife(p, now);
            }
            // Passing the row as read limits the write to the columns that changed.
            store_.updatePlayer(p, *storedPlayer);
            store_.updateGame(*me, before(*me));
            store_.updateSession(s);
            return;
        }

        // A duel has exactly two games, so the one that is not mine is the opponent's.
        auto other = std::find_if(games.begin(), games.end(), [&](const GameRow& g) { return g.id != in.gameId; });
        // A right answer keeps the turn: the state stays as it is, and the player goes on until a
        // wrong answer or the tenth point.
        if (correct) {
            me->score += 1;
            me->coins += earned * rules::kDuelCoinsPerRight;
            me->exp += earned * rules::kExpPerRight;
            p.coins += earned * rules::kDuelCoinsPerRight;
            p.exp += earned * rules::kExpPerRight;
        } else {
            // A timeout lands here as well. In a duel it only passes the turn and does not end the
            // game.
            me->wrong += 1;
            me->state = kWaiting;
            other->state = kYourTurn;
            notes.push_back({other->playerId, "played", s.id, displayName(p)});
        }
        // These writes must come before finishDuel, which loads both players from the store and
        // adds the win or the loss to what it finds.
        store_.updatePlayer(p, *storedPlayer);
        store_.updateGame(*me, before(*me));
        store_.updateGame(*other, before(*other));
        // Only a right answer can reach the target, so the winner is the player who has just
        // answered.
        if (me->score >= rules::kDuelTarget) finishDuel(s, games, player, notes);
        store_.updateSession(s);
    };
    // The answer and the session it shows (with the player's settled record) in one
    // transaction: one commit, and a page both write goes out once. Pushes go after it.
    SessionView v;
    store_.transaction([&] {
        // build() has to follow record(): it reads the rows just written and needs the sessionId
        // set there.
        record();
        v = build(player, sessionId, lang);
    });
    notify(notes);
    return v;
}

std::vector<SessionView> Games::list(Id player, const std::string& lang) {
    std::vector<SessionView> out;
    // Each duel is read in a transaction of its own, so the list is not one single snapshot.
    for (Id id : store_.duelsOf(player)) out.push_back(view(player, id, lang));
    return out;
}

SessionView Games::session(Id player, Id sessionId, const std::string& lang) {
    // build() checks only that the session exists; this call is what turns away players who are
    // not part of it.
    requireParticipant(player, sessionId);
    return view(player, sessionId, lang);
}

void Games::remove(Id player, Id sessionId) {
    store_.transaction([&] {
        auto [s, games] = requireParticipant(player, sessionId);
        for (auto& g : games)
            if (g.playerId == player) {
                // Only the caller's own game is flagged. The session and the opponent's game stay
                // as they are, so a running duel goes on.
                g.removed = true;
                store_.updateGame(g);
            }
    });
}

bool Games::pokeAllowed(const SessionRow& s, const GameRow& g, Time now) const {
    if (s.finished || s.type != "MULTIPLAYER" || g.state != kYourTurn) return false;
    // One reminder per turn at once, then one an hour. After a move at 12:00 and a poke at 12:10
    // the next is allowed at 13:10, or right away if another move has brought the turn back.
    return !g.lastPoke || *g.lastPoke < s.lastMove || now - *g.lastPoke >= rules::kPokeInterval;
}

SessionView Games::poke(Id player, Id sessionId, const std::string& pokedIdentifier, const std::string& lang) {
    std::vector<PushNote> notes;
    store_.transaction([&] {
        notes.clear();  // a run again after a conflict starts afresh
        auto [s, games] = requireParticipant(player, sessionId);
        // Searches only the other participants, so players cannot poke themselves.
        auto target = std::find_if(games.begin(), games.end(), [&](const GameRow& g) {
            return g.playerId != player && playerIdentifier(g.playerId) == pokedIdentifier;
        });
        if (target == games.end()) throw ApiError::badRequest("that player is not your opponent here");
        if (store_.blockedEitherWay(player, target->playerId)) throw ApiError::forbidden("one of you blocks the other");
        const Time now = clock_.now();
        if (!pokeAllowed(s, *target, now)) throw ApiError::conflict("your opponent cannot be reminded now");
        // lastMove is left alone: a reminder does not extend the life of the duel.
        target->lastPoke = now;
        store_.updateGame(*target);
        notes.push_back({target->playerId, "poked", s.id, displayName(players_.load(player))});
    });
    notify(notes);
    return view(player, sessionId, lang);
}

int Games::expireIdleDuels() {
    std::vector<PushNote> notes;
    int count = 0;
    // Read once outside the transaction, so a repeated run works with the same cutoff.
    const Time now = clock_.now();
    store_.transaction([&] {
        notes.clear();  // a run again after a conflict starts afresh
        count = 0;
        for (Id id : store_.duelsIdleSince(now - rules::kDuelLifetime)) {
            SessionRow s = *store_.findSession(id);
            auto games = store_.gamesOfSession(id);
            if (games.size() != 2) continue;
            // The player who let the duel run out loses it.
            const auto waiting =
                std::find_if(games.begin(), games.end(), [](const GameRow& g) { return g.state != kYourTurn; });
            // The player who was waiting wins. finishDuel treats the other as the loser, life
            // included, just as after a played duel.
            finishDuel(s, games, waiting == games.end() ? games[0].playerId : waiting->playerId, notes);
            store_.updateSession(s);
            ++count;
        }
    });
    notify(notes);
    return count;
}

SessionView Games::view(Id viewer, Id sessionId, const std::string& lang) {
    SessionView v;
    // One transaction for the many reads: one snapshot, the store's locks taken once.
    store_.transaction([&] { v = build(viewer, sessionId, lang); });
    return v;
}

// Expects to run inside a transaction, as view() and answer() arrange, so that its many reads
// agree with each other.
SessionView Games::build(Id viewer, Id sessionId, const std::string& lang) {
    SessionView v;
    // The session, its games and the viewer's row in one read.
    auto read = store_.sessionWithGames(sessionId, viewer);
    const auto& s = read.session;
    if (!s) throw ApiError::notFound("no such game session");
    v.session = *s;
    const Time now = clock_.now();
    const auto& games = read.games;
    for (const auto& g : games) {
        GameView gv;
        gv.game = g;
        // Nothing is written before the viewer's record is built: the row read above is current.
        gv.player = g.playerId == viewer && read.player ? players_.view(*read.player, true, lang)
                                                        : players_.view(g.playerId, g.playerId == viewer, lang);
        // poke() tests the same rule again when the reminder is really sent.
        gv.poke = pokeAllowed(*s, g, now);
        gv.target = s->type == "SOLO" ? rules::kSoloQuestions : rules::kDuelTarget;
        for (const auto& [a, st] : store_.reviewedAnswersOfGame(g.id)) {
            ReviewView r;
            r.correct = a.correct;
            r.duration = a.duration;
            r.response = a.response;
            // Whole percent, rounded down: 2 right out of 3 gives 66. A question without
            // statistics gives 0 instead of dividing by zero.
            r.percent = st.asked > 0 ? st.right * 100 / st.asked : 0;
            // When the bank no longer has the question, the review still shows the response and
            // the percentage, only without the question's text.
            if (const auto* q = bank_.byNumber(a.questionId)) {
                r.question = q->text(a.lang.empty() ? lang : a.lang).question;
                r.questionId = q->textId;
            }
            gv.reviews.push_back(std::move(r));
        }
        v.games.push_back(std::move(gv));
    }
    if (s->type == "MULTIPLAYER") {
        // The moment from which expireIdleDuels() may end the duel if nobody moves; it shifts with
        // each answer.
        if (!s->finished) v.deletedDate = s->lastMove + rules::kDuelLifetime;
        v.messages = store_.messagesOf(sessionId);
        // A block in either direction closes the chat for both, while older messages stay in the
        // view.
        v.chatAvailable = games.size() == 2 && !store_.blockedEitherWay(games[0].playerId, games[1].playerId);
    }
    return v;
}

}  // namespace quizserver

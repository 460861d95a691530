// Sessions, games, answers, questions seen and their stats, chat and event posts.
#include "server/store/SqlStore.h"
#include "server/store/Tables.h"

namespace quizserver {

Id SqlStore::insertSession(const SessionRow& row) {
    Conn c(*this);
    return sessionsTable().insert(*c, row);
}

void SqlStore::updateSession(const SessionRow& row) {
    Conn c(*this);
    sessionsTable().update(*c, row);
}

std::optional<SessionRow> SqlStore::findSession(Id id) {
    Conn c(*this);
    return sessionsTable().one(*c, "WHERE id=?", id);
}

Id SqlStore::insertGame(const GameRow& row) {
    Conn c(*this);
    return gamesTable().insert(*c, row);
}

void SqlStore::updateGame(const GameRow& row) {
    Conn c(*this);
    gamesTable().update(*c, row);
}

void SqlStore::updateGame(const GameRow& row, const GameRow& before) {
    Conn c(*this);
    gamesTable().update(*c, row, before);
}

std::optional<GameRow> SqlStore::findGame(Id id) {
    Conn c(*this);
    return gamesTable().one(*c, "WHERE id=?", id);
}

std::vector<GameRow> SqlStore::gamesOfSession(Id sessionId) {
    Conn c(*this);
    return gamesTable().rows(*c, "WHERE session_id=? ORDER BY id", sessionId);
}

// Gathers everything in one runReads call, which an engine may send as a single round trip. An id
// that matches nothing leaves its part of the result empty, so callers must test `session` and
// `player` before using them.
SessionWithGames SqlStore::sessionWithGames(Id sessionId, std::optional<Id> player) {
    // The statements of findSession, gamesOfSession and findPlayer, so that a later one of
    // those in the transaction may be answered from these.
    const std::string sessionSql = sessionsTable().select() + "WHERE id=?";
    const std::string gamesSql = gamesTable().select() + "WHERE session_id=? ORDER BY id";
    const std::string playerSql = playersTable().select() + "WHERE id=?";
    // SqlRead holds only views of its statement and arguments, so these arrays and the strings
    // above must outlive the runReads call.
    const SqlValue sessionArgs[] = {sessionId};
    // With no player the 0 is never sent, because the third read is added only when one was given.
    const SqlValue playerArgs[] = {player.value_or(0)};
    SessionWithGames out;
    std::vector<SqlRead> reads = {
        {sessionSql, sessionArgs,
         [&](const SqlRow& r) {
             if (!out.session) out.session = sessionsTable().read(r);
         }},
        {gamesSql, sessionArgs, [&](const SqlRow& r) { out.games.push_back(gamesTable().read(r)); }}};
    if (player)
        reads.push_back({playerSql, playerArgs, [&](const SqlRow& r) {
                             if (!out.player) out.player = playersTable().read(r);
                         }});
    Conn c(*this);
    c->runReads(reads);
    return out;
}

// The bound is the session's creation time, inclusive: a session created exactly at `since`
// counts. Unfinished games and games marked removed count too.
int SqlStore::soloGamesSince(Id playerId, const std::string& category, Time since) {
    Conn c(*this);
    return c->count(
        "SELECT COUNT(*) FROM games g JOIN sessions s ON s.id = g.session_id "
        "WHERE g.player_id=? AND s.type='SOLO' AND s.category=? AND s.created>=?",
        playerId, category, since);
}

// `removed` is tested on this player's own game, so a duel one side removed still shows for the
// other. The latest move comes first, and equal times fall back to the higher session id.
std::vector<Id> SqlStore::duelsOf(Id playerId) {
    Conn c(*this);
    return c->ids(
        "SELECT s.id FROM sessions s JOIN games g ON g.session_id=s.id WHERE g.player_id=? AND g.removed=0 "
        "AND s.type='MULTIPLAYER' ORDER BY s.last_move DESC, s.id DESC",
        playerId);
}

// Picks unfinished duels where a bot's game is at YOUR_TURN and the last move is at or before
// `before`, the longest waiting first.
std::vector<Id> SqlStore::duelsAwaitingBots(Time before) {
    Conn c(*this);
    return c->ids(
        "SELECT s.id FROM sessions s JOIN games g ON g.session_id=s.id JOIN players p ON p.id=g.player_id "
        "WHERE s.finished=0 AND s.type='MULTIPLAYER' AND g.state='YOUR_TURN' AND p.type='bot' "
        "AND s.last_move<=? ORDER BY s.last_move",
        before);
}

// Looks only at the session, so it does not matter whose turn it is or whether a bot plays.
std::vector<Id> SqlStore::duelsIdleSince(Time before) {
    Conn c(*this);
    return c->ids("SELECT id FROM sessions WHERE finished=0 AND type='MULTIPLAYER' AND last_move<=? ORDER BY id",
                  before);
}

Id SqlStore::insertAnswer(const AnswerRow& row) {
    Conn c(*this);
    return answersTable().insert(*c, row);
}

std::vector<AnswerRow> SqlStore::answersOfGame(Id gameId) {
    Conn c(*this);
    return answersTable().rows(*c, "WHERE game_id=? ORDER BY id", gameId);
}

// The left join keeps answers whose question has no stats row yet; COALESCE then gives them 0
// asked and 0 right.
std::vector<ReviewedAnswer> SqlStore::reviewedAnswersOfGame(Id gameId) {
    static const std::string sql = "SELECT " + answersTable().columns("a") +
                                   ", COALESCE(st.asked,0), COALESCE(st.right_answers,0) FROM answers a "
                                   "LEFT JOIN question_stats st ON st.question_id=a.question_id "
                                   "WHERE a.game_id=? ORDER BY a.id";
    // The two stats follow the answer's own columns. If the table had 8 columns, read() would use
    // 0 to 7 and the stats would sit at 8 and 9, so the select list must keep this order.
    const int statAt = answersTable().size();
    Conn c(*this);
    std::vector<ReviewedAnswer> out;
    c->each(
        sql,
        [&](const SqlRow& r) {
            out.push_back({answersTable().read(r), {r.int32(statAt), r.int32(statAt + 1)}});
        },
        gameId);
    return out;
}

// Gives a text id its number, creating it on first use. Most of the work is the first lookup; the
// insert runs only when that finds nothing.
Id SqlStore::questionNumber(const std::string& textId) {
    Conn c(*this);
    if (auto id = c->integer("SELECT id FROM question_numbers WHERE text_id=?", textId)) return *id;
    // Another process may number the same question meanwhile: the unique text id keeps one.
    c->exec("INSERT INTO question_numbers (text_id) VALUES (?) ON CONFLICT(text_id) DO NOTHING", textId);
    // Read again instead of trusting the insert, which does nothing when the text id is already
    // there. This returns the number that was kept, whoever inserted it.
    return c->integer("SELECT id FROM question_numbers WHERE text_id=?", textId).value_or(0);
}

// Marking the same question twice is harmless. The write may be held back until a later statement
// of the transaction, so a failure can surface there instead of here.
void SqlStore::markSeen(Id playerId, const std::string& category, Id questionId) {
    Conn c(*this);
    c->later("INSERT INTO seen_questions (player_id, category, question_id) VALUES (?,?,?) ON CONFLICT DO NOTHING",
            playerId, category, questionId);
}

// Same insert as markSeen, but run at once because its row count is the answer: 1 when the
// question was new to this player and category, 0 when the conflict clause skipped it.
bool SqlStore::markSeenIfNew(Id playerId, const std::string& category, Id questionId) {
    Conn c(*this);
    return c->exec(
               "INSERT INTO seen_questions (player_id, category, question_id) VALUES (?,?,?) ON CONFLICT DO NOTHING",
               playerId, category, questionId) > 0;
}

std::set<Id> SqlStore::seenIn(Id playerId, const std::string& category) {
    Conn c(*this);
    std::set<Id> out;
    c->each(
        "SELECT question_id FROM seen_questions WHERE player_id=? AND category=?",
        [&](const SqlRow& r) { out.insert(r.int64(0)); }, playerId, category);
    return out;
}

// Forgets one category only; afterwards markSeenIfNew reports its questions as new again.
void SqlStore::clearSeen(Id playerId, const std::string& category) {
    Conn c(*this);
    c->exec("DELETE FROM seen_questions WHERE player_id=? AND category=?", playerId, category);
}

// Counts inside the statement, so no earlier read is needed and the write can be deferred.
// `excluded` is the row that failed to insert: a first right answer stores asked 1, right 1, and a
// wrong one after it adds 1 and 0, giving asked 2, right 1.
void SqlStore::recordStat(Id questionId, bool right) {
    Conn c(*this);
    c->later(
        "INSERT INTO question_stats (question_id, asked, right_answers) VALUES (?,1,?) ON CONFLICT(question_id) "
        "DO UPDATE SET asked=question_stats.asked+1, "
        "right_answers=question_stats.right_answers+excluded.right_answers",
        questionId, right ? 1 : 0);
}

Id SqlStore::insertMessage(const MessageRow& row) {
    Conn c(*this);
    return messagesTable().insert(*c, row);
}

std::vector<MessageRow> SqlStore::messagesOf(Id sessionId) {
    Conn c(*this);
    return messagesTable().rows(*c, "WHERE session_id=? ORDER BY id", sessionId);
}

std::optional<MessageRow> SqlStore::findMessage(Id id) {
    Conn c(*this);
    return messagesTable().one(*c, "WHERE id=?", id);
}

// An id that matches no message changes nothing and is not reported, since the row count is
// dropped.
void SqlStore::markMessageSeen(Id id) {
    Conn c(*this);
    c->exec("UPDATE messages SET seen=1 WHERE id=?", id);
}

void SqlStore::insertEvent(Id playerId, const std::string& kind, Time when) {
    Conn c(*this);
    c->exec("INSERT INTO events (player_id, kind, created) VALUES (?,?,?)", playerId, kind, when);
}

// Counts over all time, whatever the `created` value of the events.
int SqlStore::countEvents(Id playerId, const std::string& kind) {
    Conn c(*this);
    return c->count("SELECT COUNT(*) FROM events WHERE player_id=? AND kind=?", playerId, kind);
}

}  // namespace quizserver

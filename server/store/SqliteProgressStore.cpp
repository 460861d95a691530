// The SQLite store's rows for follows, blocks, rankings, leagues, badges, rewards and proposals.
#include "server/store/Sqlite.h"
#include "server/store/SqliteStore.h"

#include <sqlite3.h>

#include <string>

namespace quizserver {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Runs an already bound statement to its end and collects column 0, so the query must select the
// id first. The order is the query's own, and no rows give an empty list.
std::vector<Id> idList(SqliteStatement& s) {
    std::vector<Id> out;
    while (s.step()) out.push_back(s.int64(0));
    return out;
}

// For queries whose first column is the number wanted. The statement is left on its row; its
// destructor resets it.
int count(SqliteStatement& s) { return s.step() ? s.int32(0) : 0; }

// readProposal reads these by position, from id at 0 to created at 12, so a column added or moved
// here must be changed there too.
constexpr const char* kProposalColumns =
    "id, creator_id, category, correct, wrong1, wrong2, wrong3, countries, name, language, picture, status, created";

// The statement must stand on a row selected with kProposalColumns.
ProposalRow readProposal(const SqliteStatement& s) {
    ProposalRow p;
    p.id = s.int64(0);
    p.creatorId = s.int64(1);
    p.category = s.text(2);
    p.correct = s.text(3);
    // Gives three entries whatever was saved: a proposal stored with one wrong answer comes back
    // with that one and two empty strings.
    p.wrong = {s.text(4), s.text(5), s.text(6)};
    p.countries = s.text(7);
    p.name = s.text(8);
    p.language = s.text(9);
    p.picture = s.text(10);
    p.status = s.text(11);
    p.created = s.int64(12);
    return p;
}

// Fills parameters 1 to 12 in the order of kProposalColumns without the id. The insert and the
// update both list their columns in that order; the update binds its id afterwards as 13.
void bindProposal(SqliteStatement& s, const ProposalRow& p) {
    int i = 1;
    auto put = [&](const auto& v) { s.bind(i++, v); };
    put(p.creatorId);
    put(p.category);
    put(p.correct);
    // The table has exactly three columns for these, so a shorter list is padded: with two wrong
    // answers the third parameter is an empty string. Entries past the third are not stored.
    for (size_t k = 0; k < 3; ++k) put(k < p.wrong.size() ? p.wrong[k] : std::string());
    put(p.countries);
    put(p.name);
    put(p.language);
    put(p.picture);
    put(p.status);
    put(p.created);
}

} // namespace

// Meant for comparing with an earlier result, not as a number of writes: the first part counts
// changed rows, the second moves when another connection commits. This connection's own commits do
// not move data_version, so they are not counted in both parts.
std::int64_t SqliteStore::writeCount() {
    Lock lock(mutex_);
    // Our own writes, plus commits of other connections to the same file; both only grow.
    auto s = db_->prepare("PRAGMA data_version");
    const std::int64_t others = s.step() ? s.int64(0) : 0;
    return sqlite3_total_changes64(db_->handle()) + others;
}

// Follows and blocks

bool SqliteStore::addFollow(Id player, Id friendId, Time when) {
    Lock lock(mutex_);
    auto s = db_->prepare("INSERT OR IGNORE INTO follows (player_id, friend_id, created) VALUES (?,?,?)");
    s.bind(1, player).bind(2, friendId).bind(3, when).run();
    // Must be read before the history insert, which would replace the count. An ignored duplicate
    // changes 0 rows, so following someone already followed returns false.
    const bool added = db_->changes() > 0;
    // The history outlives the follow. After follow, unfollow and follow again, the last call
    // returns true because follows gained a row, while the pair already in the history is skipped.
    auto h = db_->prepare("INSERT OR IGNORE INTO follow_history (player_id, friend_id, created) VALUES (?,?,?)");
    h.bind(1, player).bind(2, friendId).bind(3, when).run();
    return added;
}

// Leaves follow_history alone, so followedEver does not drop when a follow ends.
void SqliteStore::removeFollow(Id player, Id friendId) {
    Lock lock(mutex_);
    auto s = db_->prepare("DELETE FROM follows WHERE player_id=? AND friend_id=?");
    s.bind(1, player).bind(2, friendId).run();
}

int SqliteStore::followedEver(Id player) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT COUNT(*) FROM follow_history WHERE player_id=?");
    s.bind(1, player);
    return count(s);
}

void SqliteStore::addBlock(Id player, Id blocked, Time when) {
    Lock lock(mutex_);
    // Blocking someone again keeps the first row and its time, which blockedBy sorts by.
    auto s = db_->prepare("INSERT OR IGNORE INTO blocks (player_id, blocked_id, created) VALUES (?,?,?)");
    s.bind(1, player).bind(2, blocked).bind(3, when).run();
}

void SqliteStore::removeBlock(Id player, Id blocked) {
    Lock lock(mutex_);
    auto s = db_->prepare("DELETE FROM blocks WHERE player_id=? AND blocked_id=?");
    s.bind(1, player).bind(2, blocked).run();
}

std::vector<Id> SqliteStore::blockedBy(Id player) {
    Lock lock(mutex_);
    // rowid settles blocks made at the same time, so the order does not vary between calls.
    auto s = db_->prepare("SELECT blocked_id FROM blocks WHERE player_id=? ORDER BY created, rowid");
    s.bind(1, player);
    return idList(s);
}

std::vector<Id> SqliteStore::searchPlayers(const std::vector<std::string>& likePatterns, Id caller, int limit) {
    // Without a pattern the condition would become "AND ()", which is a syntax error.
    if (likePatterns.empty()) return {};
    std::string match;
    // Adds one placeholder per pattern, joined by OR, so a name matching any of them is found. The
    // patterns themselves are bound, not pasted into the SQL. A backslash inside a pattern makes a
    // following % or _ literal.
    for (size_t i = 0; i < likePatterns.size(); ++i)
        match += (i ? " OR " : "") + std::string("p.name LIKE ? ESCAPE '\\'");
    Lock lock(mutex_);
    // The block check runs one way: players who blocked the caller are left out, while players the
    // caller blocked can still appear.
    auto s = db_->prepare(
        "SELECT p.id FROM players p WHERE p.id<>? AND (" + match +
        ") AND NOT EXISTS (SELECT 1 FROM blocks b WHERE b.player_id=p.id AND b.blocked_id=?) "
        "ORDER BY p.name, p.id LIMIT ?");
    // Plain placeholders are numbered from left to right. With two patterns the caller is 1, the
    // patterns are 2 and 3, the caller again is 4 and the limit is 5.
    int i = 1;
    s.bind(i++, caller);
    for (const auto& p : likePatterns) s.bind(i++, p);
    s.bind(i++, caller);
    s.bind(i++, limit);
    return idList(s);
}

// Rankings and statistics

std::vector<Id> SqliteStore::topByExp(int limit) {
    Lock lock(mutex_);
    // The id breaks ties, so players with equal exp keep a fixed order. SQLite takes a negative
    // limit as no limit.
    auto s = db_->prepare("SELECT id FROM players ORDER BY exp DESC, id LIMIT ?");
    s.bind(1, limit);
    return idList(s);
}

// Gives one row per player and question: three right answers to one question come back as a single
// row with the count 3. An answer made exactly at since is included.
std::vector<PlayerQuestionCount> SqliteStore::rightAnswersSince(Time since) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT g.player_id, a.question_id, COUNT(*) FROM answers a JOIN games g ON g.id=a.game_id "
        "WHERE a.correct=1 AND a.created>=? GROUP BY g.player_id, a.question_id");
    s.bind(1, since);
    std::vector<PlayerQuestionCount> out;
    while (s.step()) out.push_back({s.int64(0), s.int64(1), s.int32(2)});
    return out;
}

// Reads the totals saved by putAnswerTally rather than the answers themselves, so the ranking is
// as fresh as each player's last saved tally.
std::vector<Id> SqliteStore::bestInCategory(const std::string& category, int limit) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT player_id FROM badge_category_tallies WHERE category=? AND right_answers>0 "
        "ORDER BY right_answers DESC, player_id LIMIT ?");
    s.bind(1, category).bind(2, limit);
    return idList(s);
}

// Gives question, answers given and answers right. Since correct holds 1 or 0, its sum is the
// number of right ones.
std::vector<QuestionTally> SqliteStore::answerTally(Id player) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT a.question_id, COUNT(*), COALESCE(SUM(a.correct),0) FROM answers a JOIN games g ON g.id=a.game_id "
        "WHERE g.player_id=? GROUP BY a.question_id");
    s.bind(1, player);
    std::vector<QuestionTally> out;
    while (s.step()) out.push_back({s.int64(0), s.int32(1), s.int32(2)});
    return out;
}

// Both joins must match, so only finished duels with both players in them count. A comparison with
// a NULL winner is NULL, which SUM skips: of five duels, two won by a, one by b and two without a
// winner, the result is 5, 2, 1. With no duels SUM itself is NULL, hence the COALESCE.
VersusTally SqliteStore::versus(Id a, Id b) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT COUNT(*), COALESCE(SUM(s.winner=?1),0), COALESCE(SUM(s.winner=?2),0) FROM sessions s "
        "JOIN games ga ON ga.session_id=s.id AND ga.player_id=?1 JOIN games gb ON gb.session_id=s.id AND gb.player_id=?2 "
        "WHERE s.type='MULTIPLAYER' AND s.finished=1");
    s.bind(1, a).bind(2, b);
    if (!s.step()) return {};
    return {s.int32(0), s.int32(1), s.int32(2)};
}

// Weekly leagues

std::optional<Time> SqliteStore::leagueWeek() {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT MAX(week_start) FROM league_weeks");
    if (!s.step()) return std::nullopt;
    // MAX over an empty table still yields a row, holding NULL. Reading it as an optional is what
    // turns "no week yet" into nullopt instead of 0.
    return s.optInt64(0);
}

// Adds a row and changes none. leagueWeek reads the largest start, so storing an earlier one does
// not move the current week back.
void SqliteStore::setLeagueWeek(Time start) {
    Lock lock(mutex_);
    auto s = db_->prepare("INSERT OR IGNORE INTO league_weeks (week_start) VALUES (?)");
    s.bind(1, start).run();
}

Id SqliteStore::insertLeague(Time when) {
    Lock lock(mutex_);
    auto s = db_->prepare("INSERT INTO leagues (created) VALUES (?)");
    s.bind(1, when).run();
    // The insert and this read share one hold of the lock, so no other call through this store can
    // insert in between and change the id.
    return db_->lastInsertId();
}

bool SqliteStore::leagueExists(Id league) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT 1 FROM leagues WHERE id=?");
    s.bind(1, league);
    return s.step();
}

// The LEFT JOIN keeps leagues without members, and COUNT(p.id) skips their NULL, giving 0.
// COUNT(*) would report 1 for them.
std::vector<std::pair<Id, int>> SqliteStore::leagueSizes() {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT l.id, COUNT(p.id) FROM leagues l LEFT JOIN players p ON p.league_id=l.id GROUP BY l.id ORDER BY l.id");
    std::vector<std::pair<Id, int>> out;
    while (s.step()) out.emplace_back(s.int64(0), s.int32(1));
    return out;
}

std::vector<Id> SqliteStore::leagueMembers(Id league) {
    Lock lock(mutex_);
    // Best standing first, with the lower id ahead on equal league_exp.
    auto s = db_->prepare("SELECT id FROM players WHERE league_id=? ORDER BY league_exp DESC, id");
    s.bind(1, league);
    return idList(s);
}

// nullopt means no mark was ever stored, which differs from a stored mark of 0.
std::optional<Id> SqliteStore::leagueAnswerMark(Id player) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT answer_mark FROM league_marks WHERE player_id=?");
    s.bind(1, player);
    if (!s.step()) return std::nullopt;
    return s.int64(0);
}

// Stores the mark as given, even if it is lower than the one before; keeping it moving forward is
// up to the caller.
void SqliteStore::setLeagueAnswerMark(Id player, Id mark) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "INSERT INTO league_marks (player_id, answer_mark) VALUES (?,?) "
        "ON CONFLICT(player_id) DO UPDATE SET answer_mark=excluded.answer_mark");
    s.bind(1, player).bind(2, mark).run();
}

Id SqliteStore::lastAnswerId() {
    Lock lock(mutex_);
    // An empty table gives 0, which works as a mark because answersAfter looks for ids above it.
    auto s = db_->prepare("SELECT COALESCE(MAX(id),0) FROM answers");
    return s.step() ? s.int64(0) : 0;
}

// Returns the number of right answers after the mark and the highest id looked at, ready to be the
// next mark. With mark 100 and the player's answers 101 right, 103 wrong and 104 right, it gives 2
// and 104; with none it gives 0 and 100. The time before is exclusive. CROSS JOIN makes SQLite
// read answers first.
std::pair<int, Id> SqliteStore::answersAfter(Id player, Id mark, Time before) {
    Lock lock(mutex_);
    // The mark is recent, so walk the answers after it rather than the player's history.
    auto s = db_->prepare(
        "SELECT COALESCE(SUM(a.correct),0), COALESCE(MAX(a.id),?2) FROM answers a CROSS JOIN games g ON g.id=a.game_id "
        "WHERE a.id>?2 AND a.created<?3 AND g.player_id=?1");
    s.bind(1, player).bind(2, mark).bind(3, before);
    if (!s.step()) return {0, mark};
    return {s.int32(0), s.int64(1)};
}

// Lists finished duels, oldest first, that have no row in league_counted_duels. Reading does not
// mark them, so the same duels return until countDuel or countAllFinishedDuels records them. A
// duel without a winner is reported as not won.
std::vector<DuelOutcome> SqliteStore::uncountedDuels(Id player, Time before) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT s.id, COALESCE(s.winner=?1,0) FROM sessions s JOIN games g ON g.session_id=s.id "
        "WHERE g.player_id=?1 AND s.type='MULTIPLAYER' AND s.finished=1 AND s.last_move<?2 AND NOT EXISTS "
        "(SELECT 1 FROM league_counted_duels c WHERE c.player_id=?1 AND c.session_id=s.id) ORDER BY s.last_move, s.id");
    s.bind(1, player).bind(2, before);
    std::vector<DuelOutcome> out;
    while (s.step()) out.push_back({s.int64(0), s.boolean(1)});
    return out;
}

void SqliteStore::countDuel(Id player, Id sessionId) {
    Lock lock(mutex_);
    // Counting a duel twice leaves one row, so a repeated call does no harm.
    auto s = db_->prepare("INSERT OR IGNORE INTO league_counted_duels (player_id, session_id) VALUES (?,?)");
    s.bind(1, player).bind(2, sessionId).run();
}

// Marks the player's finished duels as counted whatever their outcome or time, so uncountedDuels
// starts empty and reports only duels that finish later.
void SqliteStore::countAllFinishedDuels(Id player) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "INSERT OR IGNORE INTO league_counted_duels (player_id, session_id) SELECT ?1, s.id FROM sessions s "
        "JOIN games g ON g.session_id=s.id WHERE g.player_id=?1 AND s.type='MULTIPLAYER' AND s.finished=1");
    s.bind(1, player).run();
}

// The standing lives in the player's own row, where leagueSizes and leagueMembers read it. An
// unknown player matches no row and raises no error.
void SqliteStore::setLeagueStanding(Id player, Id league, int exp, int rank) {
    Lock lock(mutex_);
    auto s = db_->prepare("UPDATE players SET league_id=?, league_exp=?, league_rank=? WHERE id=?");
    s.bind(1, league).bind(2, exp).bind(3, rank).bind(4, player).run();
}

// A result that collides with a stored one replaces that whole row instead of failing, so settling
// again overwrites.
void SqliteStore::insertLeagueResult(const LeagueResultRow& r) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "INSERT OR REPLACE INTO league_results (player_id, week_start, league_id, rank, exp, reward) VALUES (?,?,?,?,?,?)");
    s.bind(1, r.playerId).bind(2, r.weekStart).bind(3, r.leagueId).bind(4, r.rank).bind(5, r.exp).bind(6, r.reward);
    s.run();
}

// Badges

void SqliteStore::putBadge(Id player, const BadgeRow& b) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "INSERT INTO player_badges (player_id, badge_id, seen, available, percent) VALUES (?,?,?,?,?) "
        "ON CONFLICT(player_id, badge_id) DO UPDATE SET seen=excluded.seen, available=excluded.available, "
        "percent=excluded.percent");
    s.bind(1, player).bind(2, b.badgeId).bind(3, b.seen).bind(4, b.available).bind(5, b.percent).run();
}

BadgeCounters SqliteStore::badgeCounters(Id player, const std::vector<std::string>& videoKinds) {
    std::string kinds;
    // Builds one placeholder per kind: two kinds give "?,?". With no kinds the query uses IN
    // (NULL), which matches nothing and counts 0 videos.
    for (size_t i = 0; i < videoKinds.size(); ++i) kinds += i ? ",?" : "?";
    Lock lock(mutex_);
    // One pass over the player's games, then index lookups.
    auto s = db_->prepare(
        "SELECT COALESCE(SUM(s.type='SOLO' AND s.finished=1),0), "
        "COALESCE(SUM(s.type='SOLO' AND s.finished=1 AND g.score>=10),0), "
        "COALESCE(SUM(s.type='SOLO' AND s.finished=1 AND s.category='christmas'),0), "
        "(SELECT COUNT(*) FROM follow_history WHERE player_id=?1), "
        "(SELECT COUNT(*) FROM league_results WHERE player_id=?1 AND reward>0), "
        "(SELECT COUNT(*) FROM spins WHERE player_id=?1), "
        "(SELECT COUNT(*) FROM messages WHERE sender_id=?1), "
        "COALESCE(SUM(g.bonus_uses),0), "
        "(SELECT COUNT(*) FROM reward_credits WHERE player_id=?1 AND kind IN (" +
        (kinds.empty() ? std::string("NULL") : kinds) + ")), "
        "(SELECT COUNT(*) FROM proposals WHERE creator_id=?1 AND status='approved') "
        "FROM games g JOIN sessions s ON s.id=g.session_id WHERE g.player_id=?1");
    s.bind(1, player);
    // The other parameters are all ?1, and SQLite numbers a plain placeholder one above the
    // highest so far, so the kinds start at 2. Adding a ?2 elsewhere in the query would shift
    // them.
    for (size_t i = 0; i < videoKinds.size(); ++i) s.bind(static_cast<int>(i) + 2, videoKinds[i]);
    BadgeCounters c;
    // An aggregate without GROUP BY yields a row even for a player with no games. The sums then
    // fall back to 0, while the subqueries still count follows, spins, messages and the rest.
    if (!s.step()) return c;
    int i = 0;
    // Columns are read by position, so a change in the SELECT order must be matched here and in
    // the lines below.
    c.solo = {s.int32(i), s.int32(i + 1), s.int32(i + 2)};
    i += 3;
    c.followed = s.int32(i++);
    c.podiums = s.int32(i++);
    c.spins = s.int32(i++);
    c.messages = s.int32(i++);
    c.bonuses = s.int32(i++);
    c.videos = s.int32(i++);
    c.approved = s.int32(i++);
    return c;
}

// Covers the player's finished duels, oldest first, whether or not the league has counted them. A
// duel without a winner reads as false, the same as a loss.
std::vector<bool> SqliteStore::duelResults(Id player) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "SELECT COALESCE(s.winner=?1,0) FROM sessions s JOIN games g ON g.session_id=s.id "
        "WHERE g.player_id=?1 AND s.type='MULTIPLAYER' AND s.finished=1 ORDER BY s.last_move, s.id");
    s.bind(1, player);
    std::vector<bool> out;
    while (s.step()) out.push_back(s.boolean(0));
    return out;
}

AnswerTallyRow SqliteStore::answerTallyOf(Id player) {
    Lock lock(mutex_);
    AnswerTallyRow t;
    auto s = db_->prepare("SELECT answer_mark, right_answers, best_turn_run FROM badge_tallies WHERE player_id=?");
    s.bind(1, player);
    // Without a totals row the default tally is returned and the category rows are not read.
    if (!s.step()) return t;
    t.mark = s.int64(0);
    t.right = s.int32(1);
    t.bestTurnRun = s.int32(2);
    // A second query under the same lock, so no other call through this store can change the tally
    // between the two reads.
    auto c = db_->prepare("SELECT category, right_answers FROM badge_category_tallies WHERE player_id=?");
    c.bind(1, player);
    while (c.step()) t.rightIn[c.text(0)] = c.int32(1);
    return t;
}

// Writes totals, not increments: saving 12 over a stored 10 leaves 12. Categories missing from
// rightIn keep their stored numbers, as nothing is deleted.
void SqliteStore::putAnswerTally(Id player, const AnswerTallyRow& t) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "INSERT INTO badge_tallies (player_id, answer_mark, right_answers, best_turn_run) VALUES (?,?,?,?) "
        "ON CONFLICT(player_id) DO UPDATE SET answer_mark=excluded.answer_mark, right_answers=excluded.right_answers, "
        "best_turn_run=excluded.best_turn_run");
    s.bind(1, player).bind(2, t.mark).bind(3, t.right).bind(4, t.bestTurnRun).run();
    for (const auto& [category, right] : t.rightIn) {
        // The statement goes back to the cache at the end of each pass, so the next category
        // reuses it without parsing the SQL again.
        auto c = db_->prepare(
            "INSERT INTO badge_category_tallies (player_id, category, right_answers) VALUES (?,?,?) "
            "ON CONFLICT(player_id, category) DO UPDATE SET right_answers=excluded.right_answers");
        c.bind(1, player).bind(2, category).bind(3, right).run();
    }
}

std::vector<PlayerAnswer> SqliteStore::answersOfPlayerAfter(Id player, Id mark) {
    Lock lock(mutex_);
    // From a mark, walk the newest answers of everyone (few); from nothing, the player's games.
    auto s = db_->prepare(
        mark > 0 ? "SELECT a.id, a.game_id, a.question_id, a.correct, s.type='MULTIPLAYER' FROM answers a "
                   "CROSS JOIN games g ON g.id=a.game_id JOIN sessions s ON s.id=g.session_id "
                   "WHERE a.id>?2 AND g.player_id=?1 ORDER BY a.id"
                 : "SELECT a.id, a.game_id, a.question_id, a.correct, s.type='MULTIPLAYER' FROM answers a "
                   "JOIN games g ON g.id=a.game_id JOIN sessions s ON s.id=g.session_id "
                   "WHERE g.player_id=?1 AND a.id>?2 ORDER BY a.id");
    // Both texts number the player as ?1 and the mark as ?2, though they use them in a different
    // order, so one bind line serves either. Keep that numbering when editing one of them.
    s.bind(1, player).bind(2, mark);
    std::vector<PlayerAnswer> out;
    while (s.step()) out.push_back({s.int64(0), s.int64(1), s.int64(2), s.boolean(3), s.boolean(4)});
    return out;
}

// Wheel, daily reward and reward credits

void SqliteStore::insertSpin(Id player, const std::string& prize, Time when) {
    Lock lock(mutex_);
    auto s = db_->prepare("INSERT INTO spins (player_id, prize, created) VALUES (?,?,?)");
    s.bind(1, player).bind(2, prize).bind(3, when).run();
}

int SqliteStore::spinsSince(Id player, Time since) {
    Lock lock(mutex_);
    // Counts spins of any prize, including one made exactly at since.
    auto s = db_->prepare("SELECT COUNT(*) FROM spins WHERE player_id=? AND created>=?");
    s.bind(1, player).bind(2, since);
    return count(s);
}

std::optional<DailyClaimRow> SqliteStore::dailyClaim(Id player, long long day) {
    Lock lock(mutex_);
    auto s = db_->prepare("SELECT player_id, day, credits, claimed FROM daily_claims WHERE player_id=? AND day=?");
    // The cast picks the 64-bit overload. Where std::int64_t is long, a plain long long would fit
    // several bind overloads equally well and not compile.
    s.bind(1, player).bind(2, static_cast<std::int64_t>(day));
    if (!s.step()) return std::nullopt;
    return DailyClaimRow{s.int64(0), s.int64(1), s.int32(2), s.int64(3)};
}

void SqliteStore::putDailyClaim(const DailyClaimRow& r) {
    Lock lock(mutex_);
    // A row that collides with a stored claim replaces it, credits and time included.
    auto s = db_->prepare("INSERT OR REPLACE INTO daily_claims (player_id, day, credits, claimed) VALUES (?,?,?,?)");
    s.bind(1, r.playerId).bind(2, static_cast<std::int64_t>(r.day)).bind(3, r.credits).bind(4, r.claimed).run();
}

std::vector<long long> SqliteStore::claimDays(Id player) {
    Lock lock(mutex_);
    // Ascending days, so neighbours in the list can be compared directly to find gaps.
    auto s = db_->prepare("SELECT day FROM daily_claims WHERE player_id=? ORDER BY day");
    s.bind(1, player);
    std::vector<long long> out;
    while (s.step()) out.push_back(s.int64(0));
    return out;
}

void SqliteStore::insertCredit(Id player, const std::string& kind, int quantity, Time when) {
    Lock lock(mutex_);
    auto s = db_->prepare("INSERT INTO reward_credits (player_id, kind, quantity, created) VALUES (?,?,?,?)");
    s.bind(1, player).bind(2, kind).bind(3, quantity).bind(4, when).run();
}

int SqliteStore::creditsSince(Id player, const std::string& kind, Time since) {
    Lock lock(mutex_);
    // Counts rows and ignores quantity: two credits of 5 and 3 give 2, not 8.
    auto s = db_->prepare("SELECT COUNT(*) FROM reward_credits WHERE player_id=? AND kind=? AND created>=?");
    s.bind(1, player).bind(2, kind).bind(3, since);
    return count(s);
}

void SqliteStore::setAvailableReward(Id player, bool available) {
    Lock lock(mutex_);
    auto s = db_->prepare("UPDATE players SET available_reward=? WHERE id=?");
    s.bind(1, available).bind(2, player).run();
}

// Proposed questions

Id SqliteStore::insertProposal(const ProposalRow& row) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "INSERT INTO proposals (creator_id, category, correct, wrong1, wrong2, wrong3, countries, name, language, "
        "picture, status, created) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    bindProposal(s, row);
    s.run();
    return db_->lastInsertId();
}

// Overwrites every column but the id, creator and creation time included, so start from a complete
// row such as findProposal returns. An id that matches nothing changes nothing and raises no
// error.
void SqliteStore::updateProposal(const ProposalRow& row) {
    Lock lock(mutex_);
    auto s = db_->prepare(
        "UPDATE proposals SET creator_id=?, category=?, correct=?, wrong1=?, wrong2=?, wrong3=?, countries=?, name=?, "
        "language=?, picture=?, status=?, created=? WHERE id=?");
    bindProposal(s, row);
    s.bind(13, row.id);
    s.run();
}

std::optional<ProposalRow> SqliteStore::findProposal(Id id) {
    Lock lock(mutex_);
    // The joined text is the same on every call, so the statement cache, which is keyed by text,
    // still finds it.
    auto s = db_->prepare(std::string("SELECT ") + kProposalColumns + " FROM proposals WHERE id=?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return readProposal(s);
}

int SqliteStore::countPendingProposalsBy(Id creatorId) {
    Lock lock(mutex_);
    // Approved proposals, or those with any other status, do not count here.
    auto s = db_->prepare("SELECT COUNT(*) FROM proposals WHERE creator_id=? AND status='pending'");
    s.bind(1, creatorId);
    return s.step() ? s.int32(0) : 0;
}

std::vector<ProposalRow> SqliteStore::pendingProposals() {
    Lock lock(mutex_);
    // Lowest id first, so the list keeps a stable order between calls.
    auto s = db_->prepare(std::string("SELECT ") + kProposalColumns + " FROM proposals WHERE status='pending' ORDER BY id");
    std::vector<ProposalRow> out;
    while (s.step()) out.push_back(readProposal(s));
    return out;
}

std::vector<ProposalRow> SqliteStore::approvedProposals() {
    Lock lock(mutex_);
    // Selects on the same status value that badgeCounters counts, so a renamed status must change
    // in both queries.
    auto s = db_->prepare(std::string("SELECT ") + kProposalColumns + " FROM proposals WHERE status='approved' ORDER BY id");
    std::vector<ProposalRow> out;
    while (s.step()) out.push_back(readProposal(s));
    return out;
}

} // namespace quizserver

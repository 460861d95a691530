// Rankings, weekly leagues, badges, the wheel, the daily reward and reward credits.
#include "server/store/SqlStore.h"

#include <algorithm>
#include <string>

namespace quizserver {

// Ordered by rowid, the same list order that the badge rows of badgeFacts are sorted into.
std::vector<BadgeRow> SqlStore::badges(Id playerId) {
    Conn c(*this);
    std::vector<BadgeRow> out;
    c->each(
        "SELECT badge_id, seen, available, percent FROM player_badges WHERE player_id=? ORDER BY rowid",
        [&](const SqlRow& r) {
            out.push_back({r.text(0), r.boolean(1), r.boolean(2), r.int32(3)});
        },
        playerId);
    return out;
}

// Rankings and statistics

std::vector<Id> SqlStore::topByExp(int limit) {
    Conn c(*this);
    // Equal exp is settled by the lower id, which must stay in step with the rank counts in
    // selfCounts.
    return c->ids("SELECT id FROM players ORDER BY exp DESC, id LIMIT ?", limit);
}

// The result has one entry per player and question, with how often that player got it right. Pairs
// without a right answer in the period are absent, not zero.
std::vector<PlayerQuestionCount> SqlStore::rightAnswersSince(Time since) {
    Conn c(*this);
    std::vector<PlayerQuestionCount> out;
    c->each(
        "SELECT g.player_id, a.question_id, COUNT(*) FROM answers a JOIN games g ON g.id=a.game_id "
        "WHERE a.correct=1 AND a.created>=? GROUP BY g.player_id, a.question_id",
        [&](const SqlRow& r) {
            out.push_back({r.int64(0), r.int64(1), r.int32(2)});
        },
        since);
    return out;
}

// This reads the stored tallies and not the answers, so it is only as fresh as the last
// putAnswerTally for a player.
std::vector<Id> SqlStore::bestInCategory(const std::string& category, int limit) {
    Conn c(*this);
    return c->ids(
        "SELECT player_id FROM badge_category_tallies WHERE category=? AND right_answers>0 "
        "ORDER BY right_answers DESC, player_id LIMIT ?",
        category, limit);
}

// The sum of correct gives the right answers because the column holds 0 or 1: answers 1, 0, 1 to
// one question come out as three given and two right.
std::vector<QuestionTally> SqlStore::answerTally(Id player) {
    Conn c(*this);
    std::vector<QuestionTally> out;
    c->each(
        "SELECT a.question_id, COUNT(*), COALESCE(SUM(a.correct),0) FROM answers a JOIN games g ON g.id=a.game_id "
        "WHERE g.player_id=? GROUP BY a.question_id",
        [&](const SqlRow& r) {
            out.push_back({r.int64(0), r.int32(1), r.int32(2)});
        },
        player);
    return out;
}

// The two joins on games require that both players took part in the session. Duels that neither of
// them won count only in the total: five finished duels with two won by a and one by b give 5, 2,
// 1.
VersusTally SqlStore::versus(Id a, Id b) {
    Conn c(*this);
    VersusTally out;
    c->each(
        "SELECT COUNT(*), COALESCE(SUM(CASE WHEN s.winner=? THEN 1 ELSE 0 END),0), "
        "COALESCE(SUM(CASE WHEN s.winner=? THEN 1 ELSE 0 END),0) FROM sessions s "
        "JOIN games ga ON ga.session_id=s.id AND ga.player_id=? JOIN games gb ON gb.session_id=s.id AND gb.player_id=? "
        "WHERE s.type='MULTIPLAYER' AND s.finished=1",
        [&](const SqlRow& r) {
            out = {r.int32(0), r.int32(1), r.int32(2)};
        },
        a, b, a, b);
    return out;
}

// Weekly leagues

std::optional<Time> SqlStore::leagueWeek() {
    Conn c(*this);
    // The latest start wins, so storing an older week through setLeagueWeek does not move the
    // current week back.
    return c->integer("SELECT MAX(week_start) FROM league_weeks");
}

void SqlStore::setLeagueWeek(Time start) {
    Conn c(*this);
    c->exec("INSERT INTO league_weeks (week_start) VALUES (?) ON CONFLICT DO NOTHING", start);
}

Id SqlStore::insertLeague(Time when) {
    Conn c(*this);
    // The new id comes straight from the INSERT; 0 stands for no id returned.
    return c->integer("INSERT INTO leagues (created) VALUES (?) RETURNING id", when).value_or(0);
}

bool SqlStore::leagueExists(Id league) {
    Conn c(*this);
    return c->exists("SELECT 1 FROM leagues WHERE id=?", league);
}

std::vector<std::pair<Id, int>> SqlStore::leagueSizes() {
    Conn c(*this);
    std::vector<std::pair<Id, int>> out;
    // The left join together with COUNT(p.id) keeps empty leagues in the list with size 0.
    // COUNT(*) would report 1 for them, as the joined row is there with a null player.
    c->each(
        "SELECT l.id, COUNT(p.id) FROM leagues l LEFT JOIN players p ON p.league_id=l.id GROUP BY l.id ORDER BY l.id",
        [&](const SqlRow& r) { out.emplace_back(r.int64(0), r.int32(1)); });
    return out;
}

// The order matches the tie rule of leaguePlace, so a member's index in this list plus one is the
// place for the stored points.
std::vector<Id> SqlStore::leagueMembers(Id league) {
    Conn c(*this);
    return c->ids("SELECT id FROM players WHERE league_id=? ORDER BY league_exp DESC, id", league);
}

// The mark is an answer id: answersAfter and leagueState look only at answers with a higher id.
std::optional<Id> SqlStore::leagueAnswerMark(Id player) {
    Conn c(*this);
    return c->integer("SELECT answer_mark FROM league_marks WHERE player_id=?", player);
}

void SqlStore::setLeagueAnswerMark(Id player, Id mark) {
    Conn c(*this);
    c->later(
        "INSERT INTO league_marks (player_id, answer_mark) VALUES (?,?) "
        "ON CONFLICT(player_id) DO UPDATE SET answer_mark=excluded.answer_mark",
        player, mark);
}

Id SqlStore::lastAnswerId() {
    Conn c(*this);
    // Without any answers this gives 0, a mark below the first id.
    return c->integer("SELECT COALESCE(MAX(id),0) FROM answers").value_or(0);
}

// Returns the number of right answers after the mark and the mark to go on from. With mark 100 and
// the player's answers 103 (right) and 107 (wrong), the result is 1 and 107. Answers at or after
// the cut-off are left out and do not move the mark.
std::pair<int, Id> SqlStore::answersAfter(Id player, Id mark, Time before) {
    Conn c(*this);
    // The mark is recent, so walk the answers after it rather than the player's history: by id
    // up to the last answer (bounded on both sides, PostgreSQL plans a range of the key). The
    // cut-off is compared through `+0` so that no planner takes the index on created instead:
    // the running week's end lies ahead of every answer, and that index walks them all.
    std::pair<int, Id> out{0, mark};
    // The mark is bound twice: first as the fallback when no answer qualifies, so that the mark
    // stays where it was, then as the lower bound of the walk.
    c->each(
        std::string("SELECT COALESCE(SUM(a.correct),0), COALESCE(MAX(a.id),?) FROM answers a ") + dialect().forcedJoin +
            " games g ON g.id=a.game_id WHERE a.id>? AND a.id<=(SELECT MAX(id) FROM answers) AND a.created+0<? AND "
            "g.player_id=?",
        [&](const SqlRow& r) {
            out = {r.int32(0), r.int64(1)};
        },
        mark, mark, before, player);
    return out;
}

// Lists the finished duels whose last move lies before the cut-off and that countDuel has not
// recorded, oldest first. The flag is true only for a win, so a draw and a loss look the same
// here.
std::vector<DuelOutcome> SqlStore::uncountedDuels(Id player, Time before) {
    Conn c(*this);
    std::vector<DuelOutcome> out;
    c->each(
        "SELECT s.id, CASE WHEN s.winner=? THEN 1 ELSE 0 END FROM sessions s JOIN games g ON g.session_id=s.id "
        "WHERE g.player_id=? AND s.type='MULTIPLAYER' AND s.finished=1 AND s.last_move<? AND NOT EXISTS "
        "(SELECT 1 FROM league_counted_duels c WHERE c.player_id=? AND c.session_id=s.id) ORDER BY s.last_move, s.id",
        [&](const SqlRow& r) {
            out.push_back({r.int64(0), r.boolean(1)});
        },
        player, player, before, player);
    return out;
}

void SqlStore::countDuel(Id player, Id sessionId) {
    Conn c(*this);
    // Recording a duel a second time does nothing, so a repeated run cannot count it twice.
    c->later("INSERT INTO league_counted_duels (player_id, session_id) VALUES (?,?) ON CONFLICT DO NOTHING", player,
            sessionId);
}

// Marks the player's finished duels as counted without awarding anything for them. Unlike
// uncountedDuels it has no cut-off, so recent ones are included, and only duels finished later
// will show up there again. The cast gives the bare placeholder in the select list a type.
void SqlStore::countAllFinishedDuels(Id player) {
    Conn c(*this);
    c->exec(
        "INSERT INTO league_counted_duels (player_id, session_id) SELECT CAST(? AS BIGINT), s.id FROM sessions s "
        "JOIN games g ON g.session_id=s.id WHERE g.player_id=? AND s.type='MULTIPLAYER' AND s.finished=1 "
        "ON CONFLICT DO NOTHING",
        player, player);
}

namespace {

// The league state's statement; its arguments: the cut-off three times, the player, the points
// per right answer twice.
std::string leagueStateSql(const std::string& forced) {
    // After the mark, walk the newest answers of everyone (few), as answersAfter does (and for
    // the same reason compares the cut-off through `+0`); the duels' check walks the player's
    // finished duels as counting them would. Materialised, so that each subquery runs once,
    // not once for every member the place is counted over.
    const std::string afterMark = "FROM answers a " + forced +
                                  " games g ON g.id=a.game_id WHERE a.id>m.answer_mark AND a.created+0<? AND "
                                  "g.player_id=p.id";
    // The points the player will have once the new right answers are counted: 120 stored points
    // and 3 right answers at 10 each make 150. The expression stands twice in the place count, for
    // the greater-than and for the tie, which is why the points per answer are bound twice.
    const std::string points = "x.league_exp+?*x.right_after";
    // Placeholders follow the text: the cut-off for the right answers, the last answer and the
    // duels, then the player, then the points twice. A player without a mark still gets a row
    // through the left join; comparing ids with the null mark matches nothing, so the sum is 0.
    // The place includes the answers not yet counted, but uncounted duels are only flagged, since
    // their points are not in it.
    return
        "WITH x AS MATERIALIZED (SELECT p.id, p.league_id, "
        "CASE WHEN EXISTS (SELECT 1 FROM leagues l WHERE l.id=p.league_id) THEN 1 ELSE 0 END AS league_exists, "
        "p.league_exp, p.league_rank, p.previous_league_rank, p.coins, m.answer_mark, "
        "(SELECT COALESCE(SUM(a.correct),0) " +
            afterMark + ") AS right_after, (SELECT MAX(a.id) " + afterMark +
            ") AS last_after, CASE WHEN EXISTS (SELECT 1 FROM sessions s JOIN games g ON g.session_id=s.id WHERE "
            "g.player_id=p.id AND s.type='MULTIPLAYER' AND s.finished=1 AND s.last_move<? AND NOT EXISTS "
            "(SELECT 1 FROM league_counted_duels d WHERE d.player_id=p.id AND d.session_id=s.id)) THEN 1 ELSE 0 END "
            "AS duels FROM players p LEFT JOIN league_marks m ON m.player_id=p.id WHERE p.id=?) "
            "SELECT x.league_id, x.league_exists, x.league_exp, x.league_rank, x.previous_league_rank, x.coins, "
            "x.answer_mark, x.right_after, x.last_after, x.duels, "
            "(SELECT COUNT(*) FROM players q WHERE q.league_id=x.league_id AND q.id<>x.id AND (q.league_exp>" +
            points + " OR (q.league_exp=" + points + " AND q.id<x.id))) FROM x";
}

// Runs once at most, as the statement selects by player id. For an unknown player it is not
// called, and the caller's optional stays empty.
void readLeagueState(const SqlRow& r, std::optional<LeagueState>& out) {
    LeagueState st{r.int64(0), r.boolean(1), r.int32(2), r.int32(3), r.int32(4), r.int32(5), r.optInt64(6)};
    // Without a mark there is no starting point for counting, so both fields keep their defaults
    // and the caller must look at answerMark first.
    if (st.answerMark) {
        st.rightAfterMark = r.isNull(7) ? 0 : r.int32(7);
        // When nothing was answered after the mark, the mark itself is the last answer, so storing
        // this value never moves it backwards.
        st.lastAfterMark = r.isNull(8) ? *st.answerMark : r.int64(8);
    }
    st.uncountedDuels = r.boolean(9);
    // The column counts the members ahead, so nobody ahead means place 1.
    st.placeAfterAnswers = 1 + r.int32(10);
    out = st;
}

}  // namespace

std::optional<LeagueState> SqlStore::leagueState(Id player, Time before, int pointsPerRight) {
    Conn c(*this);
    std::optional<LeagueState> out;
    // The argument order is fixed by the placeholders in leagueStateSql, and settleReads repeats
    // it in its own list; a change to the statement has to reach both.
    c->each(
        leagueStateSql(dialect().forcedJoin), [&](const SqlRow& r) { readLeagueState(r, out); }, before, before, before,
        player, pointsPerRight, pointsPerRight);
    return out;
}

// Takes the points as an argument, so a place can be worked out before they are stored; the
// player's own row is left out for that reason. With 90 points against others at 120, at 90 with a
// lower id and at 90 with a higher id, two are ahead and the place is 3.
int SqlStore::leaguePlace(Id player, Id league, int exp) {
    Conn c(*this);
    return 1 + c->count(
                   "SELECT COUNT(*) FROM players WHERE league_id=? AND id<>? AND (league_exp>? OR (league_exp=? AND id<?))",
                   league, player, exp, exp, player);
}

void SqlStore::setLeagueStanding(Id player, Id league, int exp, int rank) {
    Conn c(*this);
    // Mostly the league stays: leaving league_id out of the SET leaves its index alone.
    if (c->exec("UPDATE players SET league_exp=?, league_rank=? WHERE id=? AND league_id=?", exp, rank, player,
                league) > 0)
        return;
    // Reached when the first UPDATE matched no row, because the player is in another league or in
    // none: a null league_id does not equal any league.
    c->exec("UPDATE players SET league_id=?, league_exp=?, league_rank=? WHERE id=?", league, exp, rank, player);
}

// The league itself is not written or checked, so this suits only a player who stays in the same
// league; setLeagueStanding handles a move.
void SqlStore::setLeaguePoints(Id player, int exp, int rank) {
    Conn c(*this);
    c->later("UPDATE players SET league_exp=?, league_rank=? WHERE id=?", exp, rank, player);
}

// Settling the same week again replaces the player's row instead of adding one. The podium counter
// in the badge facts counts rows with a reward, so a second row would be counted as a second
// podium.
void SqlStore::insertLeagueResult(const LeagueResultRow& r) {
    Conn c(*this);
    c->exec(
        "INSERT INTO league_results (player_id, week_start, league_id, rank, exp, reward) VALUES (?,?,?,?,?,?) "
        "ON CONFLICT(player_id, week_start) DO UPDATE SET league_id=excluded.league_id, rank=excluded.rank, "
        "exp=excluded.exp, reward=excluded.reward",
        r.playerId, r.weekStart, r.leagueId, r.rank, r.exp, r.reward);
}

// Badges

void SqlStore::putBadge(Id player, const BadgeRow& b) {
    Conn c(*this);
    // A known badge is updated in place and rowid is not set, so it keeps its position in the list
    // that badges returns.
    c->later(
        "INSERT INTO player_badges (player_id, badge_id, seen, available, percent) VALUES (?,?,?,?,?) "
        "ON CONFLICT(player_id, badge_id) DO UPDATE SET seen=excluded.seen, available=excluded.available, "
        "percent=excluded.percent",
        player, b.badgeId, b.seen, b.available, b.percent);
}

namespace {
// One branch of the badge facts' union: its kind, two ordering keys, up to ten integers and a
// text, the columns it does not use null.
std::string factBranch(int kind, const char* k1, const char* k2, std::initializer_list<const char*> values,
                       const char* text, const std::string& rest) {
    // The kind must come first, since the reader picks the meaning of the other columns by it.
    std::string out = "SELECT " + std::to_string(kind) + ", " + k1 + ", " + k2;
    size_t n = 0;
    for (const char* v : values) {
        out += ", ";
        out += v;
        ++n;
    }
    // The branches of a UNION ALL need the same number of columns: one kind, two keys, ten values
    // and the text make 14. A branch with one value gets nine NULLs, which leaves its text in
    // column 13. More than ten values would push the text out of place.
    for (; n < 10; ++n) out += ", NULL";
    out += ", ";
    out += text;
    out += " " + rest;
    return out;
}
}  // namespace

namespace {

// The badge facts' statement, for `kindCount` video kinds.
std::string badgeFactsSql(const std::string& forced, size_t kindCount) {
    std::string kinds;
    // Two kinds give "?,?". The number of placeholders must equal the number of kinds that
    // badgeFactsArgs puts in the list.
    for (size_t i = 0; i < kindCount; ++i) kinds += i ? ",?" : "?";
    // With no kinds the list becomes IN (NULL), which is valid SQL and matches no row, so the
    // video count is 0.
    const std::string videos =
        "(SELECT COUNT(*) FROM reward_credits WHERE player_id=? AND kind IN (" + (kinds.empty() ? "NULL" : kinds) + "))";
    // Seven readings keyed by the player in one statement, told apart by the first column. Each
    // carries its order in the next two, sorted here: an ORDER BY over the union would sort every
    // branch in a temporary tree, where each reading alone walks its index in order.
    return
        // 0: the counters: one pass over the player's games, then index lookups (always a row)
        factBranch(0, "0", "0",
                   {"COALESCE(SUM(CASE WHEN s.type='SOLO' AND s.finished=1 THEN 1 ELSE 0 END),0)",
                    "COALESCE(SUM(CASE WHEN s.type='SOLO' AND s.finished=1 AND g.score>=10 THEN 1 ELSE 0 END),0)",
                    "COALESCE(SUM(CASE WHEN s.type='SOLO' AND s.finished=1 AND s.category='christmas' THEN 1 ELSE 0 "
                    "END),0)",
                    "(SELECT COUNT(*) FROM follow_history WHERE player_id=?)",
                    "(SELECT COUNT(*) FROM league_results WHERE player_id=? AND reward>0)",
                    "(SELECT COUNT(*) FROM spins WHERE player_id=?)", "(SELECT COUNT(*) FROM messages WHERE sender_id=?)",
                    "COALESCE(SUM(g.bonus_uses),0)",
                    videos.c_str(),
                    "(SELECT COUNT(*) FROM proposals WHERE creator_id=? AND status='approved')"},
                   "NULL", "FROM games g JOIN sessions s ON s.id=g.session_id WHERE g.player_id=?") +
        // 1: the answer tally; 2: its categories
        " UNION ALL " +
        factBranch(1, "0", "0", {"answer_mark", "right_answers", "best_turn_run"}, "NULL",
                   "FROM badge_tallies WHERE player_id=?") +
        " UNION ALL " +
        factBranch(2, "0", "0", {"right_answers"}, "category", "FROM badge_category_tallies WHERE player_id=?") +
        // 3: the answers above the tally's mark: from a mark, walk the newest answers of everyone
        // (few), by id between the mark and the last answer (bounded on both sides, PostgreSQL
        // plans a range of the key; with the lower bound alone it reads every answer); without
        // one, the player's games
        " UNION ALL " +
        factBranch(3, "a.id", "0",
                   {"a.game_id", "a.question_id", "a.correct", "CASE WHEN s.type='MULTIPLAYER' THEN 1 ELSE 0 END"},
                   "NULL",
                   "FROM answers a " + forced +
                       " games g ON g.id=a.game_id JOIN sessions s ON s.id=g.session_id WHERE a.id>(SELECT "
                       "answer_mark FROM badge_tallies WHERE player_id=? AND answer_mark>0) AND "
                       "a.id<=(SELECT MAX(id) FROM answers) AND g.player_id=?") +
        " UNION ALL " +
        factBranch(3, "a.id", "0",
                   {"a.game_id", "a.question_id", "a.correct", "CASE WHEN s.type='MULTIPLAYER' THEN 1 ELSE 0 END"},
                   "NULL",
                   "FROM (SELECT COUNT(*) AS n FROM badge_tallies WHERE player_id=? AND answer_mark>0) t "
                   "CROSS JOIN games g JOIN answers a ON a.game_id=g.id JOIN sessions s ON s.id=g.session_id "
                   "WHERE t.n=0 AND g.player_id=?") +
        // 4: each finished duel, oldest first
        " UNION ALL " +
        factBranch(4, "s.last_move", "s.id", {"CASE WHEN s.winner=? THEN 1 ELSE 0 END"}, "NULL",
                   "FROM sessions s JOIN games g ON g.session_id=s.id "
                   "WHERE g.player_id=? AND s.type='MULTIPLAYER' AND s.finished=1") +
        // 5: the daily claims; 6: the badge rows, in list order
        " UNION ALL " + factBranch(5, "day", "0", {}, "NULL", "FROM daily_claims WHERE player_id=?") + " UNION ALL " +
        factBranch(6, "rowid", "0", {"seen", "available", "percent"}, "badge_id",
                   "FROM player_badges WHERE player_id=?");
}

// Builds the arguments in the order of the placeholders in badgeFactsSql. Apart from the video
// kinds they are all the player's id, so only the numbers before and after the kinds matter, and a
// placeholder added to the statement must be added on the right side here. Two kinds make 5 + 2 +
// 12 = 19 arguments.
std::vector<SqlValue> badgeFactsArgs(Id player, const std::vector<std::string>& videoKinds) {
    // Follow history, league results, spins, messages, and the player of the reward credits, which
    // comes just before the kinds.
    std::vector<SqlValue> args(5, SqlValue(player));
    for (const auto& k : videoKinds) args.emplace_back(k);
    // Approved proposals and the games of the counters take two; the tally and its categories two;
    // the two readings of new answers four; the duels two, for winner and player; the claims and
    // the badge rows one each.
    args.insert(args.end(), 12, SqlValue(player));
    return args;
}

// Gathers the badge facts' rows; each reading comes out in its own order.
class BadgeFactsReader {
public:
    // Rows of different kinds may arrive mixed and unsorted. Single facts go straight into the
    // result, while lists are collected with their keys and sorted in done.
    void row(const SqlRow& r) {
        // Columns 0 to 2 hold the kind and the two keys, so the values are columns 3 to 12 and the
        // text is v + 10, column 13.
        constexpr int v = 3;  // the first of the values
        switch (r.int32(0)) {
            // The offsets follow the value list of branch 0 in badgeFactsSql, so a counter
            // inserted there shifts the ones after it here.
            case 0:
                out_.counters.solo = {r.int32(v), r.int32(v + 1), r.int32(v + 2)};
                out_.counters.followed = r.int32(v + 3);
                out_.counters.podiums = r.int32(v + 4);
                out_.counters.spins = r.int32(v + 5);
                out_.counters.messages = r.int32(v + 6);
                out_.counters.bonuses = r.int32(v + 7);
                out_.counters.videos = r.int32(v + 8);
                out_.counters.approved = r.int32(v + 9);
                break;
            // A player without a stored tally has no such row, and the tally then keeps its
            // defaults.
            case 1:
                out_.tally.mark = r.int64(v);
                out_.tally.right = r.int32(v + 1);
                out_.tally.bestTurnRun = r.int32(v + 2);
                break;
            case 2: out_.tally.rightIn[r.text(v + 10)] = r.int32(v); break;
            // Two branches send this kind, but one needs a mark above 0 and the other needs that
            // there is none, so an answer does not arrive twice.
            case 3:
                // The key is made before the row is added, so the current size is the index the
                // row is about to get. In the other order it would point one past it.
                fresh_.push_back(keyed(r, freshRows_.size()));
                // The first key is the answer's id and doubles as data, so the branch does not
                // repeat it among the values.
                freshRows_.push_back({r.int64(1), r.int64(v), r.int64(v + 1), r.boolean(v + 2), r.boolean(v + 3)});
                break;
            case 4:
                duels_.push_back(keyed(r, duelRows_.size()));
                duelRows_.push_back(r.boolean(v));
                break;
            case 5:
                days_.push_back(keyed(r, dayRows_.size()));
                // The day is the sort key itself; this branch has no values.
                dayRows_.push_back(r.int64(1));
                break;
            case 6:
                badges_.push_back(keyed(r, badgeRows_.size()));
                badgeRows_.push_back({r.text(v + 10), r.boolean(v), r.boolean(v + 1), r.int32(v + 2)});
                break;
            default: break;
        }
    }

    // Call this once, after the last row: the result is moved out and the reader is used up.
    BadgeFacts done() {
        inOrder(fresh_, freshRows_, out_.fresh);
        inOrder(duels_, duelRows_, out_.duelResults);
        inOrder(days_, dayRows_, out_.claimDays);
        inOrder(badges_, badgeRows_, out_.badges);
        return std::move(out_);
    }

private:
    // Sorting these small entries leaves the rows where they are; at is the row's index in the
    // list that belongs to it.
    struct Keyed {
        std::int64_t k1, k2;
        size_t at;
    };
    static Keyed keyed(const SqlRow& r, size_t at) { return Keyed{r.int64(1), r.int64(2), at}; }
    template <class Rows, class Into>
    static void inOrder(std::vector<Keyed>& keys, const Rows& rows, Into& into) {
        // The sort is not stable, so the keys have to settle the order on their own: duels with
        // the same last move fall back on the session id, while answers and badge rows have an id
        // of their own.
        std::sort(keys.begin(), keys.end(),
                  [](const Keyed& a, const Keyed& b) { return a.k1 != b.k1 ? a.k1 < b.k1 : a.k2 < b.k2; });
        into.clear();
        into.reserve(keys.size());
        for (const auto& k : keys) into.push_back(rows[k.at]);
    }

    BadgeFacts out_;
    std::vector<Keyed> fresh_, duels_, days_, badges_;
    std::vector<PlayerAnswer> freshRows_;
    std::vector<bool> duelRows_;
    std::vector<long long> dayRows_;
    std::vector<BadgeRow> badgeRows_;
};

}  // namespace

BadgeFacts SqlStore::badgeFacts(Id player, const std::vector<std::string>& videoKinds) {
    const auto args = badgeFactsArgs(player, videoKinds);
    BadgeFactsReader facts;
    Conn c(*this);
    // The statement and the arguments must be built from the same list of kinds, or placeholders
    // and values no longer match.
    c->run(badgeFactsSql(dialect().forcedJoin, videoKinds.size()), args, [&](const SqlRow& r) { facts.row(r); });
    return facts.done();
}

// Gives what leagueState and badgeFacts give, but hands both statements to the connection in one
// call. Both use the same builders and readers, so the results have the same meaning either way.
SettleReads SqlStore::settleReads(Id player, Time before, int pointsPerRight, const std::vector<std::string>& videoKinds) {
    const std::string forced = dialect().forcedJoin;
    const std::string leagueSql = leagueStateSql(forced);
    const SqlValue leagueArgs[] = {before, before, before, player, pointsPerRight, pointsPerRight};
    const std::string factsSql = badgeFactsSql(forced, videoKinds.size());
    const auto factsArgs = badgeFactsArgs(player, videoKinds);
    SettleReads out;
    BadgeFactsReader facts;
    // The reads are built from named locals that last until the function returns, so statements
    // and arguments are still there while runReads works. The callbacks fill out.league and the
    // facts reader.
    const SqlRead reads[] = {{leagueSql, leagueArgs, [&](const SqlRow& r) { readLeagueState(r, out.league); }},
                             {factsSql, factsArgs, [&](const SqlRow& r) { facts.row(r); }}};
    Conn c(*this);
    c->runReads(reads);
    // The facts are complete only when runReads has returned, so they are taken out after it.
    out.badges = facts.done();
    return out;
}

void SqlStore::putAnswerTally(Id player, const AnswerTallyRow& t) {
    Conn c(*this);
    c->later(
        "INSERT INTO badge_tallies (player_id, answer_mark, right_answers, best_turn_run) VALUES (?,?,?,?) "
        "ON CONFLICT(player_id) DO UPDATE SET answer_mark=excluded.answer_mark, "
        "right_answers=excluded.right_answers, best_turn_run=excluded.best_turn_run",
        player, t.mark, t.right, t.bestTurnRun);
    // Only categories in the map are written. A stored category that is missing from it keeps its
    // old number and is not reset.
    for (const auto& [category, right] : t.rightIn)
        c->later(
            "INSERT INTO badge_category_tallies (player_id, category, right_answers) VALUES (?,?,?) "
            "ON CONFLICT(player_id, category) DO UPDATE SET right_answers=excluded.right_answers",
            player, category, right);
}

// The same as the other overload, except that only the categories named in changed are written,
// which spares statements when few of them moved. The mark and the totals are written even if
// changed is empty.
void SqlStore::putAnswerTally(Id player, const AnswerTallyRow& t, const std::set<std::string>& changed) {
    Conn c(*this);
    c->later(
        "INSERT INTO badge_tallies (player_id, answer_mark, right_answers, best_turn_run) VALUES (?,?,?,?) "
        "ON CONFLICT(player_id) DO UPDATE SET answer_mark=excluded.answer_mark, "
        "right_answers=excluded.right_answers, best_turn_run=excluded.best_turn_run",
        player, t.mark, t.right, t.bestTurnRun);
    for (const auto& category : changed) {
        const auto it = t.rightIn.find(category);
        // A changed category that the tally does not have is stored as 0. With 4 right answers in
        // one category and none listed for another, naming both writes 4 and 0.
        c->later(
            "INSERT INTO badge_category_tallies (player_id, category, right_answers) VALUES (?,?,?) "
            "ON CONFLICT(player_id, category) DO UPDATE SET right_answers=excluded.right_answers",
            player, category, it == t.rightIn.end() ? 0 : it->second);
    }
}

// Wheel, daily reward and reward credits

void SqlStore::insertSpin(Id player, const std::string& prize, Time when) {
    Conn c(*this);
    c->exec("INSERT INTO spins (player_id, prize, created) VALUES (?,?,?)", player, prize, when);
}

int SqlStore::spinsSince(Id player, Time since) {
    Conn c(*this);
    return c->count("SELECT COUNT(*) FROM spins WHERE player_id=? AND created>=?", player, since);
}

std::optional<DailyClaimRow> SqlStore::dailyClaim(Id player, long long day) {
    Conn c(*this);
    std::optional<DailyClaimRow> out;
    c->each(
        "SELECT player_id, day, credits, claimed FROM daily_claims WHERE player_id=? AND day=?",
        [&](const SqlRow& r) {
            out = DailyClaimRow{r.int64(0), r.int64(1), r.int32(2), r.int64(3)};
        },
        player, day);
    return out;
}

// A second write for the same player and day replaces the credits and the time; it does not add to
// them.
void SqlStore::putDailyClaim(const DailyClaimRow& r) {
    Conn c(*this);
    c->exec(
        "INSERT INTO daily_claims (player_id, day, credits, claimed) VALUES (?,?,?,?) "
        "ON CONFLICT(player_id, day) DO UPDATE SET credits=excluded.credits, claimed=excluded.claimed",
        r.playerId, r.day, r.credits, r.claimed);
}

// Ascending days, one entry per claim, as claimDays in the badge facts has them.
std::vector<long long> SqlStore::claimDays(Id player) {
    Conn c(*this);
    std::vector<long long> out;
    c->each(
        "SELECT day FROM daily_claims WHERE player_id=? ORDER BY day",
        [&](const SqlRow& r) { out.push_back(r.int64(0)); }, player);
    return out;
}

void SqlStore::insertCredit(Id player, const std::string& kind, int quantity, Time when) {
    Conn c(*this);
    c->exec("INSERT INTO reward_credits (player_id, kind, quantity, created) VALUES (?,?,?,?)", player, kind, quantity,
            when);
}

// Counts the credits given and not their quantity: one credit with quantity 5 counts as 1.
int SqlStore::creditsSince(Id player, const std::string& kind, Time since) {
    Conn c(*this);
    return c->count("SELECT COUNT(*) FROM reward_credits WHERE player_id=? AND kind=? AND created>=?", player, kind,
                    since);
}

void SqlStore::setAvailableReward(Id player, bool available) {
    Conn c(*this);
    c->later("UPDATE players SET available_reward=? WHERE id=?", available, player);
}

}  // namespace quizserver

/*
 * Ties the database's column names to the members of the row structs, one table description per
 * row type. Each accessor builds its description on the first call and hands out the same constant
 * object from then on, so the accessors share no state with each other and may be called in any
 * order. Most entries pair a member pointer with a column name; the wrong answers of a proposal, a
 * list in the struct but separate columns in the table, get hand-written read and write functions
 * instead. No SQL runs here: the descriptions are data for the code that asks for them.
 */
#include "server/store/Tables.h"

namespace quizserver {

// The string is the name on the database side and the member pointer the one on the C++ side, and
// they need not match: country is stored as country_id, livesAnchor as lives_anchor. Renaming a
// member leaves the stored data alone, while changing a string points the entry at another column,
// which the schema must then have.
const Table<PlayerRow>& playersTable() {
    using P = PlayerRow;
    // A function-local static is built by the first caller, and threads arriving meanwhile wait
    // for it, so no lock is needed here. It also spares callers from depending on the order in
    // which globals of different source files are initialised.
    static const Table<P> table("players", {
                                               column<&P::id>("id"),
                                               column<&P::type>("type"),
                                               column<&P::name>("name"),
                                               column<&P::firstName>("first_name"),
                                               column<&P::lastName>("last_name"),
                                               column<&P::email>("email"),
                                               column<&P::avatar>("avatar"),
                                               column<&P::country>("country_id"),
                                               column<&P::socialName>("social_name"),
                                               column<&P::coins>("coins"),
                                               column<&P::gems>("gems"),
                                               column<&P::lives>("lives"),
                                               column<&P::livesAnchor>("lives_anchor"),
                                               column<&P::exp>("exp"),
                                               column<&P::games>("games"),
                                               column<&P::win>("win"),
                                               column<&P::loses>("loses"),
                                               column<&P::removeAds>("remove_ads"),
                                               column<&P::availableReward>("available_reward"),
                                               column<&P::botLevel>("bot_level"),
                                               column<&P::leagueId>("league_id"),
                                               column<&P::leagueRank>("league_rank"),
                                               column<&P::leagueExp>("league_exp"),
                                               column<&P::previousLeagueRank>("previous_league_rank"),
                                               column<&P::countryBonus>("country_bonus"),
                                               column<&P::countryBonusHebdo>("country_bonus_hebdo"),
                                               column<&P::lastActive>("last_active"),
                                               column<&P::created>("created"),
                                           });
    return table;
}

// The compiler checks the member but not the string: a misspelt member fails to build, a misspelt
// column name shows up only once SQL uses it.
const Table<SessionRow>& sessionsTable() {
    using S = SessionRow;
    static const Table<S> table("sessions", {
                                                column<&S::id>("id"),
                                                column<&S::type>("type"),
                                                column<&S::category>("category"),
                                                column<&S::created>("created"),
                                                column<&S::lastMove>("last_move"),
                                                column<&S::finished>("finished"),
                                                column<&S::winner>("winner"),
                                            });
    return table;
}

// The names exp, coins and gems also exist in players, and id in every table described here, so a
// query joining these tables has to qualify them or the database rejects them as ambiguous.
const Table<GameRow>& gamesTable() {
    using G = GameRow;
    static const Table<G> table("games", {
                                             column<&G::id>("id"),
                                             column<&G::sessionId>("session_id"),
                                             column<&G::playerId>("player_id"),
                                             column<&G::state>("state"),
                                             column<&G::score>("score"),
                                             column<&G::exp>("exp"),
                                             column<&G::coins>("coins"),
                                             column<&G::gems>("gems"),
                                             column<&G::wrong>("wrong"),
                                             column<&G::answered>("answered"),
                                             column<&G::timeUsed>("time_used"),
                                             column<&G::bonusUses>("bonus_uses"),
                                             column<&G::removed>("removed"),
                                             column<&G::lastPoke>("last_poke"),
                                             column<&G::pendingQuestion>("pending_question"),
                                             column<&G::pendingLang>("pending_lang"),
                                             column<&G::pendingSince>("pending_since"),
                                             column<&G::created>("created"),
                                         });
    return table;
}

const Table<AnswerRow>& answersTable() {
    using A = AnswerRow;
    static const Table<A> table("answers", {
                                               column<&A::id>("id"),
                                               column<&A::gameId>("game_id"),
                                               column<&A::questionId>("question_id"),
                                               column<&A::correct>("correct"),
                                               column<&A::duration>("duration"),
                                               column<&A::response>("response"),
                                               column<&A::lang>("lang"),
                                               column<&A::created>("created"),
                                           });
    return table;
}

// The time column is called date here, where the other five tables have created; SQL written for
// those cannot be reused unchanged.
const Table<MessageRow>& messagesTable() {
    using M = MessageRow;
    static const Table<M> table("messages", {
                                                column<&M::id>("id"),
                                                column<&M::sessionId>("session_id"),
                                                column<&M::senderId>("sender_id"),
                                                column<&M::receiverId>("receiver_id"),
                                                column<&M::text>("text"),
                                                column<&M::date>("date"),
                                                column<&M::seen>("seen"),
                                            });
    return table;
}

namespace {
// The three wrong answers are three columns.
template <size_t K>
Column<ProposalRow> wrongAnswer(const char* name) {
    // K is the zero-based place in the list while the column names count from 1:
    // wrongAnswer<2>("wrong3") handles p.wrong[2]. When the list is too short, say one entry with
    // K = 2, the value is made from an empty string_view rather than by indexing past the end.
    return {
        name,
        [](const ProposalRow& p) { return p.wrong.size() > K ? SqlValue(p.wrong[K]) : SqlValue(std::string_view()); },
        [](ProposalRow& p, const SqlRow& r, int c) {
            // Only grows the list, so the columns may be read in any order: reading wrong3 first
            // makes three entries, and wrong1 later fills entry 0 without cutting the others off.
            if (p.wrong.size() <= K) p.wrong.resize(K + 1);
            // c is the column's position in the result being read and is unrelated to K.
            p.wrong[K] = r.text(c);
        }};
}
}  // namespace

// Thirteen columns come from eleven members, as wrong spreads over three. A proposal saved with
// two wrong answers therefore has three entries once all its columns are read back, so the list's
// size does not tell how many were given. Entries from the fourth on have no column here; keeping
// one would take a wrongAnswer<3> entry and a column added to the schema by a migration.
const Table<ProposalRow>& proposalsTable() {
    using P = ProposalRow;
    static const Table<P> table("proposals", {
                                                 column<&P::id>("id"),
                                                 column<&P::creatorId>("creator_id"),
                                                 column<&P::category>("category"),
                                                 column<&P::correct>("correct"),
                                                 wrongAnswer<0>("wrong1"),
                                                 wrongAnswer<1>("wrong2"),
                                                 wrongAnswer<2>("wrong3"),
                                                 column<&P::countries>("countries"),
                                                 column<&P::name>("name"),
                                                 column<&P::language>("language"),
                                                 column<&P::picture>("picture"),
                                                 column<&P::status>("status"),
                                                 column<&P::created>("created"),
                                             });
    return table;
}

}  // namespace quizserver

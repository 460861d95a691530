/*
 * Builds the PostgreSQL schema as numbered SQL scripts that match the SQLite list step by step.
 * Tables, columns and index names are kept the same, so a change to one list needs its counterpart
 * in the other under the same number. As there, the steps depend on their predecessors and must
 * run in order, once each. Many scripts hold several statements, which PostgreSQL accepts in one
 * plain query but not in a prepared one.
 */
#include "server/store/Migrations.h"

namespace quizserver {

// The SQLite steps in PostgreSQL's words, number for number: BIGINT for every integer,
// BIGSERIAL keys, and a `rowid` column where rows are listed in the order they were written.
const std::vector<Migration>& postgresMigrations() {
    // SQLite gives these tables a hidden rowid; PostgreSQL has none, so social_identities,
    // player_badges, follows, blocks and devices declare one, filled from a sequence. It has no
    // unique constraint and is meant for ordering, not as a key. Flags such as finished, seen and
    // removed are BIGINT as well, so they are compared with 0 and 1 and not with true and false.
    // BIGSERIAL numbers can have gaps, since a rolled-back insert does not return its number, and
    // an insert that names its own id does not advance the sequence. REFERENCES is enforced on
    // every connection here, so a player must exist before rows that point to it.
    static const std::vector<Migration> steps = {
        {1, R"sql(
CREATE TABLE players (
  id BIGSERIAL PRIMARY KEY,
  type TEXT NOT NULL,
  name TEXT NOT NULL,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL DEFAULT '',
  email TEXT,
  avatar TEXT NOT NULL DEFAULT '',
  country_id TEXT,
  social_name TEXT NOT NULL DEFAULT '',
  coins BIGINT NOT NULL DEFAULT 0,
  gems BIGINT NOT NULL DEFAULT 0,
  lives BIGINT NOT NULL DEFAULT 5,
  lives_anchor BIGINT NOT NULL DEFAULT 0,
  exp BIGINT NOT NULL DEFAULT 0,
  games BIGINT NOT NULL DEFAULT 0,
  win BIGINT NOT NULL DEFAULT 0,
  loses BIGINT NOT NULL DEFAULT 0,
  remove_ads BIGINT NOT NULL DEFAULT 0,
  available_reward BIGINT NOT NULL DEFAULT 0,
  bot_level BIGINT NOT NULL DEFAULT 0,
  league_id BIGINT NOT NULL DEFAULT 0,
  league_rank BIGINT NOT NULL DEFAULT 0,
  league_exp BIGINT NOT NULL DEFAULT 0,
  previous_league_rank BIGINT NOT NULL DEFAULT 0,
  country_bonus BIGINT NOT NULL DEFAULT 0,
  country_bonus_hebdo BIGINT NOT NULL DEFAULT 0,
  last_active BIGINT NOT NULL DEFAULT 0,
  created BIGINT NOT NULL
);
CREATE INDEX players_active ON players(type, last_active);

CREATE TABLE auth_tokens (
  token_hash TEXT PRIMARY KEY,
  player_id BIGINT NOT NULL REFERENCES players(id),
  kind TEXT NOT NULL
);

CREATE TABLE social_identities (
  rowid BIGSERIAL,
  token_hash TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  email TEXT NOT NULL DEFAULT '',
  player_id BIGINT REFERENCES players(id),
  created BIGINT NOT NULL
);

CREATE TABLE player_badges (
  rowid BIGSERIAL,
  player_id BIGINT NOT NULL REFERENCES players(id),
  badge_id TEXT NOT NULL,
  seen BIGINT NOT NULL DEFAULT 0,
  available BIGINT NOT NULL DEFAULT 0,
  percent BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (player_id, badge_id)
);

CREATE TABLE follows (
  rowid BIGSERIAL,
  player_id BIGINT NOT NULL REFERENCES players(id),
  friend_id BIGINT NOT NULL REFERENCES players(id),
  created BIGINT NOT NULL,
  PRIMARY KEY (player_id, friend_id)
);

CREATE TABLE blocks (
  rowid BIGSERIAL,
  player_id BIGINT NOT NULL REFERENCES players(id),
  blocked_id BIGINT NOT NULL REFERENCES players(id),
  created BIGINT NOT NULL,
  PRIMARY KEY (player_id, blocked_id)
);

CREATE TABLE devices (
  rowid BIGSERIAL,
  push_token_hash TEXT PRIMARY KEY,
  player_id BIGINT NOT NULL REFERENCES players(id),
  device_type TEXT NOT NULL DEFAULT '',
  language TEXT NOT NULL DEFAULT '',
  os_version TEXT NOT NULL DEFAULT '',
  app_version TEXT NOT NULL DEFAULT '',
  updated BIGINT NOT NULL
);
CREATE INDEX devices_player ON devices(player_id);

CREATE TABLE push_registrations (
  app_instance_id TEXT PRIMARY KEY,
  token_hash TEXT NOT NULL UNIQUE,
  created BIGINT NOT NULL
);

CREATE TABLE sessions (
  id BIGSERIAL PRIMARY KEY,
  type TEXT NOT NULL,
  category TEXT NOT NULL DEFAULT '',
  created BIGINT NOT NULL,
  last_move BIGINT NOT NULL,
  finished BIGINT NOT NULL DEFAULT 0,
  winner BIGINT REFERENCES players(id)
);
CREATE INDEX sessions_open ON sessions(finished, type, last_move);

CREATE TABLE games (
  id BIGSERIAL PRIMARY KEY,
  session_id BIGINT NOT NULL REFERENCES sessions(id),
  player_id BIGINT NOT NULL REFERENCES players(id),
  state TEXT NOT NULL,
  score BIGINT NOT NULL DEFAULT 0,
  exp BIGINT NOT NULL DEFAULT 0,
  coins BIGINT NOT NULL DEFAULT 0,
  gems BIGINT NOT NULL DEFAULT 0,
  wrong BIGINT NOT NULL DEFAULT 0,
  answered BIGINT NOT NULL DEFAULT 0,
  time_used BIGINT NOT NULL DEFAULT 0,
  bonus_uses BIGINT NOT NULL DEFAULT 0,
  removed BIGINT NOT NULL DEFAULT 0,
  last_poke BIGINT,
  pending_question BIGINT,
  pending_lang TEXT NOT NULL DEFAULT '',
  pending_since BIGINT NOT NULL DEFAULT 0,
  created BIGINT NOT NULL
);
CREATE INDEX games_session ON games(session_id);
CREATE INDEX games_player ON games(player_id);

CREATE TABLE answers (
  id BIGSERIAL PRIMARY KEY,
  game_id BIGINT NOT NULL REFERENCES games(id),
  question_id BIGINT NOT NULL,
  correct BIGINT NOT NULL,
  duration BIGINT NOT NULL,
  response TEXT NOT NULL,
  lang TEXT NOT NULL,
  created BIGINT NOT NULL
);
CREATE INDEX answers_game ON answers(game_id);

CREATE TABLE question_numbers (
  id BIGSERIAL PRIMARY KEY,
  text_id TEXT NOT NULL UNIQUE
);

CREATE TABLE seen_questions (
  player_id BIGINT NOT NULL,
  category TEXT NOT NULL,
  question_id BIGINT NOT NULL,
  PRIMARY KEY (player_id, category, question_id)
);

CREATE TABLE question_stats (
  question_id BIGINT PRIMARY KEY,
  asked BIGINT NOT NULL DEFAULT 0,
  right_answers BIGINT NOT NULL DEFAULT 0
);

CREATE TABLE messages (
  id BIGSERIAL PRIMARY KEY,
  session_id BIGINT NOT NULL REFERENCES sessions(id),
  sender_id BIGINT NOT NULL,
  receiver_id BIGINT NOT NULL,
  text TEXT NOT NULL,
  date BIGINT NOT NULL,
  seen BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX messages_session ON messages(session_id);

CREATE TABLE events (
  id BIGSERIAL PRIMARY KEY,
  player_id BIGINT NOT NULL,
  kind TEXT NOT NULL,
  created BIGINT NOT NULL
);
CREATE INDEX events_player ON events(player_id, kind);
)sql"},
        {2, R"sql(
CREATE INDEX follows_friend ON follows(friend_id);
CREATE INDEX blocks_blocked ON blocks(blocked_id);
CREATE INDEX answers_created ON answers(created);
CREATE INDEX messages_sender ON messages(sender_id);
CREATE INDEX players_exp ON players(exp);
CREATE INDEX players_league ON players(league_id);

CREATE TABLE follow_history (
  player_id BIGINT NOT NULL REFERENCES players(id),
  friend_id BIGINT NOT NULL REFERENCES players(id),
  created BIGINT NOT NULL,
  PRIMARY KEY (player_id, friend_id)
);

CREATE TABLE leagues (
  id BIGSERIAL PRIMARY KEY,
  created BIGINT NOT NULL
);

CREATE TABLE league_weeks (
  week_start BIGINT PRIMARY KEY
);

CREATE TABLE league_marks (
  player_id BIGINT PRIMARY KEY REFERENCES players(id),
  answer_mark BIGINT NOT NULL
);

CREATE TABLE league_counted_duels (
  player_id BIGINT NOT NULL REFERENCES players(id),
  session_id BIGINT NOT NULL REFERENCES sessions(id),
  PRIMARY KEY (player_id, session_id)
);

CREATE TABLE league_results (
  player_id BIGINT NOT NULL REFERENCES players(id),
  week_start BIGINT NOT NULL,
  league_id BIGINT NOT NULL,
  rank BIGINT NOT NULL,
  exp BIGINT NOT NULL,
  reward BIGINT NOT NULL,
  PRIMARY KEY (player_id, week_start)
);

CREATE TABLE spins (
  id BIGSERIAL PRIMARY KEY,
  player_id BIGINT NOT NULL REFERENCES players(id),
  prize TEXT NOT NULL,
  created BIGINT NOT NULL
);
CREATE INDEX spins_player ON spins(player_id, created);

CREATE TABLE daily_claims (
  player_id BIGINT NOT NULL REFERENCES players(id),
  day BIGINT NOT NULL,
  credits BIGINT NOT NULL DEFAULT 0,
  claimed BIGINT NOT NULL,
  PRIMARY KEY (player_id, day)
);

CREATE TABLE reward_credits (
  id BIGSERIAL PRIMARY KEY,
  player_id BIGINT NOT NULL REFERENCES players(id),
  kind TEXT NOT NULL,
  quantity BIGINT NOT NULL,
  created BIGINT NOT NULL
);
CREATE INDEX reward_credits_player ON reward_credits(player_id, kind, created);

CREATE TABLE proposals (
  id BIGSERIAL PRIMARY KEY,
  creator_id BIGINT NOT NULL REFERENCES players(id),
  category TEXT NOT NULL,
  correct TEXT NOT NULL,
  wrong1 TEXT NOT NULL,
  wrong2 TEXT NOT NULL,
  wrong3 TEXT NOT NULL,
  countries TEXT NOT NULL,
  name TEXT NOT NULL,
  language TEXT NOT NULL,
  picture TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL,
  created BIGINT NOT NULL
);
CREATE INDEX proposals_status ON proposals(status, id);
CREATE INDEX proposals_creator ON proposals(creator_id, status);
)sql"},
        {3, R"sql(
CREATE TABLE badge_tallies (
  player_id BIGINT PRIMARY KEY REFERENCES players(id),
  answer_mark BIGINT NOT NULL,
  right_answers BIGINT NOT NULL,
  best_turn_run BIGINT NOT NULL
);

CREATE TABLE badge_category_tallies (
  player_id BIGINT NOT NULL REFERENCES players(id),
  category TEXT NOT NULL,
  right_answers BIGINT NOT NULL,
  PRIMARY KEY (player_id, category)
);
)sql"},
        {4, R"sql(
CREATE INDEX badge_category_tallies_best ON badge_category_tallies(category, right_answers);
)sql"},
        {5, R"sql(
-- A player's badges are read in list order on every record shown.
CREATE INDEX player_badges_order ON player_badges(player_id);
)sql"},
        {6, R"sql(
-- A player's own record carries its place in the overall and the country leaderboards,
-- counted in leaderboard order (exp descending, then id).
DROP INDEX players_exp;
CREATE INDEX players_rank ON players(exp, id);
CREATE INDEX players_country_rank ON players(country_id, exp, id);
)sql"},
        {7, R"sql(
-- Administrators are named by the operator by player id: nothing a player can choose.
CREATE TABLE administrators (
  player_id BIGINT PRIMARY KEY REFERENCES players(id),
  granted BIGINT NOT NULL
);
-- A social name linked to an account is that account's; the key (hashed) of an identity
-- made by the operator signs in to it again.
ALTER TABLE social_identities ADD COLUMN key_hash TEXT;
CREATE INDEX social_identities_linked_name ON social_identities(lower(name)) WHERE player_id IS NOT NULL;
)sql"},
        {8, R"sql(
-- App-instance ids are guests' bearer tokens, kept only as their hashes: this store has
-- always written them hashed, so there is nothing to convert.
SELECT 1;
)sql"},
    };
    // Some steps differ from SQLite in more than types. Step 5's index holds only player_id, so
    // listing badges in written order still needs a sort on the rowid column. Step 7 indexes
    // lower(name) in place of NOCASE: a query has to compare lower(name) and ask for linked rows
    // to use it, and letters beyond ASCII fold by the database's locale. Step 8 keeps its number
    // so that both lists stay level; its SELECT returns a row, which the runner must accept as
    // success. The list is built on the first call and lives until the program ends, so callers
    // may keep the reference.
    return steps;
}

}  // namespace quizserver

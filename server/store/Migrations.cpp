/*
 * Builds the SQLite schema as a list of numbered SQL scripts, from the first tables to later
 * indexes, tables and data changes. The list only describes the work: nothing here opens a
 * database or records which steps have run. Each script assumes the schema left by those before
 * it, so they have to be applied in ascending order and once each. Several steps hold many
 * statements in one string, so whoever runs them must execute the whole string and not just its
 * first statement.
 */
#include "server/store/Migrations.h"

namespace quizserver {

// Later steps rely on names from earlier ones. Step 6 drops the players_exp index that step 2
// made, and step 7 adds a column to social_identities from step 1, so skipping or swapping them
// fails. The CREATE statements have no IF NOT EXISTS: running a step twice stops with an error
// instead of passing silently. Step 8 is different, as its UPDATE would succeed a second time and
// hash the hashes, after which no app-instance id would match. SQLite checks the REFERENCES
// clauses only on connections that have foreign keys switched on.
const std::vector<Migration>& sqliteMigrations() {
    // AUTOINCREMENT keeps SQLite from giving a deleted row's id to a new one. Pair keys such as
    // (player_id, friend_id) allow one row per pair and direction, so A following B and B
    // following A are two rows. sessions_open puts last_move last, which suits a search for
    // unfinished sessions of one type up to a given time. Step 2 creates follow_history empty and
    // does not copy the follows already there. In step 3 the tallies have no defaults, so an
    // insert must supply each count.
    static const std::vector<Migration> steps = {
        {1, R"sql(
CREATE TABLE players (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  type TEXT NOT NULL,
  name TEXT NOT NULL,
  first_name TEXT NOT NULL,
  last_name TEXT NOT NULL DEFAULT '',
  email TEXT,
  avatar TEXT NOT NULL DEFAULT '',
  country_id TEXT,
  social_name TEXT NOT NULL DEFAULT '',
  coins INTEGER NOT NULL DEFAULT 0,
  gems INTEGER NOT NULL DEFAULT 0,
  lives INTEGER NOT NULL DEFAULT 5,
  lives_anchor INTEGER NOT NULL DEFAULT 0,
  exp INTEGER NOT NULL DEFAULT 0,
  games INTEGER NOT NULL DEFAULT 0,
  win INTEGER NOT NULL DEFAULT 0,
  loses INTEGER NOT NULL DEFAULT 0,
  remove_ads INTEGER NOT NULL DEFAULT 0,
  available_reward INTEGER NOT NULL DEFAULT 0,
  bot_level INTEGER NOT NULL DEFAULT 0,
  league_id INTEGER NOT NULL DEFAULT 0,
  league_rank INTEGER NOT NULL DEFAULT 0,
  league_exp INTEGER NOT NULL DEFAULT 0,
  previous_league_rank INTEGER NOT NULL DEFAULT 0,
  country_bonus INTEGER NOT NULL DEFAULT 0,
  country_bonus_hebdo INTEGER NOT NULL DEFAULT 0,
  last_active INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL
);
CREATE INDEX players_active ON players(type, last_active);

CREATE TABLE auth_tokens (
  token_hash TEXT PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id),
  kind TEXT NOT NULL
);

CREATE TABLE social_identities (
  token_hash TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  email TEXT NOT NULL DEFAULT '',
  player_id INTEGER REFERENCES players(id),
  created INTEGER NOT NULL
);

CREATE TABLE player_badges (
  player_id INTEGER NOT NULL REFERENCES players(id),
  badge_id TEXT NOT NULL,
  seen INTEGER NOT NULL DEFAULT 0,
  available INTEGER NOT NULL DEFAULT 0,
  percent INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (player_id, badge_id)
);

CREATE TABLE follows (
  player_id INTEGER NOT NULL REFERENCES players(id),
  friend_id INTEGER NOT NULL REFERENCES players(id),
  created INTEGER NOT NULL,
  PRIMARY KEY (player_id, friend_id)
);

CREATE TABLE blocks (
  player_id INTEGER NOT NULL REFERENCES players(id),
  blocked_id INTEGER NOT NULL REFERENCES players(id),
  created INTEGER NOT NULL,
  PRIMARY KEY (player_id, blocked_id)
);

CREATE TABLE devices (
  push_token_hash TEXT PRIMARY KEY,
  player_id INTEGER NOT NULL REFERENCES players(id),
  device_type TEXT NOT NULL DEFAULT '',
  language TEXT NOT NULL DEFAULT '',
  os_version TEXT NOT NULL DEFAULT '',
  app_version TEXT NOT NULL DEFAULT '',
  updated INTEGER NOT NULL
);
CREATE INDEX devices_player ON devices(player_id);

CREATE TABLE push_registrations (
  app_instance_id TEXT PRIMARY KEY,
  token_hash TEXT NOT NULL UNIQUE,
  created INTEGER NOT NULL
);

CREATE TABLE sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  type TEXT NOT NULL,
  category TEXT NOT NULL DEFAULT '',
  created INTEGER NOT NULL,
  last_move INTEGER NOT NULL,
  finished INTEGER NOT NULL DEFAULT 0,
  winner INTEGER REFERENCES players(id)
);
CREATE INDEX sessions_open ON sessions(finished, type, last_move);

CREATE TABLE games (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  session_id INTEGER NOT NULL REFERENCES sessions(id),
  player_id INTEGER NOT NULL REFERENCES players(id),
  state TEXT NOT NULL,
  score INTEGER NOT NULL DEFAULT 0,
  exp INTEGER NOT NULL DEFAULT 0,
  coins INTEGER NOT NULL DEFAULT 0,
  gems INTEGER NOT NULL DEFAULT 0,
  wrong INTEGER NOT NULL DEFAULT 0,
  answered INTEGER NOT NULL DEFAULT 0,
  time_used INTEGER NOT NULL DEFAULT 0,
  bonus_uses INTEGER NOT NULL DEFAULT 0,
  removed INTEGER NOT NULL DEFAULT 0,
  last_poke INTEGER,
  pending_question INTEGER,
  pending_lang TEXT NOT NULL DEFAULT '',
  pending_since INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL
);
CREATE INDEX games_session ON games(session_id);
CREATE INDEX games_player ON games(player_id);

CREATE TABLE answers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  game_id INTEGER NOT NULL REFERENCES games(id),
  question_id INTEGER NOT NULL,
  correct INTEGER NOT NULL,
  duration INTEGER NOT NULL,
  response TEXT NOT NULL,
  lang TEXT NOT NULL,
  created INTEGER NOT NULL
);
CREATE INDEX answers_game ON answers(game_id);

CREATE TABLE question_numbers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  text_id TEXT NOT NULL UNIQUE
);

CREATE TABLE seen_questions (
  player_id INTEGER NOT NULL,
  category TEXT NOT NULL,
  question_id INTEGER NOT NULL,
  PRIMARY KEY (player_id, category, question_id)
);

CREATE TABLE question_stats (
  question_id INTEGER PRIMARY KEY,
  asked INTEGER NOT NULL DEFAULT 0,
  right_answers INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  session_id INTEGER NOT NULL REFERENCES sessions(id),
  sender_id INTEGER NOT NULL,
  receiver_id INTEGER NOT NULL,
  text TEXT NOT NULL,
  date INTEGER NOT NULL,
  seen INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX messages_session ON messages(session_id);

CREATE TABLE events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id INTEGER NOT NULL,
  kind TEXT NOT NULL,
  created INTEGER NOT NULL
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
  player_id INTEGER NOT NULL REFERENCES players(id),
  friend_id INTEGER NOT NULL REFERENCES players(id),
  created INTEGER NOT NULL,
  PRIMARY KEY (player_id, friend_id)
);

CREATE TABLE leagues (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  created INTEGER NOT NULL
);

CREATE TABLE league_weeks (
  week_start INTEGER PRIMARY KEY
);

CREATE TABLE league_marks (
  player_id INTEGER PRIMARY KEY REFERENCES players(id),
  answer_mark INTEGER NOT NULL
);

CREATE TABLE league_counted_duels (
  player_id INTEGER NOT NULL REFERENCES players(id),
  session_id INTEGER NOT NULL REFERENCES sessions(id),
  PRIMARY KEY (player_id, session_id)
);

CREATE TABLE league_results (
  player_id INTEGER NOT NULL REFERENCES players(id),
  week_start INTEGER NOT NULL,
  league_id INTEGER NOT NULL,
  rank INTEGER NOT NULL,
  exp INTEGER NOT NULL,
  reward INTEGER NOT NULL,
  PRIMARY KEY (player_id, week_start)
);

CREATE TABLE spins (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id INTEGER NOT NULL REFERENCES players(id),
  prize TEXT NOT NULL,
  created INTEGER NOT NULL
);
CREATE INDEX spins_player ON spins(player_id, created);

CREATE TABLE daily_claims (
  player_id INTEGER NOT NULL REFERENCES players(id),
  day INTEGER NOT NULL,
  credits INTEGER NOT NULL DEFAULT 0,
  claimed INTEGER NOT NULL,
  PRIMARY KEY (player_id, day)
);

CREATE TABLE reward_credits (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id INTEGER NOT NULL REFERENCES players(id),
  kind TEXT NOT NULL,
  quantity INTEGER NOT NULL,
  created INTEGER NOT NULL
);
CREATE INDEX reward_credits_player ON reward_credits(player_id, kind, created);

CREATE TABLE proposals (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  creator_id INTEGER NOT NULL REFERENCES players(id),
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
  created INTEGER NOT NULL
);
CREATE INDEX proposals_status ON proposals(status, id);
CREATE INDEX proposals_creator ON proposals(creator_id, status);
)sql"},
        {3, R"sql(
CREATE TABLE badge_tallies (
  player_id INTEGER PRIMARY KEY REFERENCES players(id),
  answer_mark INTEGER NOT NULL,
  right_answers INTEGER NOT NULL,
  best_turn_run INTEGER NOT NULL
);

CREATE TABLE badge_category_tallies (
  player_id INTEGER NOT NULL REFERENCES players(id),
  category TEXT NOT NULL,
  right_answers INTEGER NOT NULL,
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
  player_id INTEGER PRIMARY KEY REFERENCES players(id),
  granted INTEGER NOT NULL
);
-- A social name linked to an account is that account's; the key (hashed) of an identity
-- made by the operator signs in to it again.
ALTER TABLE social_identities ADD COLUMN key_hash TEXT;
CREATE INDEX social_identities_linked_name ON social_identities(name COLLATE NOCASE) WHERE player_id IS NOT NULL;
)sql"},
        {8, R"sql(
-- App-instance ids are guests' bearer tokens: kept only as their hashes, like every token.
UPDATE push_registrations SET app_instance_id = token_hash(app_instance_id);
)sql"},
    };
    // Step 5's index also carries SQLite's hidden rowid, so one player's badges come out in the
    // order written, while the primary key would sort them by badge_id. Step 6 lets a place be
    // counted from index ranges: for exp 500 and id 7, the rows above 500, plus those at 500 with
    // an id below 7, plus one. Step 7's name index covers only linked identities, and NOCASE folds
    // only ASCII letters. Step 8 calls token_hash, which is not built into SQLite: the connection
    // must have that function registered before the step runs.
    return steps;
}

}  // namespace quizserver

/*
 * Turns views of players, games, sessions, questions and catalog entries into the JSON the client
 * reads. Player and session records exist in two forms: a tree built by player(), game(),
 * message() and session(), and text written directly by the matching write functions through
 * Writer. Both forms must give the same bytes, so a field that is added, moved or renamed in one
 * has to change the same way in the other. Key order counts too, since ordered_json keeps the
 * order of insertion.
 */
#include "server/api/Records.h"

#include "server/core/Catalog.h"
#include "server/core/Countries.h"
#include "server/core/Dates.h"

#include <charconv>

namespace quizserver::records {

namespace {
Json optText(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }
Json optDate(const std::optional<Time>& t) { return t ? Json(isoDate(*t)) : Json(nullptr); }

// The records most calls answer with, written straight into one reserved string: building
// them as ordered JSON trees (a linear key search per field, an allocation per node) and
// dumping the tree was most of a `players/infos` call. The output is byte for byte what
// dumping the tree gives (the tests compare both).
class Writer {
public:
    // Only a reference is kept, so the string has to outlive the writer.
    explicit Writer(std::string& out) : out_(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // Meant to be chained as key(k).value(v). The flag tells the next comma() that a value follows
    // the colon and needs no separator.
    Writer& key(std::string_view k) {  // keys are our own ASCII names
        comma();
        out_ += '"';
        out_ += k;
        out_ += "\":";
        afterKey_ = true;
        return *this;
    }

    void value(std::string_view s) {
        comma();
        string(s);
    }
    // Without this overload a string literal would pick value(bool), since pointer to bool is a
    // built-in conversion and beats the one to string_view: "guest" would go out as true.
    void value(const char* s) { value(std::string_view(s)); }
    // Keeps a std::string from being ambiguous between the string_view and the optional overloads.
    void value(const std::string& s) { value(std::string_view(s)); }
    void value(bool b) {
        comma();
        out_ += b ? "true" : "false";
    }
    void value(std::int64_t n) {
        comma();
        // The longest value, -9223372036854775808, has 20 characters, so to_chars can't run out of
        // room and its error code needs no check.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, n);
        out_.append(buf, r.ptr);
    }
    // An int converts equally well to bool and to a 64-bit integer, so without this overload such
    // a call would not compile.
    void value(int n) { value(static_cast<std::int64_t>(n)); }
    void null() {
        comma();
        out_ += "null";
    }
    void value(const std::optional<std::string>& s) { s ? value(*s) : null(); }
    // A finished record written by another writer.
    void raw(std::string_view text) {
        // The text goes in unescaped, so it must already be one complete JSON value.
        comma();
        out_ += text;
    }

private:
    // The separator belongs to the enclosing level, so comma() has to run before the depth goes
    // up. The new level then starts with no element written.
    void open(char c) {
        comma();
        out_ += c;
        first_[++depth_] = true;
    }
    void close(char c) {
        out_ += c;
        --depth_;
    }
    // Runs before a key, a value or an opening bracket. For {"a":1,"b":2} the key a finds first_
    // set and writes nothing, the 1 finds afterKey_ set and clears it, and the key b finds first_
    // cleared and writes the comma. At depth -1 there is no enclosing container, so nothing is
    // written.
    void comma() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (depth_ >= 0) {
            if (!first_[depth_]) out_ += ',';
            first_[depth_] = false;
        }
    }
    void string(std::string_view s) {
        // One byte outside ASCII sends the whole string to the library, which adds the quotes
        // itself. Its dump() throws on invalid UTF-8, so such text fails here just as it does in
        // the tree form.
        for (const char ch : s)
            if (static_cast<unsigned char>(ch) >= 0x80) {
                // Non-ASCII text: the library checks the UTF-8 and escapes as it always did.
                out_ += Json(std::string(s)).dump();
                return;
            }
        out_ += '"';
        size_t plain = 0;  // start of the run not yet copied
        // Plain characters are copied in runs, not one at a time. For a"b the quote at i = 1
        // flushes the a, writes the escaped quote and leaves plain at 2; the append after the loop
        // then copies the b.
        for (size_t i = 0; i < s.size(); ++i) {
            const char ch = s[i];
            if (ch != '"' && ch != '\\' && static_cast<unsigned char>(ch) >= 0x20) continue;
            out_.append(s.data() + plain, i - plain);
            plain = i + 1;
            switch (ch) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\b': out_ += "\\b"; break;
                case '\f': out_ += "\\f"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                default: {  // the other control characters
                    static const char* digits = "0123456789abcdef";
                    out_ += "\\u00";
                    out_ += digits[(ch >> 4) & 15];
                    out_ += digits[ch & 15];
                }
            }
        }
        out_.append(s.data() + plain, s.size() - plain);
        out_ += '"';
    }

    std::string& out_;
    // Indexed by depth_, true until that level gets its first element. Nesting has to stay within
    // 16 levels; a badge in a list of sessions reaches 7 (list, session, games, game, player,
    // badges, badge).
    bool first_[16] = {};
    // Stays at -1 while no container is open.
    int depth_ = -1;
    bool afterKey_ = false;
};

void writeDate(Writer& w, const std::optional<Time>& t) { t ? w.value(isoDate(*t)) : w.null(); }

void writePlayer(Writer& w, const PlayerView& v) {
    const PlayerRow& p = v.row;
    // Built once, because each badge repeats it.
    const std::string id = playerIdentifier(p.id);
    w.beginObject();
    w.key("identifier").value(id);
    w.key("email").value(p.email);
    w.key("name").value(p.name);
    w.key("picture").value(v.pictureUrl);
    w.key("first_name").value(p.firstName);
    w.key("last_name").value(p.lastName);
    w.key("country_id").value(p.country);
    w.key("country_name").value(v.countryName);
    // Any type other than "guest" goes out as "facebook".
    w.key("type").value(p.type == "guest" ? "guest" : "facebook");
    w.key("coins").value(p.coins);
    w.key("gems").value(p.gems);
    w.key("next_lives_date").value(isoDate(v.nextLivesDate));
    w.key("lives").value(p.lives);
    w.key("country_bonus").value(p.countryBonus);
    w.key("country_bonus_hebdo").value(p.countryBonusHebdo);
    w.key("next_level_percent").value(v.nextLevelPercent);
    w.key("next_level_score").value(v.nextLevelScore);
    w.key("exp").value(p.exp);
    w.key("level").value(v.level);
    w.key("rank");
    // Ranks travel as strings, so rank 12 becomes "12"; a player without a rank gets null.
    v.rank ? w.value(std::to_string(*v.rank)) : w.null();
    w.key("country_rank");
    v.countryRank ? w.value(std::to_string(*v.countryRank)) : w.null();
    w.key("last_active").value(isoDate(p.lastActive));
    w.key("created_date").value(isoDate(p.created));
    w.key("games").value(p.games);
    w.key("win").value(p.win);
    w.key("loses").value(p.loses);
    w.key("remove_ads").value(p.removeAds);
    w.key("availble_reward").value(p.availableReward);
    w.key("roles").beginArray();
    for (const auto& r : v.roles) w.value(r);
    w.endArray();
    w.key("badges").beginArray();
    for (const auto& b : v.badges) {
        w.beginObject();
        w.key("player_id").value(id);
        w.key("badge_id").value(b.badgeId);
        w.key("seen").value(b.seen);
        w.key("available").value(b.available);
        w.key("percent").value(b.percent);
        w.endObject();
    }
    w.endArray();
    w.key("league_id").value(p.leagueId);
    w.key("league_rank").value(p.leagueRank);
    w.key("league_exp").value(p.leagueExp);
    w.key("previous_league_rank").value(p.previousLeagueRank);
    w.key("christmas_game_remaining").value(v.christmasRemaining);
    w.key("next_christmas_game_date");
    writeDate(w, v.nextChristmasGame);
    w.endObject();
}

// Text form of game(). It nests a full player record, which is why the reserved sizes below grow
// with the number of games.
void writeGame(Writer& w, const GameView& v) {
    const GameRow& g = v.game;
    w.beginObject();
    w.key("identifier").value(g.id);
    w.key("creation_date").value(isoDate(g.created));
    w.key("game_state").value(g.state);
    w.key("exp").value(g.exp);
    w.key("player");
    writePlayer(w, v.player);
    w.key("target").value(v.target);
    w.key("country_bonus").value(0);
    w.key("score").value(g.score);
    w.key("question_result_responses").beginArray();
    for (const auto& r : v.reviews) {
        w.beginObject();
        w.key("correct").value(r.correct);
        w.key("duration").value(r.duration);
        w.key("percent").value(r.percent);
        w.key("question").value(r.question);
        w.key("question_id").value(r.questionId);
        w.key("response").value(r.response);
        w.key("reported").value(false);
        w.endObject();
    }
    w.endArray();
    w.key("coins").value(g.coins);
    w.key("poke").value(v.poke);
    w.key("gems").value(g.gems);
    w.endObject();
}

void writeMessage(Writer& w, const MessageRow& m) {
    w.beginObject();
    w.key("text").value(m.text);
    w.key("sender_id").value(playerIdentifier(m.senderId));
    w.key("receiver_id").value(playerIdentifier(m.receiverId));
    w.key("date").value(isoDate(m.date));
    w.key("game_session_id").value(m.sessionId);
    w.key("message_id").value(m.id);
    w.key("seen").value(m.seen);
    w.endObject();
}

void writeSession(Writer& w, const SessionView& v) {
    w.beginObject();
    w.key("session_id").value(v.session.id);
    w.key("deleted_date");
    writeDate(w, v.deletedDate);
    w.key("games").beginArray();
    for (const auto& g : v.games) writeGame(w, g);
    w.endArray();
    w.key("messages").beginArray();
    for (const auto& m : v.messages) writeMessage(w, m);
    w.endArray();
    w.key("chat_available").value(v.chatAvailable);
    w.endObject();
}

constexpr size_t kPlayerBytes = 4096;  // a record with every badge is about 3.3 KB
}  // namespace

std::string playerText(const PlayerView& v) {
    std::string out;
    out.reserve(kPlayerBytes);
    Writer w(out);
    writePlayer(w, v);
    return out;
}

std::string sessionText(const SessionView& v) {
    std::string out;
    // One player-sized share per game, plus one for the session's own fields and messages: 2 games
    // reserve 4096 * 3 = 12288 bytes. A longer record still works, the string just reallocates.
    out.reserve(kPlayerBytes * (v.games.size() + 1));
    Writer w(out);
    writeSession(w, v);
    return out;
}

std::string sessionsText(const std::vector<SessionView>& list) {
    std::string out;
    // Allows two shares a session and two spare, so 10 sessions reserve 4096 * 2 * 11 = 90112
    // bytes.
    out.reserve(kPlayerBytes * 2 * (list.size() + 1));
    Writer w(out);
    w.beginArray();
    for (const auto& v : list) writeSession(w, v);
    w.endArray();
    return out;
}

// Tree form of playerText(); the leaderboards reach it through records::players.
Json player(const PlayerView& v) {
    const PlayerRow& p = v.row;
    // Starts as an array because a default Json is null, and a player without badges must send [].
    Json badges = Json::array();
    for (const auto& b : v.badges)
        badges.push_back(Json{{"player_id", playerIdentifier(p.id)},
                              {"badge_id", b.badgeId},
                              {"seen", b.seen},
                              {"available", b.available},
                              {"percent", b.percent}});
    // A null Json turns into an object at the first j[key], and the order of the assignments below
    // becomes the key order on the wire.
    Json j;
    j["identifier"] = playerIdentifier(p.id);
    j["email"] = optText(p.email);
    j["name"] = p.name;
    j["picture"] = optText(v.pictureUrl);
    j["first_name"] = p.firstName;
    j["last_name"] = p.lastName;
    j["country_id"] = optText(p.country);
    j["country_name"] = optText(v.countryName);
    j["type"] = p.type == "guest" ? "guest" : "facebook";
    j["coins"] = p.coins;
    j["gems"] = p.gems;
    j["next_lives_date"] = isoDate(v.nextLivesDate);
    j["lives"] = p.lives;
    j["country_bonus"] = p.countryBonus;
    j["country_bonus_hebdo"] = p.countryBonusHebdo;
    j["next_level_percent"] = v.nextLevelPercent;
    j["next_level_score"] = v.nextLevelScore;
    j["exp"] = p.exp;
    j["level"] = v.level;
    j["rank"] = v.rank ? Json(std::to_string(*v.rank)) : Json();
    j["country_rank"] = v.countryRank ? Json(std::to_string(*v.countryRank)) : Json();
    j["last_active"] = isoDate(p.lastActive);
    j["created_date"] = isoDate(p.created);
    j["games"] = p.games;
    j["win"] = p.win;
    j["loses"] = p.loses;
    j["remove_ads"] = p.removeAds;
    j["availble_reward"] = p.availableReward;
    j["roles"] = v.roles;
    j["badges"] = std::move(badges);
    j["league_id"] = p.leagueId;
    j["league_rank"] = p.leagueRank;
    j["league_exp"] = p.leagueExp;
    j["previous_league_rank"] = p.previousLeagueRank;
    j["christmas_game_remaining"] = v.christmasRemaining;
    j["next_christmas_game_date"] = optDate(v.nextChristmasGame);
    return j;
}

Json game(const GameView& v) {
    const GameRow& g = v.game;
    // An explicit array again, so a game without reviews sends [] like the text form.
    Json reviews = Json::array();
    for (const auto& r : v.reviews)
        reviews.push_back(Json{{"correct", r.correct},
                               {"duration", r.duration},
                               {"percent", r.percent},
                               {"question", r.question},
                               {"question_id", r.questionId},
                               {"response", r.response},
                               {"reported", false}});
    Json j;
    j["identifier"] = g.id;
    j["creation_date"] = isoDate(g.created);
    j["game_state"] = g.state;
    j["exp"] = g.exp;
    j["player"] = player(v.player);
    j["target"] = v.target;
    j["country_bonus"] = 0;
    j["score"] = g.score;
    j["question_result_responses"] = std::move(reviews);
    j["coins"] = g.coins;
    j["poke"] = v.poke;
    j["gems"] = g.gems;
    return j;
}

Json message(const MessageRow& m) {
    Json j;
    j["text"] = m.text;
    j["sender_id"] = playerIdentifier(m.senderId);
    j["receiver_id"] = playerIdentifier(m.receiverId);
    j["date"] = isoDate(m.date);
    j["game_session_id"] = m.sessionId;
    j["message_id"] = m.id;
    j["seen"] = m.seen;
    return j;
}

Json session(const SessionView& v) {
    Json games = Json::array();
    for (const auto& g : v.games) games.push_back(game(g));
    Json messages = Json::array();
    for (const auto& m : v.messages) messages.push_back(message(m));
    Json j;
    j["session_id"] = v.session.id;
    j["deleted_date"] = optDate(v.deletedDate);
    j["games"] = std::move(games);
    j["messages"] = std::move(messages);
    j["chat_available"] = v.chatAvailable;
    return j;
}

// The texts, number, category, difficulty and picture come from the view; the remaining keys get
// the same fixed values for each question.
Json question(const QuestionView& q) {
    Json j;
    j["question_id"] = q.number;
    j["answered"] = false;
    j["category"] = q.category;
    j["correct_answer"] = q.correct;
    j["difficulty"] = q.difficulty;
    // Reads the wrong answers by index, so q.incorrect must hold at least three.
    j["incorrect_answers"] = Json::array({q.incorrect[0], q.incorrect[1], q.incorrect[2]});
    j["question"] = q.question;
    j["type"] = "multiple";
    j["points"] = 1;
    j["mandatory"] = false;
    j["country"] = nullptr;
    j["dislike"] = 0;
    j["like"] = 0;
    j["picture"] = optText(q.pictureUrl);
    return j;
}

// An empty currency means there is none and goes out as null, not as an empty string.
Json country(const CountryEntry& c) {
    return Json{{"name", c.name},
                {"country_code", c.code},
                {"currency", c.currency.empty() ? Json(nullptr) : Json(c.currency)}};
}

Json language(const std::string& name, const std::string& code) { return Json{{"name", name}, {"code", code}}; }

// The end date is null for a category that has none.
Json category(const CategoryEntry& c) {
    return Json{{"id", c.id}, {"name", c.name}, {"end_daily_date", optDate(c.endDailyDate)}};
}

Json avatar(const std::string& id, const std::string& url) { return Json{{"id", id}, {"url", url}}; }

}  // namespace quizserver::records

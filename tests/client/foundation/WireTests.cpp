/*
 * Checks the JSON text exchanged with the server in both directions, by comparing whole written
 * strings and by reading replies back into records. The central rule is an asymmetry: reading
 * keeps a missing or null text apart from an empty one, while writing turns both into an empty
 * string and never writes null. Reading is strict about types, so one wrong value fails the whole
 * reply, yet lenient about unknown and missing keys. Most tests are tables of cases, where a new
 * record or rule usually means one more row.
 */
#include "client/foundation/JsonHelper.h"
#include "client/foundation/Records.h"
#include "client/foundation/Wire.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace orvanel;

// ---- Text ----

TEST(Text, NoValueIsNotTheEmptyText) {
    // A default Text and one made from a null pointer have no value, while "" is a value that
    // happens to be empty. str() and empty() give the same answer for both, so code that cares
    // about the difference must ask has() or compare.
    const Text none;
    const Text empty = "";
    // The cast gives the null the type const char*, so it takes the same path as a C string that
    // turns out to be null.
    const Text fromNull = static_cast<const char*>(nullptr);
    EXPECT_FALSE(none.has());
    EXPECT_FALSE(fromNull.has());
    EXPECT_TRUE(empty.has());
    EXPECT_EQ(none.str(), "");
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(empty.empty());
    // No value differs even from the empty text, but two Texts without value are equal to each
    // other.
    EXPECT_FALSE(none == "");
    EXPECT_FALSE(none == empty);
    EXPECT_TRUE(none == fromNull);
    EXPECT_TRUE(empty == "");
    EXPECT_TRUE(Text("YOUR_TURN") == GameStates::YOUR_TURN);
    EXPECT_TRUE(Text(std::string("fr")) == std::string("fr"));
    EXPECT_TRUE(std::string_view("fr") == Text("fr"));
    EXPECT_FALSE(Text("fr") == "en");
    Text reset = "x";
    // Resetting takes the value away altogether instead of leaving an empty text, which is why the
    // result equals none.
    reset.reset();
    EXPECT_EQ(reset, none);
}

// ---- writing ----

struct WriteCase {
    const char* what;
    // Filled while the table is being built, so every record of a table is written before the
    // first comparison. Being a std::string, it is compared by content with the C string below.
    std::string written;
    const char* expected;
};

// The expected strings are complete, so a missing key, a changed order or a null shows up as a
// difference. Fields never set still appear with their default.
TEST(WireWrite, RequestsCarryEveryKeyInOrderAndNeverNull) {
    // Only one of the two nested requests is filled in each game request. The other is still
    // written as an object with an empty field, as in "multiplayer_request":{"opponent_id":""} for
    // the solo game.
    GameRequest solo;
    solo.type = "SOLO";
    solo.solo_request = SoloRequest{"history"};

    GameRequest duel;
    duel.type = "MULTIPLAYER";
    duel.multiplayer_request = MultiplayerRequest{"RANDOM"};

    GuestRequest fromLogin;
    fromLogin.country_id = "fr";
    fromLogin.firebase_token = "app-instance-1";

    // The trailing {} is an email without value, and it is written as "".
    GuestRequest fromAvatar{"avatar_7", "ca", "app-instance-1", "new guest", {}};

    // The values follow the order of the fields: bonuses, correct, duration 7, game 3, session 12,
    // question 44, response. Neighbouring integers have the same type, so swapping two of them
    // would compile and only the expected text would reveal it.
    GameResultRequest answer{{100, 400}, true, 7, 3, 12, 44, "Paris"};
    GameResultRequest timeOut;
    timeOut.game_id = 3;
    timeOut.response = "";

    MessageRequest message;
    message.game_session_id = 9;
    message.sender_id = "p1";
    message.receiver_id = "p2";
    message.text = "Salut !";

    // Its questionId is left at 0, whereas the edited proposition below carries 5. Name, language
    // and picture are not set and come out as empty strings.
    PropositionRequest newProposition;
    newProposition.category_id = "music";
    newProposition.countries = "fr;ca";
    PropositionRequest edited{5,
                              "arts_literature",
                              Answer{"Hugo"},
                              {Answer{"Zola"}, Answer{"Balzac"}},
                              "fr",
                              "Qui a écrit Les Misérables ?",
                              "fr",
                              "https://x/y.png"};

    const WriteCase cases[] = {
        {"solo game", Wire::write(solo),
         R"({"multiplayer_request":{"opponent_id":""},"solo_request":{"category":"history"},"type":"SOLO"})"},
        {"random duel", Wire::write(duel),
         R"({"multiplayer_request":{"opponent_id":"RANDOM"},"solo_request":{"category":""},"type":"MULTIPLAYER"})"},
        {"guest from the login screen", Wire::write(fromLogin),
         R"({"avatar_id":"","country_id":"fr","firebase_token":"app-instance-1","name":"","email":""})"},
        {"guest from the avatar choice", Wire::write(fromAvatar),
         R"({"avatar_id":"avatar_7","country_id":"ca","firebase_token":"app-instance-1","name":"new guest","email":""})"},
        {"answer with bonuses", Wire::write(answer),
         R"({"price_bonus":[100,400],"correct":true,"duration":7,"game_id":3,"session_id":12,"question_id":44,"response":"Paris"})"},
        {"time-out", Wire::write(timeOut),
         R"({"price_bonus":[],"correct":false,"duration":0,"game_id":3,"session_id":0,"question_id":0,"response":""})"},
        {"chat message", Wire::write(message),
         R"({"game_session_id":9,"date":"","sender_id":"p1","receiver_id":"p2","text":"Salut !"})"},
        {"new proposition", Wire::write(newProposition),
         R"({"questionId":0,"category_id":"music","correct_answer":{"name":""},"incorrect_answers":[],"countries":"fr;ca","name":"","language":"","picture":""})"},
        {"edited proposition", Wire::write(edited),
         R"({"questionId":5,"category_id":"arts_literature","correct_answer":{"name":"Hugo"},"incorrect_answers":[{"name":"Zola"},{"name":"Balzac"}],"countries":"fr","name":"Qui a écrit Les Misérables ?","language":"fr","picture":"https://x/y.png"})"},
        {"daily reward purchase", Wire::write(PurchaseRequest{}), R"({"identifier":"","quantity":0})"},
        {"video reward", Wire::write(PurchaseRequest{"lives", 1}), R"({"identifier":"lives","quantity":1})"},
        {"gems spent", Wire::write(ItemUsedRequest{"gems", 4}), R"({"identifier":"gems","quantity":4})"},
        {"wheel", Wire::write(SpinRequest{1, 10}), R"({"price_id":1,"number":10})"},
        {"device", Wire::write(DeviceRequest{"android", "push-1", "en", {}, "0.1.0"}),
         R"({"device_type":"android","firebase_id":"push-1","language":"en","os_version":"","app_version":"0.1.0"})"},
        {"block", Wire::write(BlockedPlayerRequest{"p1", "p2"}), R"({"player_id":"p1","blocked_player_id":"p2"})"},
        {"profile", Wire::write(UpdatePlayerProfilRequest{"Ana", {}}), R"({"player_name":"Ana","url_image":""})"},
        {"follow", Wire::write(FollowRequest{"p2"}), R"({"friend_id":"p2"})"},
        {"picture", Wire::write(PictureUpdateRequest{}), R"({"picture":""})"},
        {"country", Wire::write(CountryUpdateRequest{"ci"}), R"({"country_code":"ci"})"},
        {"login change", Wire::write(ChangeLoginTypeRequest{"tok"}), R"({"facebook_token":"tok"})"},
        {"quotes, controls and UTF-8", Wire::write(Answer{"«\"a\\b\"»\n\t\x01 Côte d’Ivoire 日本"}),
         "{\"name\":\"«\\\"a\\\\b\\\"»\\n\\t\\u0001 Côte d’Ivoire 日本\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.written, c.expected);
    }
    // None of the records above is written like this: even one with nothing set lists its keys.
    EXPECT_EQ(Wire::noRecord, "{}");
}

TEST(WireWrite, RecordsWithoutValueAreWrittenAsTheirDefaults) {
    // Shared by both checks below, once alone and once nested in a game. The comparison is on
    // text, so each key must stay spelled exactly as the records write it, availble_reward
    // included.
    constexpr const char* defaultPlayer =
        R"({"identifier":"","email":"","name":"","picture":"","first_name":"","last_name":"","country_id":"",)"
        R"("country_name":"","type":"","coins":0,"gems":0,"next_lives_date":"","lives":0,"country_bonus":0,)"
        R"("country_bonus_hebdo":0,"next_level_percent":0,"next_level_score":0,"exp":0,"level":0,"rank":"",)"
        R"("country_rank":"","last_active":"","created_date":"","games":0,"win":0,"loses":0,"remove_ads":false,)"
        R"("availble_reward":false,"roles":[],"badges":[],"league_id":0,"league_rank":0,"league_exp":0,)"
        R"("previous_league_rank":0,"christmas_game_remaining":0,"next_christmas_game_date":""})";
    EXPECT_EQ(Wire::write(Player{}), defaultPlayer);

    GameSession session;
    // This game is given no player, yet a complete default player is written in its place. Reading
    // that text back would therefore yield a game that does have a player.
    session.games.emplace_back();
    const std::string written = Wire::write(session);
    EXPECT_EQ(written, std::string(R"({"session_id":0,"deleted_date":"","games":[{"identifier":0,"creation_date":"",)"
                                   R"("game_state":"","exp":0,"player":)") +
                           defaultPlayer +
                           R"(,"target":0,"country_bonus":0,"score":0,"question_result_responses":[],"coins":0,)"
                           R"("poke":false,"gems":0}],"messages":[],"chat_available":false})");
}

// The key list of each remaining record, so that a field left out of its description shows.
TEST(WireWrite, ServerRecordsKeepEveryKeyInOrder) {
    // Similar keys do not always share a type. question_id is text in QuestionReview but a number
    // in Question, and correct_answer is plain text in Proposition but an object in
    // PropositionRequest. The defaults "" and 0 make this visible.
    const WriteCase cases[] = {
        {"Badge", Wire::write(Badge{}), R"({"player_id":"","badge_id":"","seen":false,"available":false,"percent":0})"},
        {"BadgeId", Wire::write(BadgeId{}), R"({"id":""})"},
        {"Avatar", Wire::write(Avatar{}), R"({"id":"","url":""})"},
        {"LeagueInfo", Wire::write(LeagueInfo{}), R"({"end_date":"","id":0})"},
        {"VersusResponse", Wire::write(VersusResponse{}), R"({"game":0,"win":0,"lost":0})"},
        {"CategoriesPerformanceResponse", Wire::write(CategoriesPerformanceResponse{}),
         R"({"category_id":"","percent":""})"},
        {"Country", Wire::write(Country{}), R"({"name":"","country_code":"","currency":""})"},
        {"Language", Wire::write(Language{}), R"({"name":"","code":""})"},
        {"Category", Wire::write(Category{}), R"({"id":"","name":"","end_daily_date":""})"},
        {"CountryLoginResponse", Wire::write(CountryLoginResponse{}), R"({"continent":"","countryCode":"","city":""})"},
        {"QuestionReview", Wire::write(QuestionReview{}),
         R"({"correct":false,"duration":0,"percent":0,"question":"","question_id":"","response":"","reported":false})"},
        {"Question", Wire::write(Question{}),
         R"({"question_id":0,"answered":false,"category":"","correct_answer":"","difficulty":"",)"
         R"("incorrect_answers":[],"question":"","type":"","points":0,"mandatory":false,"country":"",)"
         R"("dislike":0,"like":0,"picture":""})"},
        {"Message", Wire::write(Message{}),
         R"({"text":"","sender_id":"","receiver_id":"","date":"","game_session_id":0,"message_id":0,"seen":false})"},
        {"Proposition", Wire::write(Proposition{}),
         R"({"questionId":0,"category_id":"","correct_answer":"","approvers":[],"incorrect_answers":[],)"
         R"("countries":"","creator":"","difficulty":"","name":"","language":"","picture":""})"},
        {"Bonus", Wire::write(Bonus{"fifty", 100}), R"({"identifier":"fifty","price":100})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.written, c.expected);
    }
}

// ---- reading ----

TEST(WireRead, AbsentAndNullKeysLeaveFieldsEmpty) {
    // A missing key and a null both leave the field without value, while "" gives it an empty one.
    // The identifier is checked in every row to show that the null does not disturb the other
    // keys.
    const struct {
        const char* json;
        bool has;
        const char* value;
    } cases[] = {
        {R"({"identifier":"p1"})", false, ""},
        {R"({"identifier":"p1","country_id":null})", false, ""},
        {R"({"identifier":"p1","country_id":""})", true, ""},
        {R"({"identifier":"p1","country_id":"global"})", true, "global"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto player = Wire::read<Player>(c.json);
        ASSERT_TRUE(player);
        EXPECT_EQ(player->identifier, "p1");
        EXPECT_EQ(player->country_id.has(), c.has);
        EXPECT_EQ(player->country_id.str(), c.value);
    }

    // Null is accepted for numbers, flags and lists too. They have no separate state for a missing
    // value, so they stay at 0, false or empty.
    const auto nulls =
        Wire::read<Player>(R"({"coins":null,"remove_ads":null,"roles":null,"badges":null,"picture":null})");
    ASSERT_TRUE(nulls);
    EXPECT_EQ(nulls->coins, 0);
    EXPECT_FALSE(nulls->remove_ads);
    EXPECT_TRUE(nulls->roles.empty());
    EXPECT_TRUE(nulls->badges.empty());
    EXPECT_FALSE(nulls->picture.has());

    // A nested record can be missing: null and an absent key leave no player, while {} makes one
    // whose fields are all defaults.
    const auto game = Wire::read<Game>(R"({"identifier":4,"player":null})");
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->player.has_value());
    EXPECT_FALSE(Wire::read<Game>(R"({"identifier":4})")->player.has_value());
    EXPECT_TRUE(Wire::read<Game>(R"({"player":{}})")->player.has_value());

    // A null inside a list is an element left empty.
    const auto question = Wire::read<Question>(R"({"incorrect_answers":["a",null]})");
    ASSERT_TRUE(question);
    // The null still takes its place, so the list keeps its length and the positions of the other
    // elements.
    ASSERT_EQ(question->incorrect_answers.size(), 2u);
    EXPECT_FALSE(question->incorrect_answers[1].has());
}

TEST(WireRead, UnknownKeysAreIgnored) {
    // Unknown values are skipped whatever their type or depth. Key names are case-sensitive:
    // "Coins" counts as unknown, otherwise its text would fail the read or disturb the 30.
    const auto player = Wire::read<Player>(
        R"({"identifier":"p1","nickname":5,"extra":{"deep":[1,{"x":null}]},"coins":30,"Coins":"not this"})");
    ASSERT_TRUE(player);
    EXPECT_EQ(player->identifier, "p1");
    EXPECT_EQ(player->coins, 30);

    // A reply with more keys than the record knows. "country" and "countryCode" must not be
    // confused, and the absent continent stays without value.
    const auto country = Wire::read<CountryLoginResponse>(
        R"({"status":"success","country":"France","countryCode":"FR","city":"Lyon","lat":45.7})");
    ASSERT_TRUE(country);
    EXPECT_EQ(country->countryCode, "FR");
    EXPECT_EQ(country->city, "Lyon");
    EXPECT_FALSE(country->continent.has());
}

TEST(WireRead, NumbersMustBeThirtyTwoBitIntegers) {
    // The limits are exact: 2147483647 reads and 2147483648 fails instead of wrapping around.
    // 18446744073709551615 would become -1 if it were cut to 32 bits. A fraction or exponent is
    // refused even for a whole number such as 12.0 or 1e3. The lowest value is written as a
    // subtraction because 2147483648 itself does not fit an int.
    const struct {
        const char* coins;
        bool reads;
        int value;
    } cases[] = {
        {"0", true, 0},
        {"-7", true, -7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"18446744073709551615", false, 0},
        {"99999999999999999999", false, 0},
        {"1.5", false, 0},
        {"12.0", false, 0},
        {"1e3", false, 0},
        {"true", false, 0},
        {"\"12\"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        // The text goes into the JSON unquoted, so only the row that brings its own quotes tests a
        // string.
        const auto player = Wire::read<Player>(std::string(R"({"coins":)") + c.coins + "}");
        // A number that does not fit fails the whole record; it does not leave the coins at 0 in
        // an otherwise good player.
        ASSERT_EQ(player.has_value(), c.reads);
        if (player) {
            EXPECT_EQ(player->coins, c.value);
        }
    }
}

struct TypeCase {
    const char* what;
    // Holds reads or readsList for some record type, which lets rows for different records share
    // one table.
    std::function<bool(std::string_view)> reads;
    const char* wrong;
    const char* right;  // the same reply with the key fixed: proves the wrong key alone fails it
};

template <class T>
bool reads(std::string_view json) {
    // Reduces the optional record to a yes or no, giving all record types the same function
    // signature.
    return Wire::read<T>(json).has_value();
}

template <class T>
bool readsList(std::string_view json) {
    // True only if both ways of reading a list accept the text, so every correct list reply has to
    // pass through each of them.
    return JsonHelper::getJsonArray<T>(json).has_value() && Wire::readList<T>(json).has_value();
}

TEST(WireRead, AKeyOfTheWrongTypeFailsTheWholeRead) {
    // Each pair differs only around the value under test. Errors count at any depth: a wrong flag
    // in a badge of a player of a game fails the whole session, and one bad element fails its
    // whole list. Null is refused for the outermost record, although it is accepted for a nested
    // one.
    const TypeCase cases[] = {
        {"int as text", reads<Player>, R"({"identifier":"p1","coins":"12"})", R"({"identifier":"p1","coins":12})"},
        {"int as object", reads<Player>, R"({"games":{}})", R"({"games":3})"},
        {"text as number", reads<Player>, R"({"name":5})", R"({"name":"5"})"},
        {"text as object", reads<Player>, R"({"picture":{"url":"x"}})", R"({"picture":"x"})"},
        {"bool as int", reads<Player>, R"({"remove_ads":1})", R"({"remove_ads":true})"},
        {"bool as text", reads<Message>, R"({"seen":"true"})", R"({"seen":true})"},
        {"list as text", reads<Player>, R"({"roles":"admin"})", R"({"roles":["admin"]})"},
        {"list as object", reads<GameSession>, R"({"games":{}})", R"({"games":[]})"},
        {"list element", reads<Player>, R"({"roles":["admin",1]})", R"({"roles":["admin","1"]})"},
        {"int list element", reads<GameResultRequest>, R"({"price_bonus":[100,"400"]})",
         R"({"price_bonus":[100,400]})"},
        {"record in a list", reads<Player>, R"({"badges":[{"badge_id":"paris"},5]})",
         R"({"badges":[{"badge_id":"paris"},{}]})"},
        {"field of a record in a list", reads<Player>, R"({"badges":[{"badge_id":"paris","percent":"50"}]})",
         R"({"badges":[{"badge_id":"paris","percent":50}]})"},
        {"nested record as text", reads<Game>, R"({"player":"p1"})", R"({"player":{"identifier":"p1"}})"},
        {"nested record as list", reads<Game>, R"({"player":[]})", R"({"player":{}})"},
        {"field of a nested record", reads<Game>, R"({"player":{"coins":"1"}})", R"({"player":{"coins":1}})"},
        {"deep in a session", reads<GameSession>, R"({"games":[{"player":{"badges":[{"seen":"no"}]}}]})",
         R"({"games":[{"player":{"badges":[{"seen":false}]}}]})"},
        {"message in a session", reads<GameSession>, R"({"messages":[{"message_id":"1"}]})",
         R"({"messages":[{"message_id":1}]})"},
        {"question id as text", reads<Question>, R"({"question_id":"44"})", R"({"question_id":44})"},
        {"review id as int", reads<QuestionReview>, R"({"question_id":44})", R"({"question_id":"44"})"},
        {"proposal id", reads<Proposition>, R"({"questionId":"3"})", R"({"questionId":3})"},
        {"league id", reads<LeagueInfo>, R"({"id":1.5})", R"({"id":1})"},
        {"percent as number", reads<CategoriesPerformanceResponse>, R"({"percent":50})", R"({"percent":"50"})"},
        {"record as list", reads<Player>, R"([])", R"({})"},
        {"record as null", reads<Player>, R"(null)", R"({})"},
        {"record as text", reads<Player>, R"("p1")", R"({"identifier":"p1"})"},
        {"list element not a record", readsList<Player>, R"([{},1])", R"([{},{}])"},
        {"list element field", readsList<Category>, R"([{"id":"music"},{"name":false}])",
         R"([{"id":"music"},{"name":"Musique"}])"},
        {"list as object", readsList<Avatar>, R"({"id":"a"})", R"([{"id":"a"}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.reads(c.wrong)) << c.wrong;
        EXPECT_TRUE(c.reads(c.right)) << c.right;
    }
}

TEST(WireRead, MalformedJsonFails) {
    // 100000 opening brackets, none of them closed. The reader has to report failure here rather
    // than run out of stack through recursion.
    const std::string deep(100000, '[');
    // Covers cut-off text, single quotes, trailing commas, unquoted keys, a leading zero, anything
    // after the first value, a raw control character, an unknown escape and bytes that are not
    // UTF-8.
    for (const std::string& json :
         std::vector<std::string>{"", " ", "{", "}", "nul", "{\"coins\":}", "{'coins':1}", "{\"coins\":1,}",
                                  "{coins:1}", "{\"coins\":01}", "{} {}", "{} x", "{\"name\":\"a\x01\"}",
                                  "{\"name\":\"\\x\"}", "{\"name\":\"\xff\xfe\"}", "{\"a\":[1,2}", deep}) {
        // Shortened so that a failure does not print the 100000 brackets.
        SCOPED_TRACE(json.substr(0, 40));
        EXPECT_FALSE(Wire::read<Player>(json));
        EXPECT_FALSE(Wire::readList<Player>(json));
        EXPECT_FALSE(JsonHelper::getJsonArray<Player>(json));
    }
}

TEST(WireRead, ListReplies) {
    // An empty list is a successful read that holds no players, which differs from the missing
    // result of a failed one. Spaces around and inside the brackets do not matter.
    for (const char* empty : {"[]", " [ ] "}) {
        const auto players = JsonHelper::getJsonArray<Player>(empty);
        ASSERT_TRUE(players);
        EXPECT_TRUE(players->empty());
        ASSERT_TRUE(Wire::readList<Player>(empty));
        EXPECT_TRUE(Wire::readList<Player>(empty)->empty());
    }

    const char* one = R"([{"identifier":"p9","name":"Ana","level":12}])";
    // Both readers must give the same result type to stand in one list, and each result goes
    // through the same checks.
    for (const auto& players : {JsonHelper::getJsonArray<Player>(one), Wire::readList<Player>(one)}) {
        ASSERT_TRUE(players);
        ASSERT_EQ(players->size(), 1u);
        EXPECT_EQ(players->front().identifier, "p9");
        EXPECT_EQ(players->front().name, "Ana");
        EXPECT_EQ(players->front().level, 12);
    }

    // The second session has no "games" key and still reads; the elements keep the order of the
    // reply.
    const auto sessions = JsonHelper::getJsonArray<GameSession>(
        R"([{"session_id":1,"games":[]},{"session_id":2,"chat_available":true}])");
    ASSERT_TRUE(sessions);
    ASSERT_EQ(sessions->size(), 2u);
    EXPECT_EQ((*sessions)[0].session_id, 1);
    EXPECT_EQ((*sessions)[1].session_id, 2);
    EXPECT_TRUE((*sessions)[1].chat_available);

    // An error reply, or one list followed by another key, is no list: the text is read as it
    // stands, never pasted into a wrapper where it could close the array and open another key.
    for (const char* notAList :
         {R"({"error":"boom"}, "array":[{"identifier":"p1"}])", R"([], "array":[{"identifier":"p1"}])",
          R"([{"identifier":"p1"}]} {)", R"({"error":"boom"})"}) {
        // Pasted between {"array": and }, the second text would become {"array":[],
        // "array":[{"identifier":"p1"}]}, where a player could slip in from what is not a list.
        SCOPED_TRACE(notAList);
        EXPECT_FALSE(JsonHelper::getJsonArray<Player>(notAList));
    }

    // The wrapped record itself, as the list replies are read.
    const auto wrapper = Wire::read<JsonHelper::Wrapper<BadgeId>>(R"({"array":[{"id":"paris"},{"id":"lagos"}]})");
    ASSERT_TRUE(wrapper);
    ASSERT_EQ(wrapper->array.size(), 2u);
    EXPECT_EQ(wrapper->array[1].id, "lagos");
}

// One session that mixes the cases tested singly above. The first game is nearly complete, with an
// empty last_name and no email. The second leaves out keys and has null for country_id and
// picture. Some keys, such as chat_available and player, stand in another place than when written,
// so reading must not depend on their order.
constexpr const char* duelSession = R"({
  "session_id": 812,
  "deleted_date": "2026-12-25T05:30:00Z",
  "chat_available": true,
  "games": [
    {
      "identifier": 1601, "creation_date": "2026-12-23T05:00:00Z", "game_state": "YOUR_TURN",
      "exp": 20, "target": 0, "country_bonus": 0, "score": 3, "coins": 15, "poke": false, "gems": 1,
      "player": {
        "identifier": "p1", "name": "Ana", "first_name": "Ana", "last_name": "", "country_id": "ci",
        "type": "facebook", "coins": 1200, "gems": 7, "lives": 4, "level": 12, "next_level_percent": 40,
        "remove_ads": true, "availble_reward": false, "roles": ["player", "Admin"],
        "badges": [
          {"player_id": "p1", "badge_id": "abidjan", "seen": true, "available": true, "percent": 100},
          {"player_id": "p1", "badge_id": "paris", "seen": false, "available": false, "percent": 35}
        ],
        "league_id": 77, "league_rank": 2, "league_exp": 340, "previous_league_rank": 5
      },
      "question_result_responses": [
        {"correct": true, "duration": 4, "percent": 61, "question": "Capitale du Bénin ?",
         "question_id": "q-17", "response": "Porto-Novo", "reported": false},
        {"correct": false, "duration": 0, "percent": 12, "question": "Plus long fleuve ?",
         "question_id": "q-18", "response": "", "reported": true}
      ]
    },
    {
      "identifier": 1602, "game_state": "WAITING_OPPONENT", "score": 5, "poke": true,
      "player": {"identifier": "bot-3", "name": "Kofi", "country_id": null, "picture": null},
      "question_result_responses": []
    }
  ],
  "messages": [
    {"text": "Bonne chance 😀", "sender_id": "bot-3", "receiver_id": "p1",
     "date": "2026-12-23T05:10:00Z", "game_session_id": 812, "message_id": 90, "seen": false}
  ]
})";

TEST(WireRead, NestedSession) {
    const auto session = Wire::read<GameSession>(duelSession);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->session_id, 812);
    EXPECT_EQ(session->deleted_date, "2026-12-25T05:30:00Z");
    EXPECT_TRUE(session->chat_available);
    ASSERT_EQ(session->games.size(), 2u);

    // Refers into the session, which therefore has to stay alive and unchanged while the checks
    // run.
    const Game& mine = session->games[0];
    EXPECT_EQ(mine.identifier, 1601);
    EXPECT_EQ(mine.game_state, GameStates::YOUR_TURN);
    EXPECT_EQ(mine.score, 3);
    EXPECT_EQ(mine.coins, 15);
    EXPECT_EQ(mine.gems, 1);
    // The player is optional, so its presence is asserted before anything is read through it.
    ASSERT_TRUE(mine.player);
    EXPECT_EQ(mine.player->identifier, "p1");
    EXPECT_EQ(mine.player->coins, 1200);
    EXPECT_EQ(mine.player->lives, 4);
    EXPECT_TRUE(mine.player->remove_ads);
    // last_name is sent as "" and has a value, while email is not sent at all and has none.
    EXPECT_TRUE(mine.player->last_name.has());
    EXPECT_FALSE(mine.player->email.has());
    ASSERT_EQ(mine.player->roles.size(), 2u);
    // Upper and lower case are kept as sent.
    EXPECT_EQ(mine.player->roles[1], "Admin");
    ASSERT_EQ(mine.player->badges.size(), 2u);
    EXPECT_EQ(mine.player->badges[1].badge_id, "paris");
    EXPECT_EQ(mine.player->badges[1].percent, 35);
    EXPECT_FALSE(mine.player->badges[1].seen);
    EXPECT_EQ(mine.player->league_id, 77);
    EXPECT_EQ(mine.player->previous_league_rank, 5);
    ASSERT_EQ(mine.question_result_responses.size(), 2u);
    EXPECT_EQ(mine.question_result_responses[0].question, "Capitale du Bénin ?");
    EXPECT_EQ(mine.question_result_responses[0].question_id, "q-17");
    EXPECT_EQ(mine.question_result_responses[0].percent, 61);
    // An empty response is still a value, not a missing one.
    EXPECT_TRUE(mine.question_result_responses[1].response.has());
    EXPECT_TRUE(mine.question_result_responses[1].reported);

    const Game& theirs = session->games[1];
    EXPECT_EQ(theirs.game_state, GameStates::WAITING_OPPONENT);
    EXPECT_TRUE(theirs.poke);
    // This key is absent from the second game, whereas country_id and picture below are sent as
    // null. All three end up without value.
    EXPECT_FALSE(theirs.creation_date.has());
    ASSERT_TRUE(theirs.player);
    EXPECT_FALSE(theirs.player->country_id.has());
    EXPECT_FALSE(theirs.player->picture.has());
    EXPECT_TRUE(theirs.question_result_responses.empty());

    ASSERT_EQ(session->messages.size(), 1u);
    EXPECT_EQ(session->messages[0].text, "Bonne chance 😀");
    EXPECT_EQ(session->messages[0].message_id, 90);
    EXPECT_EQ(session->messages[0].game_session_id, 812);

    // Written back and read again, nothing is lost or changed.
    const std::string written = Wire::write(*session);
    // The comparison is between texts, not records, because the records can differ: the second
    // player's missing country_id is written as "" and comes back as an empty value. Written once
    // more, both forms give the same text.
    const auto again = Wire::read<GameSession>(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(Wire::write(*again), written);
    // The equal texts alone would not notice a value dropped by the first writing, so two nested
    // values are checked directly.
    EXPECT_EQ(again->games[0].player->badges[0].badge_id, "abidjan");
    EXPECT_EQ(again->messages[0].sender_id, "bot-3");
}

TEST(WireRead, TextEscapesAndUtf8) {
    const auto message = Wire::read<Message>(R"({"text":"caf\u00e9 \"ok\"\n\ud83d\ude00 d’Ivoire"})");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, "café \"ok\"\n😀 d’Ivoire");
}

}  // namespace

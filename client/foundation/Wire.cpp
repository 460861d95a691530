/*
 * Turns JSON text into records and records into JSON text, driven by one compile-time table of
 * keys per record type. Reading parses the text into a tree, then readValue descends through
 * records, lists and optionals; a single described value of the wrong type makes the whole result
 * nullopt. Writing builds an ordered tree with writeValue and prints it with dumpDocument. Absent
 * and null keys leave a field at its default, whereas writing puts out every described key. No
 * state is kept between calls.
 */
#include "client/foundation/Wire.h"

#include "client/foundation/JsonHelper.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <ostream>
#include <tuple>
#include <type_traits>

namespace orvanel {

// The quotes keep an empty text, printed as "", distinct from a missing one. Quotes inside the
// value are not escaped.
std::ostream& operator<<(std::ostream& out, const Text& text) {
    if (!text.has()) return out << "(no value)";
    return out << '"' << text.str() << '"';
}

namespace {

using JsonIn = nlohmann::json;
// Written keys keep the declaration order.
using JsonOut = nlohmann::ordered_json;

// Ties a JSON key to a pointer to member. It holds no record, so one description serves every
// instance; the key points to a string literal and needs no owner.
template <class R, class M>
struct Field {
    const char* key;
    M R::*member;
};

// Lets the compiler deduce the record and member types from the pointer, so that the descriptions
// need not spell them.
template <class R, class M>
constexpr Field<R, M> field(const char* key, M R::*member) {
    return {key, member};
}

// An empty value that selects a describe overload by type, without having to build a record.
template <class T>
struct Tag {};

// The key is the field's name, spelled once.
#define F(R, name) field(#name, &R::name)

// One description per record: its keys, in wire order. Reading and writing both walk it.
constexpr auto describe(Tag<Badge>) {
    return std::tuple{F(Badge, player_id), F(Badge, badge_id), F(Badge, seen), F(Badge, available), F(Badge, percent)};
}

// The roles and badges entries go through the vector overloads, and each badge is then walked by
// the description of Badge.
constexpr auto describe(Tag<Player>) {
    return std::tuple{F(Player, identifier),
                      F(Player, email),
                      F(Player, name),
                      F(Player, picture),
                      F(Player, first_name),
                      F(Player, last_name),
                      F(Player, country_id),
                      F(Player, country_name),
                      F(Player, type),
                      F(Player, coins),
                      F(Player, gems),
                      F(Player, next_lives_date),
                      F(Player, lives),
                      F(Player, country_bonus),
                      F(Player, country_bonus_hebdo),
                      F(Player, next_level_percent),
                      F(Player, next_level_score),
                      F(Player, exp),
                      F(Player, level),
                      F(Player, rank),
                      F(Player, country_rank),
                      F(Player, last_active),
                      F(Player, created_date),
                      F(Player, games),
                      F(Player, win),
                      F(Player, loses),
                      F(Player, remove_ads),
                      F(Player, availble_reward),
                      F(Player, roles),
                      F(Player, badges),
                      F(Player, league_id),
                      F(Player, league_rank),
                      F(Player, league_exp),
                      F(Player, previous_league_rank),
                      F(Player, christmas_game_remaining),
                      F(Player, next_christmas_game_date)};
}

constexpr auto describe(Tag<BadgeId>) { return std::tuple{F(BadgeId, id)}; }
constexpr auto describe(Tag<Avatar>) { return std::tuple{F(Avatar, id), F(Avatar, url)}; }
constexpr auto describe(Tag<LeagueInfo>) { return std::tuple{F(LeagueInfo, end_date), F(LeagueInfo, id)}; }

constexpr auto describe(Tag<VersusResponse>) {
    return std::tuple{F(VersusResponse, game), F(VersusResponse, win), F(VersusResponse, lost)};
}

constexpr auto describe(Tag<CategoriesPerformanceResponse>) {
    return std::tuple{F(CategoriesPerformanceResponse, category_id), F(CategoriesPerformanceResponse, percent)};
}

constexpr auto describe(Tag<Country>) {
    return std::tuple{F(Country, name), F(Country, country_code), F(Country, currency)};
}

constexpr auto describe(Tag<Language>) { return std::tuple{F(Language, name), F(Language, code)}; }

constexpr auto describe(Tag<Category>) {
    return std::tuple{F(Category, id), F(Category, name), F(Category, end_daily_date)};
}

// The key is countryCode, exactly as the field is spelled.
constexpr auto describe(Tag<CountryLoginResponse>) {
    return std::tuple{F(CountryLoginResponse, continent), F(CountryLoginResponse, countryCode),
                      F(CountryLoginResponse, city)};
}

constexpr auto describe(Tag<QuestionReview>) {
    return std::tuple{F(QuestionReview, correct),  F(QuestionReview, duration),    F(QuestionReview, percent),
                      F(QuestionReview, question), F(QuestionReview, question_id), F(QuestionReview, response),
                      F(QuestionReview, reported)};
}

constexpr auto describe(Tag<Message>) {
    return std::tuple{F(Message, text), F(Message, sender_id),       F(Message, receiver_id),
                      F(Message, date), F(Message, game_session_id), F(Message, message_id),
                      F(Message, seen)};
}

// The player entry is an optional record and question_result_responses a list of records, so
// reading a Game recurses into both descriptions.
constexpr auto describe(Tag<Game>) {
    return std::tuple{F(Game, identifier),    F(Game, creation_date), F(Game, game_state),
                      F(Game, exp),           F(Game, player),        F(Game, target),
                      F(Game, country_bonus), F(Game, score),         F(Game, question_result_responses),
                      F(Game, coins),         F(Game, poke),          F(Game, gems)};
}

constexpr auto describe(Tag<GameSession>) {
    return std::tuple{F(GameSession, session_id), F(GameSession, deleted_date), F(GameSession, games),
                      F(GameSession, messages), F(GameSession, chat_available)};
}

constexpr auto describe(Tag<Question>) {
    return std::tuple{F(Question, question_id),    F(Question, answered),   F(Question, category),
                      F(Question, correct_answer), F(Question, difficulty), F(Question, incorrect_answers),
                      F(Question, question),       F(Question, type),       F(Question, points),
                      F(Question, mandatory),      F(Question, country),    F(Question, dislike),
                      F(Question, like),           F(Question, picture)};
}

constexpr auto describe(Tag<Proposition>) {
    return std::tuple{F(Proposition, questionId),
                      F(Proposition, category_id),
                      F(Proposition, correct_answer),
                      F(Proposition, approvers),
                      F(Proposition, incorrect_answers),
                      F(Proposition, countries),
                      F(Proposition, creator),
                      F(Proposition, difficulty),
                      F(Proposition, name),
                      F(Proposition, language),
                      F(Proposition, picture)};
}

constexpr auto describe(Tag<GuestRequest>) {
    return std::tuple{F(GuestRequest, avatar_id), F(GuestRequest, country_id), F(GuestRequest, firebase_token),
                      F(GuestRequest, name), F(GuestRequest, email)};
}

constexpr auto describe(Tag<ChangeLoginTypeRequest>) { return std::tuple{F(ChangeLoginTypeRequest, facebook_token)}; }
constexpr auto describe(Tag<CountryUpdateRequest>) { return std::tuple{F(CountryUpdateRequest, country_code)}; }

constexpr auto describe(Tag<DeviceRequest>) {
    return std::tuple{F(DeviceRequest, device_type), F(DeviceRequest, firebase_id), F(DeviceRequest, language),
                      F(DeviceRequest, os_version), F(DeviceRequest, app_version)};
}

constexpr auto describe(Tag<PictureUpdateRequest>) { return std::tuple{F(PictureUpdateRequest, picture)}; }

constexpr auto describe(Tag<UpdatePlayerProfilRequest>) {
    return std::tuple{F(UpdatePlayerProfilRequest, player_name), F(UpdatePlayerProfilRequest, url_image)};
}

constexpr auto describe(Tag<FollowRequest>) { return std::tuple{F(FollowRequest, friend_id)}; }

constexpr auto describe(Tag<BlockedPlayerRequest>) {
    return std::tuple{F(BlockedPlayerRequest, player_id), F(BlockedPlayerRequest, blocked_player_id)};
}

constexpr auto describe(Tag<ItemUsedRequest>) {
    return std::tuple{F(ItemUsedRequest, identifier), F(ItemUsedRequest, quantity)};
}

constexpr auto describe(Tag<PurchaseRequest>) {
    return std::tuple{F(PurchaseRequest, identifier), F(PurchaseRequest, quantity)};
}

constexpr auto describe(Tag<SpinRequest>) { return std::tuple{F(SpinRequest, price_id), F(SpinRequest, number)}; }
constexpr auto describe(Tag<MultiplayerRequest>) { return std::tuple{F(MultiplayerRequest, opponent_id)}; }
constexpr auto describe(Tag<SoloRequest>) { return std::tuple{F(SoloRequest, category)}; }

// With only solo_request set to category "7", the output is
// {"multiplayer_request":{"opponent_id":""},"solo_request":{"category":"7"},"type":...}, so type
// has to tell which of the two counts.
constexpr auto describe(Tag<GameRequest>) {
    return std::tuple{F(GameRequest, multiplayer_request), F(GameRequest, solo_request), F(GameRequest, type)};
}

constexpr auto describe(Tag<GameResultRequest>) {
    return std::tuple{F(GameResultRequest, price_bonus), F(GameResultRequest, correct),
                      F(GameResultRequest, duration),    F(GameResultRequest, game_id),
                      F(GameResultRequest, session_id),  F(GameResultRequest, question_id),
                      F(GameResultRequest, response)};
}

constexpr auto describe(Tag<MessageRequest>) {
    return std::tuple{F(MessageRequest, game_session_id), F(MessageRequest, date), F(MessageRequest, sender_id),
                      F(MessageRequest, receiver_id), F(MessageRequest, text)};
}

constexpr auto describe(Tag<Answer>) { return std::tuple{F(Answer, name)}; }

// Each answer is written as {"name":"..."}, because Answer is a described record and not a Text.
constexpr auto describe(Tag<PropositionRequest>) {
    return std::tuple{F(PropositionRequest, questionId),     F(PropositionRequest, category_id),
                      F(PropositionRequest, correct_answer), F(PropositionRequest, incorrect_answers),
                      F(PropositionRequest, countries),      F(PropositionRequest, name),
                      F(PropositionRequest, language),       F(PropositionRequest, picture)};
}

constexpr auto describe(Tag<Bonus>) { return std::tuple{F(Bonus, identifier), F(Bonus, price)}; }

// Makes the wrapper a record like the others, with the single key "array", so that {"array":[...]}
// is read by the same code. F is undefined right after this, so new descriptions belong above.
template <class T>
constexpr auto describe(Tag<JsonHelper::Wrapper<T>>) {
    return std::tuple{field("array", &JsonHelper::Wrapper<T>::array)};
}

#undef F

// True for the types that have a describe overload. It keeps the record overloads of readValue and
// writeValue away from types such as int or Text.
template <class R>
concept Described = requires {
    describe(Tag<R>{});
};

// Calls visit once per field, in the order of the description, since a comma fold runs left to
// right. The visitor must be generic because each field may have a different type, and it cannot
// stop the walk early.
template <class R, class Visit>
void forEachField(Visit&& visit) {
    std::apply([&](const auto&... fields) { (visit(fields), ...); }, describe(Tag<R>{}));
}

// The nlohmann calls below are shared by every record and kept out of line: inlined into each
// field of each record they made this file the slowest of the client to compile.

// false when the text is not JSON.
[[gnu::noinline]] bool parseDocument(std::string_view text, JsonIn& out) {
    try {
        // With exceptions off, bad syntax gives a discarded value instead of a throw. Empty text
        // and extra characters after the document count as bad syntax too.
        out = JsonIn::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        return !out.is_discarded();
    } catch (const JsonIn::exception&) {
        return false;
    }
}

// The value of a key of an object; nullptr when absent or null.
[[gnu::noinline]] const JsonIn* valueOf(const JsonIn& object, const char* key) {
    // Uses find because operator[] on a const object requires the key to exist. The caller must
    // already know that this is an object.
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    // Points into the parsed document, so it is valid only as long as that document lives.
    return &*found;
}

// Hands out the inner array without copying it. The type check comes first because get_ref throws
// on a mismatch.
[[gnu::noinline]] const JsonIn::array_t* arrayOf(const JsonIn& json) {
    return json.is_array() ? &json.get_ref<const JsonIn::array_t&>() : nullptr;
}

// Creates the key with a null value when it is missing. The reference may dangle once another key
// is added to the same object, so the value must be written completely before the next call;
// writeValue for records does so.
[[gnu::noinline]] JsonOut& slotOf(JsonOut& object, const char* key) { return object[key]; }
// Adds a null element for the caller to fill. The same limit holds: a later append may move the
// elements.
[[gnu::noinline]] JsonOut& appendTo(JsonOut& array) { return array.emplace_back(); }

[[gnu::noinline]] std::string dumpDocument(const JsonOut& json) {
    // Bad UTF-8 from a text field becomes U+FFFD instead of an exception.
    return json.dump(-1, ' ', false, JsonOut::error_handler_t::replace);
}

// ---- reading: false means the value has the wrong type ----

bool readValue(const JsonIn& json, Text& out) {
    // Numbers and booleans are not converted to text; they make the read fail.
    if (!json.is_string()) return false;
    out = json.get_ref<const std::string&>();
    return true;
}

bool readValue(const JsonIn& json, int& out) {
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    // This test must come first, because is_number_integer is also true for unsigned values. Read
    // as a signed 64-bit number, 18446744073709551615 would become -1 and pass the range check
    // below.
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        // For example, 3000000000 is above 2147483647 and is refused rather than wrapped.
        if (value > static_cast<std::uint64_t>(hi)) return false;
        out = static_cast<int>(value);
        return true;
    }
    // Negative numbers arrive here, since the parser stores non-negative ones as unsigned.
    if (json.is_number_integer()) {
        const auto value = json.get<std::int64_t>();
        if (value < lo || value > hi) return false;
        out = static_cast<int>(value);
        return true;
    }
    return false;  // floats included: an int field never takes 1.5 nor 1e3
}

bool readValue(const JsonIn& json, bool& out) {
    // The numbers 0 and 1 are refused, as are the strings "true" and "false".
    if (!json.is_boolean()) return false;
    out = json.get<bool>();
    return true;
}

// Declared ahead of its body because the vector and optional overloads below call it for their
// records.
template <Described R>
bool readValue(const JsonIn& json, R& out);

template <class T>
bool readValue(const JsonIn& json, std::vector<T>& out) {
    const auto* elements = arrayOf(json);
    if (!elements) return false;
    // Sized up front with default elements, so positions are kept: ["a",null] gives two Texts, the
    // second without value.
    std::vector<T> values(elements->size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A null element is an element left empty, like a null field.
        const JsonIn& element = (*elements)[i];
        if (!element.is_null() && !readValue(element, values[i])) return false;
    }
    // Assigned only after every element was read, so a failure leaves the target list as it was.
    out = std::move(values);
    return true;
}

// A null field never gets here, because valueOf filters it out and the optional stays empty. Any
// object that reads correctly, even {}, gives the optional a value.
template <Described R>
bool readValue(const JsonIn& json, std::optional<R>& out) {
    R value{};
    if (!readValue(json, value)) return false;
    out = std::move(value);
    return true;
}

// Looks up the described keys one by one; keys of the object that no field names are ignored. On
// failure the fields read so far stay changed, so the caller must drop the record, as parseAs
// does.
template <Described R>
bool readValue(const JsonIn& json, R& out) {
    if (!json.is_object()) return false;
    bool ok = true;
    forEachField<R>([&](const auto& field) {
        // The walk cannot be cut short, so after the first failure the remaining fields are
        // skipped here. Without this a later good field would set ok back to true.
        if (!ok) return;
        if (const JsonIn* value = valueOf(json, field.key)) ok = readValue(*value, out.*field.member);
    });
    return ok;
}

// Shared by single records and lists. A top-level null is a failure, unlike a null field, because
// it is neither an object nor an array.
template <class T>
std::optional<T> parseAs(std::string_view text) {
    JsonIn json;
    if (!parseDocument(text, json)) return std::nullopt;
    // Starts from the defaults, which is what absent keys then keep.
    T value{};
    if (!readValue(json, value)) return std::nullopt;
    return value;
}

// ---- writing ----

void writeValue(JsonOut& json, const Text& value) { json = value.str(); }
void writeValue(JsonOut& json, int value) { json = value; }
void writeValue(JsonOut& json, bool value) { json = value; }

template <Described R>
void writeValue(JsonOut& json, const R& record);

template <class T>
void writeValue(JsonOut& json, const std::vector<T>& values) {
    // Set before the loop so that an empty list is written as [] and not as null.
    json = JsonOut::array();
    for (const auto& value : values) writeValue(appendTo(json), value);
}

template <Described R>
void writeValue(JsonOut& json, const std::optional<R>& record) {
    // Without value: the record's defaults, so the server always finds every key.
    writeValue(json, record ? *record : R{});
}

// Assigning an object first means a record is never written as null. Keys then appear in
// description order, because ordered_json keeps the order of insertion.
template <Described R>
void writeValue(JsonOut& json, const R& record) {
    json = JsonOut::object();
    forEachField<R>([&](const auto& field) { writeValue(slotOf(json, field.key), record.*field.member); });
}

}  // namespace

namespace Wire {

template <class T>
std::optional<T> read(std::string_view json) {
    return parseAs<T>(json);
}

// Prints compact JSON without line breaks. Unlike reading, it has no failure result.
template <class T>
std::string write(const T& record) {
    JsonOut json;
    writeValue(json, record);
    return dumpDocument(json);
}

template <class T>
std::optional<std::vector<T>> readList(std::string_view json) {
    return parseAs<std::vector<T>>(json);
}

#define ORVANEL_WIRE_INSTANTIATE(R)                                       \
    template std::optional<R> read<R>(std::string_view);                  \
    template std::string write<R>(const R&);                              \
    template std::optional<std::vector<R>> readList<R>(std::string_view); \
    template std::optional<JsonHelper::Wrapper<R>> read<JsonHelper::Wrapper<R>>(std::string_view);
// The template bodies exist only in this file, so callers elsewhere link against the instances
// made here. A record missing from the list compiles at the call but fails to link. The wrapper
// form is instantiated for reading only.
ORVANEL_WIRE_RECORDS(ORVANEL_WIRE_INSTANTIATE)
#undef ORVANEL_WIRE_INSTANTIATE

}  // namespace Wire

}  // namespace orvanel

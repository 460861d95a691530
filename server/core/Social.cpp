/*
 * Keeps who follows and who blocks whom, and finds players by name. The changing calls take
 * identifiers as text, turn them into ids, write to the store and return the caller's list as read
 * afterwards. Adding demands an existing player, while removing ignores an identifier that does
 * not parse and still returns the list. Blocks and follows exclude each other: follow() refuses
 * while either side blocks, and block() removes the follows between the two.
 */
#include "server/core/Social.h"

#include "server/core/ApiError.h"
#include "server/core/Clock.h"
#include "server/core/Players.h"
#include "server/core/Text.h"
#include "server/store/Store.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>

namespace quizserver {

// The whole text must be one positive number that fits an Id: "12" gives 12, while "", "12a", "
// 12", "-3", "0" and a number too large give nothing.
std::optional<Id> parsePlayerIdentifier(const std::string& s) {
    Id v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v <= 0) return std::nullopt;
    return v;
}

Social::Social(Store& store, const Clock& clock, Players& players) : store_(store), clock_(clock), players_(players) {}

std::vector<PlayerView> Social::views(const std::vector<Id>& ids, const std::string& lang) {
    std::vector<PlayerView> out;
    // Keeps the order of the ids and leaves out those whose row is not found.
    for (Id id : ids)
        if (auto row = store_.findPlayer(id)) out.push_back(players_.view(std::move(*row), false, lang));
    return out;
}

Id Social::existingPlayer(const std::string& identifier) {
    auto id = parsePlayerIdentifier(identifier);
    // A malformed identifier and an unknown player end in the same 404.
    if (!id || !store_.findPlayer(*id)) throw ApiError::notFound("no such player");
    return *id;
}

std::vector<PlayerView> Social::follow(Id me, const std::string& friendIdentifier, const std::string& lang) {
    if (friendIdentifier.empty()) throw ApiError::badRequest("friend_id is required");
    // The block check and the insert share one transaction: a block made between them would leave
    // a follow standing beside it.
    store_.transaction([&] {
        const Id other = existingPlayer(friendIdentifier);
        if (other == me) throw ApiError::badRequest("you cannot follow yourself");
        if (store_.blockedEitherWay(me, other)) throw ApiError::forbidden("one of you blocks the other");
        store_.addFollow(me, other, clock_.now());
    });
    return friends(me, lang);
}

std::vector<PlayerView> Social::unfollow(Id me, const std::string& friendIdentifier, const std::string& lang) {
    if (friendIdentifier.empty()) throw ApiError::badRequest("friend_id is required");
    if (auto other = parsePlayerIdentifier(friendIdentifier)) store_.removeFollow(me, *other);
    return friends(me, lang);
}

std::vector<PlayerView> Social::friends(Id me, const std::string& lang) { return views(store_.friendsOf(me), lang); }

std::vector<PlayerView> Social::block(Id me, const std::string& ownIdentifier, const std::string& blockedIdentifier,
                                      const std::string& lang) {
    // Compared as text rather than parsed, so only the exact form playerIdentifier() gives is
    // accepted.
    if (ownIdentifier != playerIdentifier(me)) throw ApiError::forbidden("player_id must be your own");
    if (blockedIdentifier.empty()) throw ApiError::badRequest("blocked_player_id is required");
    store_.transaction([&] {
        const Id other = existingPlayer(blockedIdentifier);
        if (other == me) throw ApiError::badRequest("you cannot block yourself");
        store_.addBlock(me, other, clock_.now());
        // Follows go in both directions, and unblock() does not bring them back.
        store_.removeFollow(me, other);
        store_.removeFollow(other, me);
    });
    return blocked(me, lang);
}

std::vector<PlayerView> Social::unblock(Id me, const std::string& ownIdentifier, const std::string& blockedIdentifier,
                                        const std::string& lang) {
    if (ownIdentifier != playerIdentifier(me)) throw ApiError::forbidden("player_id must be your own");
    if (blockedIdentifier.empty()) throw ApiError::badRequest("blocked_player_id is required");
    if (auto other = parsePlayerIdentifier(blockedIdentifier)) store_.removeBlock(me, *other);
    return blocked(me, lang);
}

std::vector<PlayerView> Social::blocked(Id me, const std::string& lang) { return views(store_.blockedBy(me), lang); }

std::vector<std::string> Social::likePatterns(const std::string& name) {
    // Escapes the LIKE wildcards so that they match literally: 50%_a becomes %50\%\_a%. The query
    // has to treat the backslash as its escape character. Going byte by byte works for UTF-8,
    // where no byte of a multi-byte character equals an ASCII one.
    auto escape = [](const std::string& s) {
        std::string out = "%";
        for (char c : s) {
            if (c == '%' || c == '_' || c == '\\') out += '\\';
            out += c;
        }
        return out + "%";
    };
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(name);
    std::string lower, upper;
    // The root locale keeps the result independent of the server's own locale. Each call works on
    // a copy of u because toLower and toUpper change the string in place.
    icu::UnicodeString(u).toLower(icu::Locale::getRoot()).toUTF8String(lower);
    icu::UnicodeString(u).toUpper(icu::Locale::getRoot()).toUTF8String(upper);
    std::vector<std::string> out;
    // Equal patterns are kept once: Éva gives three, éva two and 123 just one.
    for (const auto& s : {name, lower, upper}) {
        std::string p = escape(s);
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
    }
    return out;
}

std::vector<PlayerView> Social::search(Id me, const std::string& raw, const std::string& lang) {
    const std::string name = text::trim(raw);
    const auto len = text::printableLength(name, false);
    if (!len) throw ApiError::badRequest("the name holds characters that no name has");
    // An empty name would become the pattern %%, which matches every name, so the search ends here
    // with no results.
    if (*len == 0) return {};
    if (*len > social::kSearchMaxLength) throw ApiError::badRequest("the name is too long");
    return views(store_.searchPlayers(likePatterns(name), me, social::kSearchLimit), lang);
}

}  // namespace quizserver

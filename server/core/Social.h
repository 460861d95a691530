#pragma once
// Following (one-sided), blocking and the player search. Every change answers the caller's
// whole new list. A block is real: the duel, matching and chat rules read the same table.
#include "server/core/Views.h"

#include <optional>
#include <string>
#include <vector>

namespace quizserver {

class Store;
class Clock;
class Players;

namespace social {
constexpr int kSearchLimit = 50;
constexpr size_t kSearchMaxLength = 50;  // code points of the searched name
}  // namespace social

class Social {
public:
    Social(Store& store, const Clock& clock, Players& players);

    // 404 for an unknown player, 400 for oneself, 403 when that player blocks the caller.
    std::vector<PlayerView> follow(Id me, const std::string& friendIdentifier, const std::string& lang);
    // Unfollowing someone not followed changes nothing.
    std::vector<PlayerView> unfollow(Id me, const std::string& friendIdentifier, const std::string& lang);
    std::vector<PlayerView> friends(Id me, const std::string& lang);

    // `ownIdentifier` must be the caller's own (403 otherwise). Blocking also ends the
    // follows between the two, both ways.
    std::vector<PlayerView> block(Id me, const std::string& ownIdentifier, const std::string& blockedIdentifier,
                                  const std::string& lang);
    std::vector<PlayerView> unblock(Id me, const std::string& ownIdentifier, const std::string& blockedIdentifier,
                                    const std::string& lang);
    std::vector<PlayerView> blocked(Id me, const std::string& lang);

    // Names containing `name`, without regard to case; never the caller nor a player who
    // blocks the caller; at most 50.
    std::vector<PlayerView> search(Id me, const std::string& name, const std::string& lang);
    // The LIKE patterns of a search: the name as given, in lower case and in upper case, with
    // the wildcards and the escape character escaped.
    static std::vector<std::string> likePatterns(const std::string& name);

private:
    std::vector<PlayerView> views(const std::vector<Id>& ids, const std::string& lang);
    Id existingPlayer(const std::string& identifier);

    Store& store_;
    const Clock& clock_;
    Players& players_;
};

// A player identifier as a positive id, or none.
std::optional<Id> parsePlayerIdentifier(const std::string& identifier);

}  // namespace quizserver

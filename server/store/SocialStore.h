#pragma once
// Follows, blocks and player search.
#include "server/store/ProgressRows.h"
#include "server/store/Rows.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quizserver {

class SocialStore {
public:
    virtual ~SocialStore() = default;

    // Players this one follows, in the order they were followed.
    virtual std::vector<Id> friendsOf(Id playerId) = 0;
    // True when either player blocks the other.
    virtual bool blockedEitherWay(Id a, Id b) = 0;

    // Follows and blocks
    // False when the follow already existed.
    virtual bool addFollow(Id player, Id friendId, Time when) = 0;
    virtual void removeFollow(Id player, Id friendId) = 0;
    // Distinct players this one ever followed (unfollowing does not take it back).
    virtual int followedEver(Id player) = 0;
    virtual void addBlock(Id player, Id blocked, Time when) = 0;
    virtual void removeBlock(Id player, Id blocked) = 0;
    // Players this one blocks, in the order they were blocked.
    virtual std::vector<Id> blockedBy(Id player) = 0;
    // Players whose name matches one of the LIKE patterns (escape character backslash), by name;
    // never `caller` nor a player who blocks `caller`.
    virtual std::vector<Id> searchPlayers(const std::vector<std::string>& likePatterns, Id caller, int limit) = 0;
};

}  // namespace quizserver

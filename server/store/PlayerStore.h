#pragma once
// Players, their sign-in tokens and identities, administrators, devices and push registrations.
#include "server/store/ProgressRows.h"
#include "server/store/Rows.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quizserver {

class PlayerStore {
public:
    virtual ~PlayerStore() = default;

    // Players
    virtual Id insertPlayer(const PlayerRow& row) = 0;
    virtual void updatePlayer(const PlayerRow& row) = 0;
    // Writes what changed since `before`, the row as this transaction read it.
    virtual void updatePlayer(const PlayerRow& row, const PlayerRow& before) = 0;
    virtual std::optional<PlayerRow> findPlayer(Id id) = 0;
    virtual int countPlayers() = 0;
    // isAdministrator; the players ahead of one with `exp` and `id` in the overall leaderboard
    // order (exp descending, then id), among all players and among those of `country` (when
    // given); and the solo games of `category` created at or after `since`: in one read.
    virtual SelfCounts selfCounts(Id id, int exp, const std::optional<std::string>& country,
                                  const std::string& category, Time since) = 0;
    virtual void touchPlayer(Id id, Time when) = 0;
    // Humans active since `since`, excluding `except`.
    virtual std::vector<Id> activeHumans(Time since, Id except, int limit) = 0;
    virtual std::vector<Id> botIds() = 0;

    // Access tokens (hashed)
    virtual void addToken(const std::string& tokenHash, Id playerId, const std::string& kind) = 0;
    virtual std::optional<Id> playerForToken(const std::string& tokenHash) = 0;

    // Identities of the social-login stand-in (tokens hashed)
    virtual void insertIdentity(const IdentityRow& row, Time when) = 0;
    virtual std::optional<IdentityRow> findIdentity(const std::string& tokenHash) = 0;
    virtual void linkIdentity(const std::string& tokenHash, Id playerId) = 0;
    // An identity of this name (ASCII case folded) linked to an account, if any.
    virtual std::optional<IdentityRow> linkedIdentityNamed(const std::string& name) = 0;

    // Administrators, granted by the operator
    virtual void grantAdministrator(Id playerId, Time when) = 0;
    virtual bool isAdministrator(Id playerId) = 0;

    // Devices and the push channel
    virtual void upsertDevice(const DeviceRow& row) = 0;
    virtual std::vector<DeviceRow> devices(Id playerId) = 0;
    // Drops all but the `count` most recently updated devices of the player.
    virtual void keepNewestDevices(Id playerId, int count) = 0;
    // The app-instance id is a guest's bearer token: stored hashed, as the push token is.
    virtual void putPushRegistration(const std::string& appInstanceHash, const std::string& tokenHash, Time when) = 0;
    virtual bool pushTokenKnown(const std::string& tokenHash) = 0;
};

}  // namespace quizserver

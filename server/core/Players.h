#pragma once
// Sign-in, the player's own account and how any player is shown.
#include "server/core/Views.h"

#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace quizserver {

class Store;
class Clock;
class Catalog;
class Countries;
struct Config;

struct GuestLogin {
    std::string token;      // the app-instance id, used as the guest's access token
    std::string avatarId;   // optional
    std::string countryId;  // optional
    std::string email;      // optional
};

struct DeviceUpdate {
    std::string deviceType;
    std::string pushToken;
    std::string language;
    std::string osVersion;
    std::string appVersion;
};

class Players {
public:
    Players(Store& store, const Clock& clock, const Config& config, const Catalog& catalog, const Countries& countries);

    // 401 for a missing or unknown token.
    Id authenticate(const std::string& accessToken);
    // The player of a token already seen whose last activity needs no refresh: what
    // authenticate() would say, from memory alone. nullopt: ask authenticate().
    std::optional<Id> knownPlayer(const std::string& accessToken);

    PlayerView guestLogin(const GuestLogin& in, const std::string& lang);
    // The social-login stand-in. A name linked to an account belongs to it (409 for anyone
    // else), except that an identity the operator made signs in again with its key, given
    // as the email.
    std::string issueSocialToken(const std::string& name, const std::string& email);
    PlayerView socialLogin(const std::string& socialToken, const std::string& lang);
    PlayerView changeLogin(Id player, const std::string& socialToken, const std::string& lang);

    PlayerView updateCountry(Id player, const std::string& code, const std::string& lang);
    PlayerView updatePicture(Id player, const std::string& url, const std::string& lang);
    PlayerView updateProfile(Id player, const std::string& name, const std::string& imageUrl, const std::string& lang);
    PlayerView updateDevice(Id player, const DeviceUpdate& in, const std::string& lang);
    void recordEvent(Id player, const std::string& kind);

    // Administrators are granted by the operator, by player id; 404 for an unknown player.
    void grantAdmin(Id player);
    bool isAdmin(Id player);
    struct AdminAccount {
        Id id = 0;
        std::string name;
        std::string key;  // typed as the email at the social sign-in; stored hashed only
    };
    // A social account of that name, made an administrator, with a fresh sign-in key.
    AdminAccount createAdminAccount(const std::string& name);

    PlayerView view(Id player, bool self, const std::string& lang);
    PlayerView view(PlayerRow row, bool self, const std::string& lang);
    PlayerRow load(Id player);  // lives settled; 404 when unknown

    std::string avatarUrl(const std::string& file) const;
    std::string staticUrl(const std::string& path) const;  // absolute URL of a file under static/
    // The avatar file a URL (or bare avatar id) names, or empty when it is not one of ours.
    std::string avatarFileOf(const std::string& urlOrId) const;
    // Names are trimmed and must hold 1 to 24 printable characters.
    static std::optional<std::string> cleanName(const std::string& raw);
    // Runs before the caller's own record is shown; it may bring league, badge and reward
    // columns up to date (in the store and in `row`).
    void setSelfViewHook(std::function<std::optional<std::vector<BadgeRow>>(PlayerRow&)> hook) { selfViewHook_ = std::move(hook); }
    // Runs once for each new guest, after its account was stored.
    void setNewGuestHook(std::function<void(Id)> hook) { newGuestHook_ = std::move(hook); }

private:
    PlayerRow newPlayer(const std::string& type);
    PlayerView build(PlayerRow row, bool self, const std::string& lang);

    Store& store_;
    const Clock& clock_;
    const Config& config_;
    const Catalog& catalog_;
    const Countries& countries_;
    std::function<std::optional<std::vector<BadgeRow>>(PlayerRow&)> selfViewHook_;
    std::function<void(Id)> newGuestHook_;

    // Token hash -> player, for tokens already seen: a token is never taken back nor moved to
    // another player, so an entry stays true. Unknown tokens are not kept (one may be added
    // the next moment). With it, when the player's last_active was written less than a
    // minute ago: such a call needs no store.
    struct Seen {
        Id player = 0;
        Time touched = 0;
    };
    std::shared_mutex tokensMutex_;
    std::unordered_map<std::string, Seen> tokens_;
};

}  // namespace quizserver

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/foundation/Records.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Routine.h"
#include "engine/core/SingletonComponent.h"

namespace engine {
class WebRequest;
}

namespace orvanel {

// The single holder of the signed-in player and of the player lists (friends, blocked players,
// leaderboards, badge catalogue, avatars, weekly league). Its requests run on its own routines,
// so they outlive the screen that asked: a screen hands in callbacks bound to its lifetime,
//     PlayerManager::Instance->Refresh(guarded(this, [this](const Player* p) { ... }));
// Every reply replaces its record or list whole. On a failed request a debug line is written,
// nothing changes and, except for Refresh and GetCountryRequest, the callback is not called; the
// calls that answer with the player take a `noResult` callback too, called instead when the
// call ended without one (client/foundation/Reply.h), so a screen can re-enable its button.
class PlayerManager : public engine::SingletonComponent<PlayerManager> {
public:
    using PlayerCallback = std::function<void(const orvanel::Player&)>;
    using RefreshCallback = std::function<void(const orvanel::Player*)>;  // null: nobody signed in
    using DoneCallback = std::function<void()>;
    using PlayersCallback = std::function<void(const std::vector<orvanel::Player>&)>;
    using LeagueCallback = std::function<void(const orvanel::LeagueInfo&)>;
    using VersusCallback = std::function<void(const VersusResponse&)>;
    using RequestCallback = std::function<void(const engine::WebRequest&)>;
    using NoResult = std::function<void()>;  // the call ended without a result

    std::optional<orvanel::Player> Player;          // none before sign-in and after sign-out
    std::optional<orvanel::LeagueInfo> LeagueInfo;  // none until GetWeeklyLeagueInfo succeeds
    std::vector<orvanel::Player> friends;
    std::vector<orvanel::Player> blockedPlayerList;
    std::optional<std::vector<orvanel::Player>> playersLeaderBoard;    // none until loaded
    std::optional<std::vector<orvanel::Player>> playersLeagueRanking;  // none until loaded
    std::optional<std::vector<BadgeId>> allBadgesList;                 // none until loaded
    std::optional<std::vector<Avatar>> avatarList;                     // none until loaded

    // The signed-in player of the running PlayerManager; none without one or before sign-in.
    static orvanel::Player* signedIn();

    // Set by screens to make the home screen rebuild itself; the home screen clears it.
    static inline bool reloadHome = false;

    // ---- the account ----
    void GuestLogin(PlayerCallback callback, const GuestRequest& request, NoResult noResult = {});
    // The social token travels as the "access_token" header: store it first (AccessToken::set).
    void FacebookLogin(PlayerCallback callback, NoResult noResult = {});
    // Calls back after success and failure alike, with the player held at that moment.
    void Refresh(RefreshCallback callback);
    void UpdateCountry(PlayerCallback callback, NoResult noResult = {});  // the stored "country_code"
    void UpdatePicture(PlayerCallback callback, const std::string& picture, NoResult noResult = {});
    void changeLoginType(PlayerCallback callback, const std::string& facebookToken, NoResult noResult = {});
    void UpdateDevice(PlayerCallback callback, NoResult noResult = {});
    void UpdateProfil(const std::string& imageUrl, const std::string& name, PlayerCallback callback,
                      NoResult noResult = {});
    void getFriends();
    // The country lookup, sent without headers. The caller starts the routine on its own
    // component; the callback gets the finished request whatever happened.
    engine::Routine GetCountryRequest(RequestCallback callback);

    // The stored "message_token" when set, else the stored access token.
    static std::string getMessageToken();
    // What every screen shows as a player's name.
    static std::string createConcatPlayerName(const orvanel::Player& player);
    static bool isGuest(std::string_view name);              // contains "Guest#"
    static std::string getGuestName(std::string_view name);  // from the first "#" on
    static std::string getConcatName(const orvanel::Player& player);
    // The record UpdateDevice sends, filled now.
    static DeviceRequest makeDeviceRequest();

    // ---- social and ranking ----
    void follow(const FollowRequest& request, DoneCallback callback);
    void Unfollow(const FollowRequest& request, DoneCallback callback);
    bool isFriend(std::string_view playerId) const;
    bool isBlockedByCurrentPlayer(std::string_view playerId) const;
    void search(const std::string& name, PlayersCallback callback);
    void GetAwardsLeaderBoard();
    void GetLeagueRanking();
    void BlockedPlayer(const BlockedPlayerRequest& request, DoneCallback callback);
    void GetBlockedPlayers();
    void UnBlockedPlayer(const BlockedPlayerRequest& request, DoneCallback callback);
    void LoadAllBadges();
    void UpdateBadgeSeen(const std::string& playerId, PlayerCallback callback, NoResult noResult = {});
    // The first badge of the signed-in player that is available and not seen; null when none
    // (or nobody is signed in). Points into Player: valid until it is next replaced.
    const Badge* getFirstBageNotSeen() const;
    void GetWeeklyLeagueInfo(int leagueId, LeagueCallback callback);
    void UpdatePreviousLeagueRank(const std::string& playerId, PlayerCallback callback, NoResult noResult = {});
    void getAvatars();
    void perfoVersus(const std::string& playerId, VersusCallback callback);
    void useItem(const ItemUsedRequest& request, PlayerCallback callback, NoResult noResult = {});
    void UseSpin(PlayerCallback callback, const SpinRequest& request, NoResult noResult = {});
    void showReward(PlayerCallback callback, NoResult noResult = {});
    void purchase(PlayerCallback callback, const PurchaseRequest& request, NoResult noResult = {});

private:
    // Reply handling A: the reply becomes Player, then the callback; failures log, then noResult.
    RequestCallback becomesPlayer(std::string path, PlayerCallback callback, NoResult noResult = {});
    // A list reply replaces `list`, then `callback` (if any).
    RequestCallback replacesPlayers(std::string path, std::vector<orvanel::Player>& list, DoneCallback callback);
    void run(engine::Routine routine);
};

}  // namespace orvanel

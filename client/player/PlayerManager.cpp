/*
 * Sends the player's requests and stores the replies in one shared Player record and a set of
 * lists. The request methods largely share one shape: serialize a record with Wire::write, pass it
 * to NetworkManager with a reply handler, and start the routine through run. Handlers built by
 * becomesPlayer, replacesPlayers and storesList update the shared state before any caller's
 * callback runs, so a callback can read the new state at once. These handlers point into this
 * component, which is why their routines run on it. The name helpers and the friend, block and
 * badge lookups send nothing and use data already at hand.
 */
#include "client/player/PlayerManager.h"

#include <string>
#include <utility>

#include "client/foundation/AccessToken.h"
#include "client/foundation/NetworkManager.h"
#include "client/foundation/PrefKeys.h"
#include "client/foundation/Reply.h"
#include "client/foundation/Wire.h"
#include "engine/platform/Device.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebRequest.h"

namespace orvanel {

namespace {

// The range from tab to carriage return is codes 9 to 13, so line feed, vertical tab and form feed
// count as blank too.
bool isBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The result is a view into the caller's text and lives no longer than that text. Text made only
// of blanks comes out empty.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && isBlank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Names are UTF-8: a "character" is a code point, never a byte of one.
std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    // In UTF-8 the second and later bytes of a character look like 10xxxxxx. Counting the other
    // bytes counts code points: "Zoé" has four bytes and gives 3.
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::string_view firstCharacter(std::string_view s) {
    if (s.empty()) return s;
    // The first byte is taken as it is, then its continuation bytes are added: "Élan" gives the
    // two bytes of "É". The size check ends the loop for a name of one character.
    std::size_t end = 1;
    while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
    return s.substr(0, end);
}

}  // namespace

void PlayerManager::run(engine::Routine routine) { startRoutine(std::move(routine)); }

PlayerManager::RequestCallback PlayerManager::becomesPlayer(std::string path, PlayerCallback callback,
                                                            NoResult noResult) {
    return Reply::to<orvanel::Player>(
        std::move(path),
        [this, callback = std::move(callback)](orvanel::Player player) {
            // Stored before the callback, so code in the callback that calls signedIn() already
            // finds the new record.
            Player = player;
            // The callback gets its own copy: it may replace or clear Player while it runs.
            if (callback) callback(player);
        },
        std::move(noResult));
}

// The handler keeps a reference to the list and uses it when the reply arrives, which can be long
// after this call has returned. Pass a member of this component, such as friends or
// blockedPlayerList, never a local vector.
PlayerManager::RequestCallback PlayerManager::replacesPlayers(std::string path, std::vector<orvanel::Player>& list,
                                                              DoneCallback callback) {
    return Reply::to<std::vector<orvanel::Player>>(
        std::move(path), [&list, callback = std::move(callback)](std::vector<orvanel::Player> players) {
            list = std::move(players);
            if (callback) callback();
        });
}

// ---- the account ----

void PlayerManager::GuestLogin(PlayerCallback callback, const GuestRequest& request, NoResult noResult) {
    run(NetworkManager::PostRequest("guest/login", Wire::write(request),
                                    becomesPlayer("guest/login", std::move(callback), std::move(noResult))));
}

void PlayerManager::FacebookLogin(PlayerCallback callback, NoResult noResult) {
    run(NetworkManager::GetRequest("facebook/login",
                                   becomesPlayer("facebook/login", std::move(callback), std::move(noResult))));
}

// Reads the reply itself instead of using becomesPlayer, because here the callback has to run
// after a failure as well.
void PlayerManager::Refresh(RefreshCallback callback) {
    // Being static, the path can be used in the lambda without a capture and is still there when
    // the reply arrives.
    static constexpr const char* path = "players/infos";
    run(NetworkManager::GetRequest(path, [this, callback = std::move(callback)](const engine::WebRequest& r) {
        if (auto player = Reply::read<orvanel::Player>(path, r)) {
            Player = std::move(*player);
            // Starts a second request that the callback below does not wait for, so friends may
            // still be the earlier list when the callback runs.
            getFriends();
        }
        // Reached after success and failure alike. After a failure an earlier Player is still held
        // and is passed on, so a non-null pointer does not prove that this request succeeded.
        if (!callback) return;
        if (Player) {
            // A copy, so the pointer stays good even if the callback replaces or clears Player. It
            // ends with this block: the callback must not keep the pointer.
            const orvanel::Player held = *Player;
            callback(&held);
        } else {
            callback(nullptr);
        }
    }));
}

void PlayerManager::UpdateCountry(PlayerCallback callback, NoResult noResult) {
    CountryUpdateRequest request;
    // Read at the time of the call, so a newly chosen country has to be in Settings before this
    // method runs.
    request.country_code = engine::Settings::getString(PrefKeys::country_code);
    run(NetworkManager::PutRequest("players/country", Wire::write(request),
                                   becomesPlayer("players/country", std::move(callback), std::move(noResult))));
}

void PlayerManager::UpdatePicture(PlayerCallback callback, const std::string& picture, NoResult noResult) {
    PictureUpdateRequest request;
    request.picture = picture;
    run(NetworkManager::PutRequest("players/picture", Wire::write(request),
                                   becomesPlayer("players/picture", std::move(callback), std::move(noResult))));
}

void PlayerManager::changeLoginType(PlayerCallback callback, const std::string& facebookToken, NoResult noResult) {
    ChangeLoginTypeRequest request;
    request.facebook_token = facebookToken;
    run(NetworkManager::PutRequest("players/change_login", Wire::write(request),
                                   becomesPlayer("players/change_login", std::move(callback), std::move(noResult))));
}

DeviceRequest PlayerManager::makeDeviceRequest() {
    DeviceRequest request;
    request.device_type = NetworkManager::getDeviceType();
    request.firebase_id = getMessageToken();
    request.language = NetworkManager::getLanguageCode();
    request.os_version = engine::Device::operatingSystem();
    request.app_version = engine::Device::appVersion();
    return request;
}

void PlayerManager::UpdateDevice(PlayerCallback callback, NoResult noResult) {
    run(NetworkManager::PutRequest("players/devices", Wire::write(makeDeviceRequest()),
                                   becomesPlayer("players/devices", std::move(callback), std::move(noResult))));
}

// The image comes before the name, and both are strings, so swapped arguments would compile
// without a warning.
void PlayerManager::UpdateProfil(const std::string& imageUrl, const std::string& name, PlayerCallback callback,
                                 NoResult noResult) {
    UpdatePlayerProfilRequest request;
    request.player_name = name;
    request.url_image = imageUrl;
    run(NetworkManager::PutRequest("/players/update_profil", Wire::write(request),
                                   becomesPlayer("/players/update_profil", std::move(callback), std::move(noResult))));
}

void PlayerManager::getFriends() {
    // The empty braces are an empty DoneCallback, which replacesPlayers checks for before calling.
    run(NetworkManager::GetRequest("/players/friends", replacesPlayers("/players/friends", friends, {})));
}

// A coroutine that is returned, not passed to run, so its lifetime is up to the caller. The
// callback is taken by value so that it is kept in the coroutine's own frame and does not depend
// on the caller's argument.
engine::Routine PlayerManager::GetCountryRequest(RequestCallback callback) {
    // The lookup goes out bare: it identifies nobody.
    engine::HttpRequest request;
    request.method = engine::HttpMethod::Get;
    request.url = NetworkManager::getUrl() + "/country_by_ip/";
    co_await NetworkManager::SendRequest(std::move(request), std::move(callback));
}

// The pointer leads into Player itself. A later reply changes the record behind it, and clearing
// Player leaves it dangling, so fetch it anew instead of keeping it across requests.
orvanel::Player* PlayerManager::signedIn() { return Instance && Instance->Player ? &*Instance->Player : nullptr; }

std::string PlayerManager::getMessageToken() {
    std::string token = engine::Settings::getString(PrefKeys::message_token);
    if (!token.empty()) return token;
    return AccessToken::get();
}

// The marker may stand anywhere in the name, and its case counts.
bool PlayerManager::isGuest(std::string_view name) { return name.find("Guest#") != std::string_view::npos; }

std::string PlayerManager::getGuestName(std::string_view name) {
    // A guest name without "#" is shown whole rather than as nothing.
    const auto hash = name.find('#');
    // "Guest#1234" becomes "#1234".
    return std::string(hash == std::string_view::npos ? name : name.substr(hash));
}

// Chooses among three forms; the length limit picks a form and cuts nothing. "Marie" and "Dupont"
// give "Marie D.", 8 characters, which fits. "Jean Christophe" and "Dupont" would take 18, so only
// the part before the first space is kept: "Jean D.". "Maximilian-Louis" has no space to cut at,
// so it is returned without the initial, although it is longer than 14 itself.
std::string PlayerManager::getConcatName(const orvanel::Player& player) {
    const std::string& first = player.first_name.str();
    // Trimmed first, so a last name of blanks counts as missing and never produces an initial made
    // of a space.
    const std::string_view last = trim(player.last_name.str());
    if (last.empty()) return first;
    const std::string initial = std::string(" ").append(firstCharacter(last)).append(".");
    std::string full = first + initial;
    // Counted in characters, not bytes, so accented names are not shortened early. The space,
    // initial and dot take 3, which leaves 11 for the first name.
    if (utf8Length(full) <= 14) return full;
    const auto space = first.find(' ');
    if (space != std::string::npos) return first.substr(0, space) + initial;
    return first;
}

// The guest marker is looked for in name, while the text shown is taken from first_name.
std::string PlayerManager::createConcatPlayerName(const orvanel::Player& player) {
    if (isGuest(player.name.str())) return getGuestName(player.first_name.str());
    return getConcatName(player);
}

// ---- social and ranking ----

void PlayerManager::follow(const FollowRequest& request, DoneCallback callback) {
    // The reply is the friends list itself, so nothing is added locally, and isFriend gives the
    // new answer by the time the callback runs.
    run(NetworkManager::PostRequest("players/friends", Wire::write(request),
                                    replacesPlayers("players/friends", friends, std::move(callback))));
}

void PlayerManager::Unfollow(const FollowRequest& request, DoneCallback callback) {
    run(NetworkManager::DeleteRequest("players/friends", Wire::write(request),
                                      replacesPlayers("players/friends", friends, std::move(callback))));
}

// Answers from the held list without asking the server: until a first friends reply has arrived,
// the result is false for everyone.
bool PlayerManager::isFriend(std::string_view playerId) const {
    for (const auto& p : friends)
        if (p.identifier == playerId) return true;
    return false;
}

// Depends on blockedPlayerList in the same way, so GetBlockedPlayers or a block or unblock call
// must have succeeded before a false means anything.
bool PlayerManager::isBlockedByCurrentPlayer(std::string_view playerId) const {
    for (const auto& p : blockedPlayerList)
        if (p.identifier == playerId) return true;
    return false;
}

void PlayerManager::search(const std::string& name, PlayersCallback callback) {
    // The typed text is one path segment, whatever it holds ("../games" must stay a name).
    std::string path = "/players/search/" + NetworkManager::escapePathSegment(name);
    // The path is copied into both uses. Moving it into one could empty it before the other reads
    // it, because C++ does not fix the order in which arguments are evaluated.
    run(NetworkManager::GetRequest(path,
                                   Reply::to<std::vector<orvanel::Player>>(
                                       path, [callback = std::move(callback)](std::vector<orvanel::Player> players) {
                                           // Results are not stored here, and the reference ends
                                           // with the call: a callback that needs the list later
                                           // must copy it.
                                           if (callback) callback(players);
                                       })));
}

namespace {

// A list reply stored into an optional list (none until the first success).
template <class T>
std::function<void(const engine::WebRequest&)> storesList(std::string path, std::optional<std::vector<T>>& into) {
    // An empty list in a reply still sets the optional, so "loaded, with no entries" stays
    // distinct from "not loaded yet". The optional is held by reference and must be a member that
    // outlives the request.
    return Reply::to<std::vector<T>>(std::move(path), [&into](std::vector<T> list) { into = std::move(list); });
}

}  // namespace

void PlayerManager::GetAwardsLeaderBoard() {
    run(NetworkManager::GetRequest("/players/leaderboard", storesList("/players/leaderboard", playersLeaderBoard)));
}

void PlayerManager::GetLeagueRanking() {
    run(NetworkManager::GetRequest("/players/leaderboard/league",
                                   storesList("/players/leaderboard/league", playersLeagueRanking)));
}

void PlayerManager::BlockedPlayer(const BlockedPlayerRequest& request, DoneCallback callback) {
    run(NetworkManager::PostRequest(
        "/players/blocked_players", Wire::write(request),
        replacesPlayers("/players/blocked_players", blockedPlayerList, std::move(callback))));
}

void PlayerManager::GetBlockedPlayers() {
    run(NetworkManager::GetRequest("/players/blocked_players",
                                   replacesPlayers("/players/blocked_players", blockedPlayerList, {})));
}

void PlayerManager::UnBlockedPlayer(const BlockedPlayerRequest& request, DoneCallback callback) {
    run(NetworkManager::DeleteRequest(
        "/players/blocked_players", Wire::write(request),
        replacesPlayers("/players/blocked_players", blockedPlayerList, std::move(callback))));
}

void PlayerManager::LoadAllBadges() {
    run(NetworkManager::GetRequest("/badges/", storesList("/badges/", allBadgesList)));
}

void PlayerManager::UpdateBadgeSeen(const std::string& playerId, PlayerCallback callback, NoResult noResult) {
    // Escaped so that an id holding a slash stays one segment and cannot lead to another path.
    std::string path = "/players/" + NetworkManager::escapePathSegment(playerId) + "/badges/seen";
    // The player and the action are both in the path, so there is no record to send in the body.
    run(NetworkManager::PostRequest(path, std::string(Wire::noRecord),
                                    becomesPlayer(path, std::move(callback), std::move(noResult))));
}

const Badge* PlayerManager::getFirstBageNotSeen() const {
    if (!Player) return nullptr;
    for (const auto& badge : Player->badges)
        if (badge.available && !badge.seen) return &badge;
    return nullptr;
}

void PlayerManager::GetWeeklyLeagueInfo(int leagueId, LeagueCallback callback) {
    std::string path = "/leagues/" + std::to_string(leagueId);
    run(NetworkManager::GetRequest(
        path, Reply::to<orvanel::LeagueInfo>(path, [this, callback = std::move(callback)](orvanel::LeagueInfo league) {
            // Copied, not moved, because the callback still needs the local record. The type is
            // written with its prefix since the bare name means this member inside the class.
            LeagueInfo = league;
            if (callback) callback(league);
        })));
}

// The record in the reply becomes Player whatever id was passed in.
void PlayerManager::UpdatePreviousLeagueRank(const std::string& playerId, PlayerCallback callback, NoResult noResult) {
    std::string path = "/players/" + NetworkManager::escapePathSegment(playerId) + "/update_previous_league_rank";
    run(NetworkManager::PostRequest(path, std::string(Wire::noRecord),
                                    becomesPlayer(path, std::move(callback), std::move(noResult))));
}

void PlayerManager::getAvatars() { run(NetworkManager::GetRequest("avatars", storesList("avatars", avatarList))); }

// The comparison goes to the callback alone; Player and the lists stay as they are.
void PlayerManager::perfoVersus(const std::string& playerId, VersusCallback callback) {
    std::string path = "/players/versus/" + NetworkManager::escapePathSegment(playerId);
    run(NetworkManager::GetRequest(
        path, Reply::to<VersusResponse>(path, [callback = std::move(callback)](VersusResponse versus) {
            if (callback) callback(versus);
        })));
}

void PlayerManager::useItem(const ItemUsedRequest& request, PlayerCallback callback, NoResult noResult) {
    // The item travels in the body of the DELETE request, not in its path.
    run(NetworkManager::DeleteRequest("players/item/", Wire::write(request),
                                      becomesPlayer("players/item/", std::move(callback), std::move(noResult))));
}

void PlayerManager::UseSpin(PlayerCallback callback, const SpinRequest& request, NoResult noResult) {
    run(NetworkManager::PostRequest("players/use_spin", Wire::write(request),
                                    becomesPlayer("players/use_spin", std::move(callback), std::move(noResult))));
}

void PlayerManager::showReward(PlayerCallback callback, NoResult noResult) {
    // Sends a PurchaseRequest left at its default values, as the caller has nothing to choose.
    run(NetworkManager::PostRequest("players/daily_reward", Wire::write(PurchaseRequest{}),
                                    becomesPlayer("players/daily_reward", std::move(callback), std::move(noResult))));
}

// Nothing in Player changes ahead of the reply, so a failed purchase leaves nothing to undo. On
// success the whole record is replaced, and pointers into the old one, such as a badge from
// getFirstBageNotSeen, must be fetched again.
void PlayerManager::purchase(PlayerCallback callback, const PurchaseRequest& request, NoResult noResult) {
    run(NetworkManager::PostRequest("players/purchase/", Wire::write(request),
                                    becomesPlayer("players/purchase/", std::move(callback), std::move(noResult))));
}

}  // namespace orvanel

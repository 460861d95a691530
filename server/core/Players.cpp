/*
 * Signs guests and social accounts in, changes their rows and builds the record shown for a
 * player. Sign-ins store a token's hash beside the player id; authenticate() later turns the token
 * back into that id, from a map guarded by tokensMutex_ while the entry is fresh and through the
 * store otherwise. Changes check their input, then load, alter and write the row inside one
 * transaction. Calls that answer a record end in view(), where build() settles lives and runs the
 * self-view hook before it reads ranks and badges.
 */
#include "server/core/Players.h"

#include "server/core/ApiError.h"
#include "server/core/Catalog.h"
#include "server/core/Clock.h"
#include "server/core/Config.h"
#include "server/core/Countries.h"
#include "server/core/Dates.h"
#include "server/core/Progression.h"
#include "server/core/Text.h"
#include "server/core/Tokens.h"
#include "server/store/Store.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>

namespace quizserver {

namespace {
constexpr Time kTouchEvery = 60;  // last_active is refreshed at most once a minute
constexpr int kStartCoins = 500;
constexpr int kStartGems = 10;
constexpr int kMaxDevices = 5;
constexpr size_t kTokensKept = 200000;  // about 30 MB of token cache at most  // the phones and tablets a player signs
                                        // in on; older ones are dropped
}  // namespace

Players::Players(Store& store, const Clock& clock, const Config& config, const Catalog& catalog,
                 const Countries& countries)
    : store_(store), clock_(clock), config_(config), catalog_(catalog), countries_(countries) {}

// The map answers alone while the activity stamp is under kTouchEvery old; otherwise the player
// row is read again, the stamp is renewed if due and the entry is rewritten. A token whose player
// row is gone gets 401 like an unknown one.
Id Players::authenticate(const std::string& accessToken) {
    if (accessToken.empty()) throw ApiError::unauthorized();
    const std::string hash = hashToken(accessToken);
    const Time now = clock_.now();
    std::optional<Id> id;
    {
        std::shared_lock lock(tokensMutex_);
        if (const auto it = tokens_.find(hash); it != tokens_.end()) {
            // The second test covers a clock that was set back: the difference would be negative
            // and pass as fresh for as long as the clock stays behind.
            if (now - it->second.touched < kTouchEvery && now >= it->second.touched) return it->second.player;
            id = it->second.player;
        }
    }
    if (!id) id = store_.playerForToken(hash);
    if (!id) throw ApiError::unauthorized();
    auto row = store_.findPlayer(*id);
    if (!row) throw ApiError::unauthorized();
    Time touched = row->lastActive;
    if (now - touched >= kTouchEvery) {
        store_.touchPlayer(*id, now);
        touched = now;
    }
    std::unique_lock lock(tokensMutex_);
    if (tokens_.size() >= kTokensKept) tokens_.clear();  // bounded; they come back on their next call
    // The entry takes the stored stamp, not the present time: a player last active 40 seconds ago
    // gets an entry that stays fresh for 20 more seconds, after which the store's stamp is due
    // again.
    tokens_[hash] = {*id, touched};
    return *id;
}

// Uses the same freshness test as authenticate() but writes nothing, so a shared lock is enough; a
// stale entry is left for authenticate() to renew.
std::optional<Id> Players::knownPlayer(const std::string& accessToken) {
    if (accessToken.empty()) return std::nullopt;
    const std::string hash = hashToken(accessToken);
    const Time now = clock_.now();
    std::shared_lock lock(tokensMutex_);
    const auto it = tokens_.find(hash);
    if (it == tokens_.end() || now - it->second.touched >= kTouchEvery || now < it->second.touched) return std::nullopt;
    return it->second.player;
}

PlayerRow Players::newPlayer(const std::string& type) {
    PlayerRow p;
    p.type = type;
    p.coins = kStartCoins;
    p.gems = kStartGems;
    p.lives = progression::kMaxLives;
    p.country = "global";
    p.created = p.lastActive = p.livesAnchor = clock_.now();
    return p;
}

// Settled lives are in the returned copy and reach the store only if the caller writes the row.
// Leaving them unwritten loses nothing, since the stored anchor yields them again at the next
// load.
PlayerRow Players::load(Id player) {
    auto row = store_.findPlayer(player);
    if (!row) throw ApiError::notFound("no such player");
    progression::settleLives(*row, clock_.now());
    return *row;
}

// The client's own token becomes the access token: a known hash signs the same player in, an
// unknown one creates a guest. A return inside the lambda leaves only the lambda, so both paths
// end in the view below.
PlayerView Players::guestLogin(const GuestLogin& in, const std::string& lang) {
    if (in.token.empty()) throw ApiError::badRequest("firebase_token is required");
    const std::string hash = hashToken(in.token);
    Id id = 0;
    bool created = false;
    store_.transaction([&] {
        if (auto existing = store_.playerForToken(hash)) {
            id = *existing;
            if (!in.avatarId.empty()) {  // the avatar choice signs in again with the chosen avatar
                const AvatarEntry* a = catalog_.avatarById(in.avatarId);
                if (!a) throw ApiError::badRequest("unknown avatar_id");
                PlayerRow row = load(id);
                row.avatar = a->file;
                store_.updatePlayer(row);
            }
            return;
        }
        PlayerRow p = newPlayer("guest");
        if (!in.countryId.empty() && (in.countryId == "global" || countries_.known(in.countryId)))
            p.country = in.countryId;
        if (!in.avatarId.empty()) {
            const AvatarEntry* a = catalog_.avatarById(in.avatarId);
            if (!a) throw ApiError::badRequest("unknown avatar_id");
            p.avatar = a->file;
        }
        if (!in.email.empty()) p.email = in.email;
        p.name = p.firstName = "Guest";  // numbered below, once the id is known
        id = store_.insertPlayer(p);
        p.id = id;
        p.name = p.firstName = fmt::format("Guest#{}", id);
        // Without a chosen avatar the id picks one: with 8 avatars, id 21 gets index 21 % 8 = 5.
        // The empty test also keeps the remainder from dividing by zero.
        if (p.avatar.empty() && !catalog_.avatars().empty())
            p.avatar = catalog_.avatars()[static_cast<size_t>(id) % catalog_.avatars().size()].file;
        store_.updatePlayer(p);
        store_.addToken(hash, id, "guest");
        created = true;
    });
    // Called after the transaction, so the hook finds the account stored; a returning guest leaves
    // created false.
    if (created && newGuestHook_) newGuestHook_(id);
    return view(id, true, lang);
}

namespace {
// The sign-in key of an operator-made identity, as typed: spaces and case do not count.
std::string keyHashOf(const std::string& typed) {
    std::string key = text::trim(typed);
    for (auto& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return hashToken(key);
}

// Only an identity already linked to a player holds a name. With owner as nullopt, a linked one of
// that name conflicts; with an id, the player's own does not. Callers run it in the transaction
// that does the linking.
void requireNameFree(Store& store, const std::string& name, std::optional<Id> owner) {
    const auto linked = store.linkedIdentityNamed(name);
    if (linked && linked->playerId != owner) throw ApiError::conflict("this name belongs to another player");
}
}  // namespace

// Only the hash is stored, so the returned token is the sole copy. For a free name the identity
// waits unlinked until socialLogin() or changeLogin() ties it to a player; several tokens may wait
// for one name, and the first to be linked takes it.
std::string Players::issueSocialToken(const std::string& name, const std::string& email) {
    auto clean = cleanName(name);
    if (!clean) throw ApiError::badRequest("name must hold 1 to 24 printable characters");
    if (email.size() > 254) throw ApiError::badRequest("email too long");
    std::string token = randomToken();
    store_.transaction([&] {
        const auto linked = store_.linkedIdentityNamed(*clean);
        if (!linked) {
            store_.insertIdentity({hashToken(token), *clean, text::trim(email), std::nullopt, {}}, clock_.now());
            return;
        }
        // Identities made for a free name carry an empty keyHash, so no email can reopen them once
        // linked; the others need the typed key to hash to the stored value.
        if (linked->keyHash.empty() || linked->keyHash != keyHashOf(email))
            throw ApiError::conflict("this name belongs to another player");
        // The operator's identity signs in again: a new token for the same account.
        store_.insertIdentity({hashToken(token), linked->name, "", linked->playerId, linked->keyHash}, clock_.now());
        // socialLogin() returns early for a linked identity and adds no token, so the token has to
        // be registered here for authenticate() to know it.
        store_.addToken(hashToken(token), *linked->playerId, "social");
    });
    return token;
}

void Players::grantAdmin(Id player) {
    store_.transaction([&] {
        const auto row = store_.findPlayer(player);
        if (!row || row->isBot()) throw ApiError::notFound("no such player");
        store_.grantAdministrator(player, clock_.now());
    });
}

bool Players::isAdmin(Id player) { return store_.isAdministrator(player); }

// The plain key leaves only in the returned struct; the identity keeps its hash. The name check,
// player, linked identity and grant share one transaction, so a taken name leaves none of them
// behind.
Players::AdminAccount Players::createAdminAccount(const std::string& name) {
    auto clean = cleanName(name);
    if (!clean) throw ApiError::badRequest("name must hold 1 to 24 printable characters");
    AdminAccount out;
    out.name = *clean;
    // Shaped as an address, since the sign-in form asks for one.
    out.key = "admin-" + randomToken().substr(0, 20) + "@quiz.local";
    store_.transaction([&] {
        requireNameFree(store_, *clean, std::nullopt);
        PlayerRow p = newPlayer("facebook");
        // The identity needs a token hash, but this random token is dropped at once: the way in is
        // issueSocialToken() with the name and the key, which mints a usable one.
        IdentityRow identity{hashToken(randomToken()), *clean, "", std::nullopt, keyHashOf(out.key)};
        p.socialName = p.name = p.firstName = *clean;
        out.id = store_.insertPlayer(p);
        if (!catalog_.avatars().empty()) {
            p.id = out.id;
            p.avatar = catalog_.avatars()[static_cast<size_t>(out.id) % catalog_.avatars().size()].file;
            store_.updatePlayer(p);
        }
        identity.playerId = out.id;
        store_.insertIdentity(identity, clock_.now());
        store_.grantAdministrator(out.id, clock_.now());
    });
    return out;
}

namespace {
// Splits the name at its first space: "Ana Maria Silva" gives first name "Ana" and last name
// "Maria Silva", and a single word leaves the last name empty. An identity without email keeps the
// address the row had.
void applyIdentity(PlayerRow& p, const IdentityRow& identity) {
    p.type = "facebook";
    p.socialName = identity.name;
    p.name = identity.name;
    const auto space = identity.name.find(' ');
    p.firstName = space == std::string::npos ? identity.name : identity.name.substr(0, space);
    p.lastName = space == std::string::npos ? "" : text::trim(identity.name.substr(space + 1));
    if (!identity.email.empty()) p.email = identity.email;
}
}  // namespace

PlayerView Players::socialLogin(const std::string& socialToken, const std::string& lang) {
    if (socialToken.empty()) throw ApiError::unauthorized();
    const std::string hash = hashToken(socialToken);
    Id id = 0;
    store_.transaction([&] {
        auto identity = store_.findIdentity(hash);
        if (!identity) throw ApiError::unauthorized("unknown social token");
        if (identity->playerId) {
            id = *identity->playerId;
            return;
        }
        requireNameFree(store_, identity->name, std::nullopt);  // two tokens minted for one new name
        PlayerRow p = newPlayer("facebook");
        applyIdentity(p, *identity);
        id = store_.insertPlayer(p);
        if (!catalog_.avatars().empty()) {
            p.id = id;
            p.avatar = catalog_.avatars()[static_cast<size_t>(id) % catalog_.avatars().size()].file;
            store_.updatePlayer(p);
        }
        store_.linkIdentity(hash, id);
        store_.addToken(hash, id, "social");
    });
    return view(id, true, lang);
}

// Turns a guest into a social account under the same id, so coins, lives and experience stay. The
// guest's earlier token is not removed here and still leads to this player.
PlayerView Players::changeLogin(Id player, const std::string& socialToken, const std::string& lang) {
    if (socialToken.empty()) throw ApiError::badRequest("facebook_token is required");
    const std::string hash = hashToken(socialToken);
    store_.transaction([&] {
        auto identity = store_.findIdentity(hash);
        if (!identity) throw ApiError::notFound("unknown social token");
        // Tested before the guest check: after a successful link the player is no longer a guest,
        // and a repeated call would otherwise get 409 instead of the record.
        if (identity->playerId) {
            if (*identity->playerId == player) return;  // already linked: nothing to do
            throw ApiError::conflict("this social identity belongs to another player");
        }
        PlayerRow p = load(player);
        if (p.type != "guest") throw ApiError::conflict("only a guest can be linked");
        requireNameFree(store_, identity->name, player);
        applyIdentity(p, *identity);
        store_.updatePlayer(p);
        store_.linkIdentity(hash, player);
        store_.addToken(hash, player, "social");
    });
    return view(player, true, lang);
}

PlayerView Players::updateCountry(Id player, const std::string& code, const std::string& lang) {
    if (code != "global" && !countries_.known(code)) throw ApiError::badRequest("unknown country code");
    store_.transaction([&] {
        PlayerRow p = load(player);
        p.country = code;
        store_.updatePlayer(p);
    });
    return view(player, true, lang);
}

std::string Players::avatarUrl(const std::string& file) const { return staticUrl("avatars/" + file); }
// Joined without a separator, so publicUrl has to end in a slash; avatarFileOf() compares against
// the same form.
std::string Players::staticUrl(const std::string& path) const { return config_.publicUrl + "static/" + path; }

// Tries the text as an avatar id first, then as a URL: "/static/avatars/a.png" splits into prefix
// "/" and file "a.png", which must be in the catalog. The answer comes from the catalog entry, so
// a caller's path never reaches the row.
std::string Players::avatarFileOf(const std::string& urlOrId) const {
    if (const AvatarEntry* a = catalog_.avatarById(urlOrId)) return a->file;
    const std::string marker = "static/avatars/";
    const auto at = urlOrId.rfind(marker);
    if (at == std::string::npos) return {};
    // Only our own base URL, or a path relative to it.
    const std::string prefix = urlOrId.substr(0, at);
    if (!prefix.empty() && prefix != config_.publicUrl && prefix != "/") return {};
    const AvatarEntry* a = catalog_.avatarByFile(urlOrId.substr(at + marker.size()));
    return a ? a->file : std::string();
}

PlayerView Players::updatePicture(Id player, const std::string& url, const std::string& lang) {
    const std::string file = avatarFileOf(url);
    if (file.empty()) throw ApiError::badRequest("picture must be one of the avatars");
    store_.transaction([&] {
        PlayerRow p = load(player);
        p.avatar = file;
        store_.updatePlayer(p);
    });
    return view(player, true, lang);
}

std::optional<std::string> Players::cleanName(const std::string& raw) {
    std::string name = text::trim(raw);
    auto len = text::printableLength(name, false);
    if (!len || *len < 1 || *len > 24) return std::nullopt;
    return name;
}

// Both inputs are checked before the transaction, so a bad picture leaves the name unchanged too.
// The whole name goes into firstName without splitting, socialName stays as it was, and an empty
// imageUrl keeps the present avatar.
PlayerView Players::updateProfile(Id player, const std::string& name, const std::string& imageUrl,
                                  const std::string& lang) {
    auto clean = cleanName(name);
    if (!clean) throw ApiError::badRequest("player_name must hold 1 to 24 printable characters");
    std::string file;
    if (!imageUrl.empty()) {
        file = avatarFileOf(imageUrl);
        if (file.empty()) throw ApiError::badRequest("url_image must be one of the avatars");
    }
    store_.transaction([&] {
        PlayerRow p = load(player);
        p.name = *clean;
        p.firstName = *clean;
        p.lastName.clear();
        if (!file.empty()) p.avatar = file;
        store_.updatePlayer(p);
    });
    return view(player, true, lang);
}

PlayerView Players::updateDevice(Id player, const DeviceUpdate& in, const std::string& lang) {
    if (in.pushToken.empty()) throw ApiError::badRequest("firebase_id is required");
    if (in.pushToken.size() > 4096) throw ApiError::badRequest("firebase_id is too long");
    auto cut = [](const std::string& s) { return s.substr(0, 200); };
    DeviceRow d{player,
                hashToken(in.pushToken),
                cut(in.deviceType),
                normaliseLanguage(in.language),
                cut(in.osVersion),
                cut(in.appVersion),
                clock_.now()};
    store_.transaction([&] {
        store_.upsertDevice(d);
        // Runs after the upsert so that the device just reported, with its fresh stamp, is among
        // those compared.
        store_.keepNewestDevices(player, kMaxDevices);
    });
    return view(player, true, lang);
}

void Players::recordEvent(Id player, const std::string& kind) { store_.insertEvent(player, kind, clock_.now()); }

PlayerView Players::view(Id player, bool self, const std::string& lang) {
    PlayerView v;
    // The row overload opens a transaction inside this one, so Store::transaction has to accept
    // nesting; the load then shares the snapshot.
    store_.transaction([&] { v = view(load(player), self, lang); });
    return v;
}

PlayerView Players::view(PlayerRow row, bool self, const std::string& lang) {
    // One transaction for the record's reads (and the settling it may write): one snapshot,
    // and the store's locks taken once instead of once per query.
    PlayerView v;
    store_.transaction([&] { v = build(std::move(row), self, lang); });
    return v;
}

// Order matters: settling lives and the hook may change the row, so both come before the level,
// ranks and badges, and the row is moved into the view last, after its final use.
PlayerView Players::build(PlayerRow row, bool self, const std::string& lang) {
    const Time now = clock_.now();
    progression::settleLives(row, now);
    std::optional<std::vector<BadgeRow>> settledBadges;
    if (self && selfViewHook_) settledBadges = selfViewHook_(row);
    PlayerView v;
    v.self = self;
    if (!self) row.email.reset();  // other players' addresses stay private
    if (!row.avatar.empty()) v.pictureUrl = avatarUrl(row.avatar);
    if (row.country && *row.country != "global") {
        auto n = countries_.name(*row.country, lang);
        if (!n.empty()) v.countryName = n;
    }
    // The settling just wrote the badges it returns: no need to read them again.
    v.badges = settledBadges ? std::move(*settledBadges) : store_.badges(row.id);
    const LevelInfo level = progression::levelOf(row.exp);
    v.level = level.level;
    v.nextLevelPercent = level.percent;
    v.nextLevelScore = level.nextScore;
    v.nextLivesDate = progression::nextLifeAt(row, now);
    bool administrator = false;
    if (self) {  // one indexed count each, in one statement; other players' records in lists go without
        const bool ranked = row.country && *row.country != "global";
        const Time midnight = nextUtcMidnight(now);
        // The count of christmas games starts at midnight - 86400, the start of the current UTC
        // day: at 15:00 on a Tuesday, midnight is Wednesday 00:00 and the count runs from Tuesday
        // 00:00. Without a country, nullopt is passed and the country rank stays unset.
        const SelfCounts counts = store_.selfCounts(row.id, row.exp, ranked ? row.country : std::optional<std::string>(),
                                                    "christmas", midnight - 86400);
        administrator = counts.administrator;
        v.rank = counts.ahead + 1;
        if (ranked) v.countryRank = counts.aheadInCountry + 1;
        // The floor matters if the configured limit is below the games already played: 5 games
        // against a limit of 3 give 0, not -2.
        v.christmasRemaining = std::max(0, config_.christmasGamesPerDay - counts.soloGames);
        if (v.christmasRemaining == 0) v.nextChristmasGame = midnight;
    } else {
        administrator = store_.isAdministrator(row.id);
    }
    if (administrator) v.roles.push_back("admin");
    v.row = std::move(row);
    return v;
}

}  // namespace quizserver

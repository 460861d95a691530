#include "server/api/Body.h"
#include "server/api/Records.h"
#include "server/api/Router.h"
#include "server/api/Routes.h"
#include "server/core/Services.h"
#include "server/core/Clock.h"
#include "server/store/Store.h"

#include <memory>
#include <shared_mutex>
#include <unordered_map>

namespace quizserver {

namespace {
Reply playerReply(const PlayerView& v) { return Reply::json(records::playerText(v)); }

// The caller's own record as last written, by player and language, answered from memory on the
// network thread. A record is a function of what the store holds and of the clock's second
// (lives come back, days and league weeks end), so an entry is kept with the store's commit
// count and the second it was written in, and holds while both are the same. Other players'
// writes move a record too (ranks, league places), hence any commit anywhere, by this process
// or another one on the same file, makes every entry old. A store that cannot tell its commit
// count at once (PostgreSQL, shared by several processes) keeps none.
class OwnRecords {
public:
    explicit OwnRecords(Services& s) : s_(s) {}

    // The record from memory, when it is still true; never waits for the store.
    std::optional<Reply> quick(Id player, const std::string& lang) {
        const Time now = s_.clock.now();
        const auto commits = s_.store.commitCount();
        if (!commits) return std::nullopt;
        return find(player, lang, *commits, now);
    }

    Reply build(Id player, const std::string& lang) {
        std::string text;
        std::optional<std::int64_t> commits;
        Time before = 0, after = 0;
        std::optional<Reply> kept;
        s_.store.transaction([&] {
            kept.reset();
            before = s_.clock.now();
            // Inside the transaction: no other write can commit until it ends, and a write of
            // its own (the record's settling) changes the count when it commits.
            commits = s_.store.commitCount();
            if (commits && (kept = find(player, lang, *commits, before))) return;  // another worker wrote it
            text = records::playerText(s_.players.view(player, true, lang));
            after = s_.clock.now();
        });
        if (kept) return std::move(*kept);
        if (commits && before == after) {
            std::unique_lock lock(mutex_);
            if (entries_.size() >= kKept) entries_.clear();  // bounded; they come back on their next call
            entries_[key(player, lang)] = {text, *commits, after};
        }
        return Reply::json(std::move(text));
    }

private:
    std::optional<Reply> find(Id player, const std::string& lang, std::int64_t commits, Time now) {
        std::shared_lock lock(mutex_);
        const auto it = entries_.find(key(player, lang));
        if (it == entries_.end() || it->second.commits != commits || it->second.at != now) return std::nullopt;
        return Reply::json(it->second.text);
    }

    static constexpr size_t kKept = 100000;
    static std::uint64_t key(Id player, const std::string& lang) {
        return static_cast<std::uint64_t>(player) << 1 | (lang == "fr" ? 1u : 0u);
    }
    struct Entry {
        std::string text;
        std::int64_t commits = 0;  // the store's commit count it holds for
        Time at = 0;               // and the second
    };
    Services& s_;
    std::shared_mutex mutex_;
    std::unordered_map<std::uint64_t, Entry> entries_;
};

bool localAddress(const std::string& a) {
    return a == "127.0.0.1" || a == "::1" || a.rfind("127.", 0) == 0 || a.rfind("10.", 0) == 0 ||
           a.rfind("192.168.", 0) == 0 || a == "::ffff:127.0.0.1";
}
}  // namespace

void addPlayerRoutes(Router& r, Services& s) {
    r.add("POST", "guest/login", Access::Public, [&s](Call& c) {
        const Body b = c.body();
        GuestLogin in;
        in.token = b.text("firebase_token");
        if (in.token.empty()) in.token = c.header("access_token");
        in.avatarId = b.text("avatar_id");
        in.countryId = b.text("country_id");
        in.email = b.text("email");
        b.text("name");  // type-checked; guests get a server-made name
        return playerReply(s.players.guestLogin(in, c.lang()));
    });
    r.add("POST", "social/token", Access::Public, [&s](Call& c) {
        const Body b = c.body();
        const std::string token = s.players.issueSocialToken(b.text("name"), b.text("email"));
        return Reply::json(records::Json{{"access_token", token}}.dump());
    });
    r.add("GET", "facebook/login", Access::Public,
          [&s](Call& c) { return playerReply(s.players.socialLogin(c.header("access_token"), c.lang())); });
    auto own = std::make_shared<OwnRecords>(s);
    r.add("GET", "players/infos", Access::Player, [own](Call& c) { return own->build(c.player(), c.lang()); });
    r.addQuick("GET", "players/infos", [own](Call& c) { return own->quick(c.player(), c.lang()); });
    r.add("PUT", "players/country", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        return playerReply(s.players.updateCountry(me, c.body().text("country_code"), c.lang()));
    });
    r.add("PUT", "players/picture", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        return playerReply(s.players.updatePicture(me, c.body().text("picture"), c.lang()));
    });
    r.add("PUT", "players/change_login", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        return playerReply(s.players.changeLogin(me, c.body().text("facebook_token"), c.lang()));
    });
    r.add("PUT", "players/devices", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        const Body b = c.body();
        DeviceUpdate d{b.text("device_type"), b.text("firebase_id"), b.text("language"), b.text("os_version"),
                       b.text("app_version")};
        return playerReply(s.players.updateDevice(me, d, c.lang()));
    });
    r.add("PUT", "players/update_profil", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        const Body b = c.body();
        return playerReply(s.players.updateProfile(me, b.text("player_name"), b.text("url_image"), c.lang()));
    });
    r.add("GET", "players/friends", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        records::Json list = records::Json::array();
        for (Id f : s.store.friendsOf(me)) list.push_back(records::player(s.players.view(f, false, c.lang())));
        return Reply::json(list.dump());
    });
    // No address database here: local callers get the configured country, others none.
    auto countryByIp = [&s](Call& c) {
        records::Json j;
        j["continent"] = nullptr;
        j["countryCode"] =
            localAddress(c.request().remoteAddr) ? records::Json(s.config.defaultCountry) : records::Json(nullptr);
        j["city"] = nullptr;
        return Reply::json(j.dump());
    };
    r.add("GET", "country_by_ip", Access::Public, countryByIp);
    r.addQuick("GET", "country_by_ip", [countryByIp](Call& c) { return std::optional<Reply>(countryByIp(c)); });
}

}  // namespace quizserver

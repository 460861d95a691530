#include "server/api/Body.h"
#include "server/api/Records.h"
#include "server/api/Router.h"
#include "server/api/Routes.h"
#include "server/core/Services.h"
#include "server/store/Store.h"

namespace quizserver {

namespace {
Reply playerReply(const PlayerView& v) { return Reply::json(records::playerText(v)); }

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
    r.add("GET", "players/infos", Access::Player,
          [&s](Call& c) { return playerReply(s.players.view(c.player(), true, c.lang())); });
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
    r.add("GET", "country_by_ip", Access::Public, [&s](Call& c) {
        records::Json j;
        j["continent"] = nullptr;
        j["countryCode"] =
            localAddress(c.request().remoteAddr) ? records::Json(s.config.defaultCountry) : records::Json(nullptr);
        j["city"] = nullptr;
        return Reply::json(j.dump());
    });
}

}  // namespace quizserver

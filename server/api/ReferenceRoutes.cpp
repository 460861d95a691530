/*
 * Answers the read-only reference calls for countries, languages, categories and avatars.
 * Countries and categories are asked for in the call's language, and the category calls also hand
 * the current time to the catalog, so their answer can change with time.
 */
#include "server/api/Records.h"
#include "server/api/Router.h"
#include "server/api/Routes.h"
#include "server/core/Clock.h"
#include "server/core/Services.h"

namespace quizserver {

void addReferenceRoutes(Router& r, Services& s) {
    r.add("GET", "countries", Access::Player, [&s](Call& c) {
        records::Json list = records::Json::array();
        for (const auto& e : s.countries.list(c.lang())) list.push_back(records::country(e));
        return Reply::json(list.dump());
    });
    r.add("GET", "languages", Access::Player, [](Call&) {
        // This list is fixed and ignores the caller's language. The ç must reach dump() as UTF-8,
        // which throws on invalid bytes, so the source encoding matters here.
        records::Json list =
            records::Json::array({records::language("Français", "fr"), records::language("English", "en")});
        return Reply::json(list.dump());
    });
    r.add("GET", "categories", Access::Player, [&s](Call& c) {
        records::Json list = records::Json::array();
        for (const auto& e : s.catalog.categories(c.lang(), s.clock.now())) list.push_back(records::category(e));
        return Reply::json(list.dump());
    });
    r.add("GET", "categories/daily", Access::Player,
          [&s](Call& c) { return Reply::json(records::category(s.catalog.daily(c.lang(), s.clock.now())).dump()); });
    r.add("GET", "avatars", Access::Player, [&s](Call&) {
        records::Json list = records::Json::array();
        // The catalog entry holds a file; the players service makes the URL from it.
        for (const auto& a : s.catalog.avatars()) list.push_back(records::avatar(a.id, s.players.avatarUrl(a.file)));
        return Reply::json(list.dump());
    });
}

}  // namespace quizserver

/*
 * Binds HTTP methods and path patterns to handlers for games, chat and recorded events. A handler
 * takes the caller's id from the call, reads the body or the path parameters, and passes them to a
 * service, whose result goes back as JSON. Path placeholders are read by position, counting from
 * 0. The handlers keep a reference to the Services object, so it must outlive the router that
 * holds them.
 */
#include "server/api/Body.h"
#include "server/api/Records.h"
#include "server/api/Router.h"
#include "server/api/Routes.h"
#include "server/core/ApiError.h"
#include "server/core/Services.h"

namespace quizserver {

namespace {
Reply sessionReply(const SessionView& v) { return Reply::json(records::sessionText(v)); }
}  // namespace

void addGameRoutes(Router& r, Services& s) {
    r.add("POST", "games/create", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        const Body b = c.body();
        const std::string type = b.text("type");
        // Both nested records are read before the type is looked at, so a solo_request that is not
        // an object is a 400 even for a duel. An absent one reads as an empty record.
        const Body solo = b.object("solo_request");
        const Body duel = b.object("multiplayer_request");
        if (type == "SOLO") return sessionReply(s.games.createSolo(me, solo.text("category"), c.lang()));
        if (type == "MULTIPLAYER") {
            const std::string opponent = duel.text("opponent_id");
            // A missing opponent_id reads as empty text, so it has to be refused here. The solo
            // category has no such check and may reach createSolo empty.
            if (opponent.empty()) throw ApiError::badRequest("multiplayer_request.opponent_id is required");
            return sessionReply(s.games.createDuel(me, opponent, c.lang()));
        }
        // An absent type also ends here, since it reads as empty text.
        throw ApiError::badRequest("type must be SOLO or MULTIPLAYER");
    });
    r.add("POST", "games/response", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        const Body b = c.body();
        AnswerInput in;
        in.priceBonus = b.integers("price_bonus");
        b.boolean("correct");                          // type-checked, never trusted: the server judges
        // 3600 passes and 3601 is a 400; an absent duration counts as 0.
        in.duration = b.integer("duration", 0, 3600);  // seconds on one question
        // Absent ids are passed on as 0; this handler does not refuse them.
        in.gameId = b.integer("game_id");
        in.sessionId = b.integer("session_id");
        in.questionId = b.integer("question_id");
        in.response = b.text("response");
        return sessionReply(s.games.answer(me, in, c.lang()));
    });
    r.add("GET", "games/{}/question", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        return Reply::json(records::question(s.games.question(me, c.idParam(0), c.lang())).dump());
    });
    r.add("GET", "games", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        return Reply::json(records::sessionsText(s.games.list(me, c.lang())));
    });
    r.add("GET", "games/{}", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        return sessionReply(s.games.session(me, c.idParam(0), c.lang()));
    });
    r.add("DELETE", "games/{}", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        // The result is dropped, but the call comes before the removal: if reading the body
        // throws, the game is left in place.
        c.body();
        s.games.remove(me, c.idParam(0));
        return Reply::json("{}");
    });
    r.add("GET", "games/{}/player/{}/poke", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        // The game goes through idParam, while the player is passed on as param returns it.
        return sessionReply(s.games.poke(me, c.idParam(0), c.param(1), c.lang()));
    });
}

void addChatRoutes(Router& r, Services& s) {
    r.add("POST", "chat", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        const Body b = c.body();
        // These three values are dropped; reading them still refuses one that is not text.
        b.text("date");
        b.text("sender_id");  // the sender is the caller, whatever the body says
        b.text("receiver_id");
        const int session = b.integer("game_session_id");
        // integer() already refuses negatives with a 400, so this catches 0, which is also what an
        // absent game_session_id reads as.
        if (session <= 0) throw ApiError::notFound("no such game session");
        return sessionReply(s.chat.send(me, session, b.text("text"), c.lang()));
    });
    r.add("POST", "chat/gameSession/{}/message/{}/seen", Access::Player, [&s](Call& c) {
        const Id me = c.player();
        c.body();
        // Placeholder 0 is the game session and 1 the message.
        return sessionReply(s.chat.markSeen(me, c.idParam(0), c.idParam(1), c.lang()));
    });
}

void addEventRoutes(Router& r, Services& s) {
    // Pairs each path with the event name it records: a POST to ad/click is stored as ad_click.
    for (const auto& [path, kind] : {std::pair<const char*, const char*>{"app_open", "app_open"},
                                     {"ad/impression", "ad_impression"},
                                     {"ad/click", "ad_click"}}) {
        // The handler runs after this loop has ended, so it captures its own copy of the name.
        const std::string k = kind;
        r.add("POST", path, Access::Player, [&s, k](Call& c) {
            const Id me = c.player();
            c.body();
            s.players.recordEvent(me, k);
            return Reply::json("{}");
        });
    }
}

}  // namespace quizserver

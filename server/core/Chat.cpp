/*
 * Stores duel messages and marks them as seen, answering both with a fresh view of the session.
 * Checks and writes share one transaction, and a broken rule leaves it as an ApiError. Notes to
 * the other player are collected inside the transaction but sent after it.
 */
#include "server/core/Chat.h"

#include "server/core/ApiError.h"
#include "server/core/Clock.h"
#include "server/core/Games.h"
#include "server/core/Players.h"
#include "server/core/Text.h"
#include "server/store/Store.h"

namespace quizserver {

namespace {
constexpr size_t kMaxMessage = 500;
}

Chat::Chat(Store& store, const Clock& clock, Games& games, Players& players)
    : store_(store), clock_(clock), games_(games), players_(players) {}

SessionView Chat::send(Id player, Id sessionId, const std::string& raw, const std::string& lang) {
    const std::string body = text::trim(raw);
    const auto len = text::printableLength(body, true);
    // Measured after trimming, so a message of blanks alone is refused. No length at all means the
    // text was not accepted as printable.
    if (!len || *len < 1 || *len > kMaxMessage) throw ApiError::badRequest("text must hold 1 to 500 characters");
    std::vector<PushNote> notes;
    store_.transaction([&] {
        notes.clear();  // a run again after a conflict starts afresh
        auto [s, games] = games_.requireParticipant(player, sessionId);
        if (s.type != "MULTIPLAYER" || games.size() != 2) throw ApiError::badRequest("only a duel has a chat");
        const Id other = games[0].playerId == player ? games[1].playerId : games[0].playerId;
        if (store_.blockedEitherWay(player, other)) throw ApiError::forbidden("chat is closed between you");
        store_.insertMessage({0, sessionId, player, other, body, clock_.now(), false});
        const PlayerRow me = players_.load(player);
        notes.push_back({other, "wrote", sessionId, me.firstName.empty() ? me.name : me.firstName});
    });
    // Runs only once the transaction has succeeded, so a refused message notifies nobody.
    games_.notify(notes);
    return games_.view(player, sessionId, lang);
}

SessionView Chat::markSeen(Id player, Id sessionId, Id messageId, const std::string& lang) {
    store_.transaction([&] {
        games_.requireParticipant(player, sessionId);
        auto m = store_.findMessage(messageId);
        // A message from another session is reported as missing, even when its id exists.
        if (!m || m->sessionId != sessionId) throw ApiError::notFound("no such message in this session");
        if (m->receiverId != player) throw ApiError::forbidden("only the receiver marks a message seen");
        // Marking a message twice is harmless: the second call writes nothing.
        if (!m->seen) store_.markMessageSeen(messageId);
    });
    return games_.view(player, sessionId, lang);
}

}  // namespace quizserver

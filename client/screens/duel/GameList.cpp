/*
 * Requests the player's duels at start and whenever the application regains focus, then rebuilds
 * the list from the reply. showGames() throws away the old groups, creates one for each state that
 * occurs, and files each session under the state of the player's own side. The static lookups that
 * tell the two sides apart also serve the rows and the duel header. Changes to the rows only mark
 * the list dirty, and update() does the layout once for them all.
 */
#include "client/screens/duel/GameList.h"

#include "client/game/GameManager.h"
#include "client/player/PlayerManager.h"
#include "client/screens/duel/GameItem.h"
#include "engine/core/Fields.h"
#include "engine/core/Node.h"
#include "engine/platform/Log.h"
#include "engine/ui/layout/LayoutRebuilder.h"

namespace orvanel {

namespace {

// Points into the signed-in player's record, so use it at once and do not store it. Null means
// nobody is signed in.
const Text* signedInId() {
    const Player* me = PlayerManager::signedIn();
    return me ? &me->identifier : nullptr;
}

bool isPlayer(const Game& game, const Text& id) { return game.player && game.player->identifier == id; }

}  // namespace

void GameList::declare(engine::Fields<GameList>& f) {
    f.node("GameVert", &GameList::GameVert);
    f.node("ContentG", &GameList::ContentG);
    f.layout("yourn_turn", &GameList::yourn_turn);
    f.layout("wait_turn", &GameList::wait_turn);
    f.layout("finished", &GameList::finished);
    f.layout("GameItem", &GameList::GameItem);
    f.node("emptyState", &GameList::emptyState);
    f.handler("getGames", &GameList::getGames);
}

void GameList::start() { getGames(); }

void GameList::onApplicationFocus(bool focused) {
    if (focused) getGames();
}

// Without the service the rows already shown stay as they are.
void GameList::getGames() {
    if (!GameManager::Instance) {
        engine::Log::info("GameList: no game service");
        return;
    }
    GameManager::Instance->GetGames(
        guarded(this, [this](const std::vector<GameSession>& sessions) { showGames(sessions); }));
}

const Game* GameList::ownGame(const GameSession& gameSession) {
    const Text* me = signedInId();
    if (!me) return nullptr;
    for (const Game& g : gameSession.games)
        if (isPlayer(g, *me)) return &g;
    return nullptr;
}

const Game* GameList::opponentGame(const GameSession& gameSession) {
    const Text* me = signedInId();
    if (!me) return nullptr;
    // The test for a player is needed here: isPlayer() is false for a game without one, which
    // would otherwise pass as the opponent's.
    for (const Game& g : gameSession.games)
        if (g.player && !isPlayer(g, *me)) return &g;
    return nullptr;
}

bool GameList::hasElement(const std::vector<GameSession>& gameSessions, const char* state) {
    for (const GameSession& s : gameSessions)
        if (const Game* mine = ownGame(s); mine && mine->game_state == state) return true;
    return false;
}

void GameList::clean(engine::Node* element) {
    if (!element) return;
    // Walking by index works because destroyed children stay in the list until the frame ends. If
    // they left at once, the indexes would shift and every second child would be skipped.
    for (std::size_t i = 0; i < element->childCount(); ++i) element->child(i).destroy();
    element->destroy();
}

int GameList::GetMessagesNotSeen(const GameSession& gameSession) {
    if (!gameSession.chat_available) return 0;
    const Text* me = signedInId();
    int count = 0;
    // The player's own messages do not count: three unseen ones, one of them sent by the player,
    // give 2. With nobody signed in there is no sender to exclude.
    for (const Message& m : gameSession.messages)
        if (!m.seen && !(me && m.sender_id == *me)) ++count;
    return count;
}

void GameList::forgetGroup(const engine::Node* element) {
    if (!element) return;
    // Cleared so that the next showGames() does not clean a node that is gone, and so that the
    // empty state can appear.
    if (yourn_turn_element == element) yourn_turn_element = nullptr;
    if (wait_turn_element == element) wait_turn_element = nullptr;
    if (finished_element == element) finished_element = nullptr;
    showEmptyState();
    dirty_ = true;
}

void GameList::showEmptyState() {
    if (emptyState) emptyState->setActive(!yourn_turn_element && !wait_turn_element && !finished_element);
}

// Null when there is no GameVert; groupFor() then returns null and showGames() skips those
// sessions.
engine::Node* GameList::makeGroup(const engine::LayoutRef& layout) {
    if (!GameVert) return nullptr;
    engine::Node* group = layout.instantiate(*GameVert);
    if (group) group->setActive(false);  // shown once it receives a row
    return group;
}

engine::Node* GameList::groupFor(const Text& state) const {
    if (state == kYourTurn) return yourn_turn_element;
    if (state == kWaiting) return wait_turn_element;
    if (state == kFinish) return finished_element;
    return nullptr;
}

void GameList::showGames(const std::vector<GameSession>& gameSessions) {
    clean(wait_turn_element);
    clean(yourn_turn_element);
    clean(finished_element);
    // All three pointers are replaced here, so none still refers to a group destroyed above. The
    // creation order is also the order on screen, whatever state comes first in the reply.
    yourn_turn_element = hasElement(gameSessions, kYourTurn) ? makeGroup(yourn_turn) : nullptr;
    wait_turn_element = hasElement(gameSessions, kWaiting) ? makeGroup(wait_turn) : nullptr;
    finished_element = hasElement(gameSessions, kFinish) ? makeGroup(finished) : nullptr;
    for (const GameSession& session : gameSessions) {
        const Game* mine = ownGame(session);
        engine::Node* group = mine ? groupFor(mine->game_state) : nullptr;
        if (!group) continue;  // not the player's, or a state the list does not show
        group->setActive(true);
        std::unique_ptr<engine::Node> row = GameItem.build();
        if (!row) continue;
        // The namespace is needed because the plain name GameItem means the row template member
        // inside this class.
        auto* item = row->getComponent<orvanel::GameItem>();
        if (!item) {
            engine::Log::error("{}: the row has no GameItem", GameItem.path);
            continue;
        }
        // Filled before the row joins the group, since GameItem::start() reads the session. The
        // group takes ownership of the row on addChild(); a row skipped earlier is freed with its
        // unique_ptr.
        item->gameSession = session;
        item->gameList = this;
        if (group == finished_element) item->parent = finished_element;
        group->addChild(std::move(row));
    }
    showEmptyState();
    dirty_ = true;
}

void GameList::update(float) {
    // Laid out again only after the rows changed: an unchanged list costs nothing per frame.
    if (!dirty_) return;
    dirty_ = false;
    // Inner node first: ContentG wraps GameVert and needs its new size.
    if (GameVert) engine::LayoutRebuilder::forceRebuildLayoutImmediate(*GameVert);
    if (ContentG) engine::LayoutRebuilder::forceRebuildLayoutImmediate(*ContentG);
}

}  // namespace orvanel

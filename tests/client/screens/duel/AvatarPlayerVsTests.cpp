// The two-player header of the duel screens: both sides from the open session, and the chat
// bubble only while the chat is allowed and never on the lost-turn screen.
#include <gtest/gtest.h>

#include "client/game/GameManager.h"
#include "client/player/PlayerManager.h"
#include "client/screens/duel/AvatarPlayerVs.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace orvanel {
namespace {

// The same text goes into name and first_name, so the tests compare the header with
// createConcatPlayerName instead of spelling out the joined name.
Game side(const char* id, const char* name, const char* country, int score) {
    Game g;
    g.score = score;
    Player p;
    p.identifier = id;
    p.name = name;
    p.first_name = name;
    p.country_id = country;
    g.player = p;
    return g;
}

// Sets just the sender and the seen mark, the two values by which the expected unread counts
// differ.
Message message(const char* from, bool seen) {
    Message m;
    m.sender_id = from;
    m.seen = seen;
    return m;
}

// One session and screen with what the header must show there; expected is the unread number,
// which is written even where the chat is closed.
struct HeaderCase {
    const char* name;
    bool chat;
    const char* scene;
    int expected;
    bool bubble;
    bool badge;  // after the call; the badge starts shown
};

// The pointers stay null until open() has built the header, so a test must call open() before it
// reads them.
class VersusHeader : public ::testing::TestWithParam<HeaderCase> {
protected:
    testing::ClientTestEnv env;
    GameManager* games = nullptr;
    AvatarPlayerVs* header = nullptr;
    engine::Text* names[2] = {};
    engine::Text* scores[2] = {};
    engine::Image* flags[2] = {};
    engine::Node* badge = nullptr;
    engine::Node* bubble = nullptr;
    engine::Text* unread = nullptr;

    // Builds the managers first and runs a frame with the signed-in player set, then stores the
    // session, and only then creates the header's scene. The header's references are all filled in
    // before the last two frames run, so those frames find a complete header.
    void open(const char* sceneName, GameSession session) {
        engine::Scene& boot = engine::SceneManager::createScene("Boot");
        engine::Node& services = boot.createRoot("Services");
        auto& players = services.createChild("PlayerManager").addComponent<PlayerManager>();
        games = &services.createChild("GameManager").addComponent<GameManager>();
        players.Player = *side("me", "Ama", "sn", 0).player;
        env.app.step(1);
        // The session was taken by value, so moving it here leaves the caller's copy intact; the
        // tests still read s.games after open().
        games->GameSession = std::move(session);
        engine::Scene& scene = engine::SceneManager::createScene(sceneName);
        engine::Node& root = scene.createRoot("Header");
        auto text = [&](const char* n) { return &root.createChild(n).addComponent<engine::Text>(); };
        names[0] = text("Name_1");
        names[1] = text("Name_2");
        scores[0] = text("Score_1");
        scores[1] = text("Score_2");
        flags[0] = &root.createChild("country1").addComponent<engine::Image>();
        flags[1] = &root.createChild("country2").addComponent<engine::Image>();
        badge = &root.createChild("messageNotificationObject");
        unread = &badge->createChild("messageNotification").addComponent<engine::Text>();
        bubble = &root.createChild("chatBubble");
        // The bubble starts hidden and the badge starts shown. A visible bubble or a hidden badge
        // afterwards is therefore the header's own doing.
        bubble->setActive(false);
        header = &root.addComponent<AvatarPlayerVs>();
        header->Name_1 = names[0];
        header->Name_2 = names[1];
        header->Score_1 = scores[0];
        header->Score_2 = scores[1];
        header->country1 = flags[0];
        header->country2 = flags[1];
        header->messageNotificationObject = badge;
        header->messageNotification = unread;
        header->chatBubble = bubble;
        env.app.step(2);
    }
};

TEST_P(VersusHeader, ShowsBothSidesAndTheChatOnlyWhereItIsAllowed) {
    const HeaderCase& c = GetParam();
    GameSession s;
    s.chat_available = c.chat;
    s.games = {side("me", "Ama", "sn", 4), side("them", "Kofi", "zz", 7)};
    // Of these four, two are unseen and from the opponent. The seen one and the player's own do
    // not count, so an open chat shows 2.
    s.messages = {message("them", false), message("them", false), message("them", true), message("me", false)};
    open(c.scene, s);
    EXPECT_EQ(names[0]->getText(), PlayerManager::createConcatPlayerName(*s.games[0].player));
    EXPECT_EQ(names[1]->getText(), PlayerManager::createConcatPlayerName(*s.games[1].player));
    EXPECT_EQ(scores[0]->getText(), "4");
    EXPECT_EQ(scores[1]->getText(), "7");
    EXPECT_EQ(flags[0]->sprite().path, "flags/sn");
    EXPECT_TRUE(flags[0]->enabled());
    EXPECT_FALSE(flags[1]->enabled()) << "no flag picture for zz: the flag stays empty";
    EXPECT_EQ(unread->getText(), std::to_string(c.expected));
    EXPECT_EQ(bubble->activeSelf(), c.bubble);
    EXPECT_EQ(badge->activeSelf(), c.badge);
}

// The second and third cases each take away one condition, the permission or the right screen, and
// keep the same four messages. Either one alone brings the count to 0 and hides the bubble.
INSTANTIATE_TEST_SUITE_P(Sessions, VersusHeader,
                         ::testing::Values(HeaderCase{"ChatWithUnread", true, "StatusChallengeScene", 2, true, true},
                                           // The badge is left as it was where the chat cannot open.
                                           HeaderCase{"ChatClosed", false, "StatusChallengeScene", 0, false, true},
                                           HeaderCase{"LostTurnScreen", true, "LostYourTurnScene", 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs once, outside the parameter list, so it must not call GetParam().
TEST_F(VersusHeader, NoUnreadHidesTheBadgeButKeepsTheBubble) {
    GameSession s;
    s.chat_available = true;
    s.games = {side("me", "Ama", "sn", 0), side("them", "Kofi", "ci", 0)};
    // Neither message counts: one is the player's own, the other has been seen. With the chat open
    // a count of 0 hides the badge, whereas a closed chat leaves it untouched.
    s.messages = {message("me", false), message("them", true)};
    open("StatusChallengeScene", s);
    EXPECT_EQ(unread->getText(), "0");
    EXPECT_TRUE(bubble->activeSelf());
    EXPECT_FALSE(badge->activeSelf());
}

}  // namespace
}  // namespace orvanel

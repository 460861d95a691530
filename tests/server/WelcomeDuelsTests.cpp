// The seeded world's welcome: a new guest finds a duel with a bot in each state the duel list
// shows, and the waiting one moves on by itself.
#include "server/core/Bots.h"
#include "tests/server/Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace quizserver::test {
namespace {

Config welcomeConfig(bool on) {
    Config c = fixtureConfig();
    c.welcomeDuels = on;
    return c;
}

// The guest's own state in each duel of its list, with the opponent's type.
std::multimap<std::string, std::string> ownStates(World& w, Id guest) {
    std::multimap<std::string, std::string> out;
    for (const SessionView& v : w.s().games.list(guest, "en")) {
        std::string mine, theirs;
        for (const GameView& g : v.games) {
            if (g.game.playerId == guest) mine = g.game.state;
            else theirs = w.store().findPlayer(g.game.playerId)->type;
        }
        out.emplace(mine, theirs);
    }
    return out;
}

TEST(WelcomeDuels, ANewGuestFindsOneDuelWithABotInEachState) {
    World w(welcomeConfig(true));
    for (int i = 0; i < 4; ++i) w.bot(2 + i, "Bot" + std::to_string(i));
    const Id guest = w.guest("newcomer");
    const auto states = ownStates(w, guest);
    const std::multimap<std::string, std::string> want = {
        {"FINISH", "bot"}, {"WAITING_OPPONENT", "bot"}, {"YOUR_TURN", "bot"}};
    EXPECT_EQ(states, want);
    // The finished duel counts in the guest's record; the others have not ended.
    const PlayerRow me = *w.store().findPlayer(guest);
    EXPECT_EQ(me.games, 1);
    EXPECT_EQ(me.loses, 1);
    // Signing in again opens nothing more.
    EXPECT_EQ(w.guest("newcomer"), guest);
    EXPECT_EQ(ownStates(w, guest).size(), 3u);
}

TEST(WelcomeDuels, TheWaitingDuelIsPlayedByItsBotAfterTheDelayAndPushesToTheGuest) {
    World w(welcomeConfig(true));
    for (int i = 0; i < 3; ++i) w.bot(3, "Bot" + std::to_string(i));
    const Id guest = w.guest("newcomer");
    const std::string token = w.s().push.registerInstance("device-g");
    w.s().players.updateDevice(guest, {"Unknown", token, "en", "", ""}, "en");
    w.roll = 0.99;  // the bot's first answer is wrong: the turn comes to the guest
    w.clock.advance(w.s().config.botDelaySeconds);
    EXPECT_EQ(w.s().bots.runDue(), 1);
    EXPECT_EQ(ownStates(w, guest).count("YOUR_TURN"), 2u);
    EXPECT_EQ(ownStates(w, guest).count("WAITING_OPPONENT"), 0u);
    auto stream = w.s().push.open(token);
    ASSERT_TRUE(stream);
    const auto m = stream->next(std::chrono::milliseconds(10));
    ASSERT_TRUE(m);
    EXPECT_EQ(json::parse(*m)["data"]["type"], "played");
}

TEST(WelcomeDuels, FewBotsOpenFewerDuelsAndNoneWithoutTheSeededWorld) {
    {
        World w(welcomeConfig(true));
        const Id lonely = w.guest("no-bots");  // no bot at all: the sign-in still works
        EXPECT_TRUE(ownStates(w, lonely).empty());
        w.bot(4);
        const Id guest = w.guest("one-bot");
        EXPECT_EQ(ownStates(w, guest), (std::multimap<std::string, std::string>{{"YOUR_TURN", "bot"}}));
    }
    {
        World w(welcomeConfig(false));
        for (int i = 0; i < 3; ++i) w.bot(3, "Bot" + std::to_string(i));
        EXPECT_TRUE(ownStates(w, w.guest("plain")).empty());
    }
}

TEST(WelcomeDuels, ABotThatBlocksTheGuestOpensNothing) {
    World w(welcomeConfig(true));
    const Id only = w.bot(3);
    const Id guest = w.guest("g");
    const size_t before = ownStates(w, guest).size();
    w.block(only, guest);
    EXPECT_EQ(w.s().welcome.open(guest), 0);
    EXPECT_EQ(ownStates(w, guest).size(), before);
}

}  // namespace
}  // namespace quizserver::test

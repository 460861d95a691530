// The duel list: groups in their fixed order, rows in the server's order, the row's texts,
// clearing a finished duel, refreshes, and replies that are not what the list expects.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <fmt/chrono.h>
#include <nlohmann/json.hpp>

#include "client/game/GameManager.h"
#include "client/localization/Localization.h"
#include "client/player/PlayerManager.h"
#include "client/screens/duel/GameItem.h"
#include "client/screens/duel/GameList.h"
#include "engine/core/InputEvent.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/layout/VerticalLayoutGroup.h"
#include "engine/ui/widgets/Text.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace orvanel {
namespace {

using nlohmann::json;
using namespace std::chrono;

constexpr const char* kGames = "https://game.test/games";

// gmtime keeps the fields in UTC to match the written Z; local time would shift every date by the
// machine's offset.
std::string utcText(sys_seconds t) {
    return fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", fmt::gmtime(system_clock::to_time_t(t)));
}

// A date `seconds` from now, as the server writes it.
std::string inSeconds(long long seconds) {
    // The present is cut to whole seconds, so the written date lies up to one second nearer than
    // asked. Tests that round time left upwards still get the number they asked for.
    const auto t = time_point_cast<std::chrono::seconds>(system_clock::now()) + std::chrono::seconds(seconds);
    return utcText(t);
}

json game(const char* playerId, const char* name, const char* state, int score) {
    return {{"identifier", 1},
            {"game_state", state},
            {"score", score},
            {"player", {{"identifier", playerId}, {"name", name}}}};
}

// A duel between the signed-in player "me" and `opponent`, the player's own side in `state`.
json duel(int id, const char* opponent, const char* state, int myScore = 0, int theirScore = 0) {
    // A finished duel is finished for both sides; otherwise the opponent's side says
    // WAITING_OPPONENT, whatever the player's own state is. The expected groups can therefore come
    // only from the player's own side.
    const char* theirs = std::string(state) == "FINISH" ? "FINISH" : "WAITING_OPPONENT";
    // The defaults are 47 hours left, chat allowed and no messages; tests overwrite single keys
    // for anything else. The braces round the two games make a JSON array because its elements are
    // objects, not pairs that start with a string.
    return {{"session_id", id},
            {"deleted_date", inSeconds(47 * 3600)},
            {"chat_available", true},
            {"messages", json::array()},
            {"games", {game("me", "Me", state, myScore), game(opponent, opponent, theirs, theirScore)}}};
}

// The constructor prepares the managers and the signed-in player, and open() adds the list. Until
// then list is null, so row(), shown() and refreshes need open() first.
struct DuelList : ::testing::Test {
    testing::ClientTestEnv env;
    PlayerManager* players = nullptr;
    GameManager* games = nullptr;
    GameList* list = nullptr;

    DuelList() {
        engine::Scene& boot = engine::SceneManager::createScene("Boot");
        engine::Node& services = boot.createRoot("Services");
        players = &services.createChild("PlayerManager").addComponent<PlayerManager>();
        games = &services.createChild("GameManager").addComponent<GameManager>();
        Player me;
        // This must equal the identifier that duel() gives its first game, or the list would find
        // no side of its own in any duel.
        me.identifier = "me";
        me.name = "Me";
        players->Player = me;
        env.app.step(1);
    }

    // The list on a screen of its own; its first frame asks for the games.
    void open(const json& reply) {
        // The reply has to be in place before the list exists, because the list sends its request
        // in its first frame.
        env.transport.reply("GET", kGames, 200, reply.dump());
        engine::Scene& screen = engine::SceneManager::createScene("HomeScene");
        engine::Node& root = screen.createRoot("Home");
        root.rect().applyAnchorPreset("stretch");
        engine::Node& content = root.createChild("ContentG");
        content.rect().applyAnchorPreset("stretch");
        engine::Node& vert = content.createChild("GameVert");
        vert.rect().applyAnchorPreset("top-stretch");
        auto& layout = vert.addComponent<engine::VerticalLayoutGroup>();
        layout.childForceExpandHeight = false;
        list = &root.addComponent<GameList>();
        // The references and row templates are filled in between addComponent and the frames that
        // settle() runs, so the first fetch already has somewhere to put its rows.
        list->GameVert = &vert;
        list->ContentG = &content;
        list->yourn_turn = {"duel/YourTurnGroup"};
        list->wait_turn = {"duel/WaitTurnGroup"};
        list->finished = {"duel/FinishedGroup"};
        list->GameItem = {"duel/GameItem"};
        settle();
    }
    // The reply lands in a routine; its rows start on the frame after.
    void settle() {
        env.app.stepUntilIdle();
        env.app.step(3);
    }

    // "Group: name name | Group: name" for the live groups under GameVert, top to bottom.
    std::string shown() const {
        // Groups and rows marked as destroyed are left out, since they can still hang in the tree
        // after a refresh or a clear. Children without a GameItem are not duels and are passed
        // over too. An empty list gives an empty string.
        std::string out;
        const engine::Node& vert = *list->GameVert;
        for (std::size_t i = 0; i < vert.childCount(); ++i) {
            const engine::Node& group = vert.child(i);
            if (group.isDestroyed()) continue;
            if (!out.empty()) out += " | ";
            out += group.name() + ":";
            for (std::size_t r = 0; r < group.childCount(); ++r) {
                const engine::Node& row = group.child(r);
                if (row.isDestroyed() || !row.getComponent<GameItem>()) continue;
                out += " " + env.app.readText(*row.findDescendant("Name"));
            }
        }
        return out;
    }

    // Looks a row up by the opponent's name and throws when there is none, so callers can use the
    // result without a check. If two live rows share a name the last one wins, so tests give each
    // opponent a different name. Do not keep the reference across a refresh, which rebuilds the
    // rows.
    GameItem& row(std::string_view opponent) {
        GameItem* found = nullptr;
        list->GameVert->forEachInTree([&](engine::Node& n) {
            if (auto* item = n.getComponent<GameItem>(); item && !n.isDestroyed() && item->opponent.player &&
                                                         item->opponent.player->name == std::string(opponent))
                found = item;
        });
        if (!found) throw std::runtime_error("no row for " + std::string(opponent));
        return *found;
    }
    std::string text(GameItem& item, const char* child) { return env.app.readText(*item.node().findDescendant(child)); }
    // Asks for activeInHierarchy, so a child that is itself switched on but sits under a hidden
    // parent counts as not visible.
    bool visible(GameItem& item, const char* child) { return item.node().findDescendant(child)->activeInHierarchy(); }
};

// shown is compared with the text that DuelList::shown() builds, so group names, order and
// separators must match exactly.
struct GroupCase {
    const char* name;
    json reply;
    const char* shown;
};

// DuelList already derives from ::testing::Test. WithParamInterface adds the parameter alone,
// where TestWithParam would bring in a second Test base.
class Grouping : public DuelList, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(Grouping, GroupsStandInTheirFixedOrderAndRowsInTheServersOrder) {
    open(GetParam().reply);
    EXPECT_EQ(shown(), GetParam().shown);
}

// duel() puts the player's own side first, so renaming the player of games[0] leaves a session in
// which neither side is "me".
json noOwnGame() {
    json s = duel(9, "Zed", "YOUR_TURN");
    s["games"][0]["player"]["identifier"] = "someone-else";
    return s;
}

// In AllThreeInServerOrder the sessions arrive mixed, yet Yan (2) stands before Yves (4) and Wes
// (1) before Will (5) inside their groups. A group with no duels does not appear at all, as in the
// second case, which has no WaitTurnGroup.
INSTANTIATE_TEST_SUITE_P(
    Replies, Grouping,
    ::testing::Values(
        GroupCase{"Empty", json::array(), ""},
        GroupCase{"YourTurnAndFinishedOnly",
                  {duel(1, "Finn", "FINISH"), duel(2, "Yan", "YOUR_TURN")},
                  "YourTurnGroup: Yan | FinishedGroup: Finn"},
        GroupCase{"AllThreeInServerOrder",
                  {duel(1, "Wes", "WAITING_OPPONENT"), duel(2, "Yan", "YOUR_TURN"), duel(3, "Fay", "FINISH"),
                   duel(4, "Yves", "YOUR_TURN"), duel(5, "Will", "WAITING_OPPONENT")},
                  "YourTurnGroup: Yan Yves | WaitTurnGroup: Wes Will | FinishedGroup: Fay"},
        // Sessions the list cannot place get no row and break nothing around them.
        GroupCase{"UnknownStateNoOwnGameNoGames",
                  {duel(1, "Odd", "PAUSED"), noOwnGame(), json{{"session_id", 3}}, duel(4, "Yan", "YOUR_TURN")},
                  "YourTurnGroup: Yan"},
        GroupCase{"OnlyUnplaceable", {duel(1, "Odd", "PAUSED"), noOwnGame()}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The unit is chosen before rounding: 59 min 10 s is under an hour, so it becomes 60min and not
// 1h, while 3601 s is over and becomes 2h. Rounding goes up for past dates as well: -30 s gives 0
// and -90 s, or -1.5 min, gives -1.
TEST(GameItemTimeLeft, RoundsUpToMinutesUnderAnHourAndToHoursFromThere) {
    const auto now = time_point_cast<seconds>(sys_days{2026y / 12 / 23} + 5h);
    const struct {
        long long remaining;
        const char* text;
    } cases[] = {
        {59 * 60 + 10, "60min"}, {3600, "1h"}, {3601, "2h"},  {60, "1min"},   {1, "1min"},
        {47 * 3600 + 1, "48h"},  {0, "0min"},  {-30, "0min"}, {-90, "-1min"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameItem::TimeLeft(Text(utcText(now + seconds(c.remaining))), now), c.text) << c.remaining << " s";
    EXPECT_EQ(GameItem::TimeLeft(Text(), now), "") << "no date";
    EXPECT_EQ(GameItem::TimeLeft(Text(""), now), "") << "empty date";
    EXPECT_EQ(GameItem::TimeLeft(Text("next tuesday"), now), "") << "unreadable date";
}

TEST_F(DuelList, ARowShowsOpponentScoreTimeLeftAndItsStateMarks) {
    json waiting = duel(1, "Wes", "WAITING_OPPONENT", 2, 5);
    waiting["deleted_date"] = inSeconds(59 * 60 + 10);
    json noDate = duel(3, "Nod", "YOUR_TURN", 4, 4);
    // A JSON null here stands for a duel that has no end date.
    noDate["deleted_date"] = nullptr;
    open({waiting, duel(2, "Yan", "YOUR_TURN", 7, 3), duel(4, "Fay", "FINISH", 1, 10), noDate});
    // The expected labels come from the same string tables the rows use, so the checks do not
    // depend on the wording of entries 1270 and 1178.
    const auto& tables = *CGLocalization::Localization::Instance();

    GameItem& w = row("Wes");
    EXPECT_EQ(text(w, "score"), "2-5");
    // Seconds pass between writing the date and showing the row: 59 min 10 s left rounds up to 60.
    EXPECT_EQ(text(w, "duration"), tables.GetString(1270) + " 60min");
    EXPECT_TRUE(visible(w, "date"));
    EXPECT_FALSE(visible(w, "open"));
    EXPECT_FALSE(visible(w, "clear"));

    GameItem& y = row("Yan");
    // Slightly less than 47 hours remain by the time the row is shown, and rounding up brings that
    // back to 47h.
    EXPECT_EQ(text(y, "duration"), tables.GetString(1270) + " 47h");
    EXPECT_TRUE(visible(y, "open"));
    EXPECT_FALSE(visible(y, "clear"));

    GameItem& f = row("Fay");
    // duel() gave this one an end date too, 47 hours ahead, but a finished duel shows a fixed text
    // in place of the time left.
    EXPECT_EQ(text(f, "duration"), tables.GetString(1178));
    EXPECT_FALSE(visible(f, "date"));
    EXPECT_FALSE(visible(f, "open"));
    EXPECT_TRUE(visible(f, "clear"));

    // A duel without a readable end date has no time block rather than a made-up one.
    GameItem& n = row("Nod");
    EXPECT_FALSE(visible(n, "date"));
}

TEST_F(DuelList, ScoreColourFollowsTheLeadExceptForFinishedDuelsAndTies) {
    open({duel(1, "Lead", "YOUR_TURN", 5, 2), duel(2, "Trail", "WAITING_OPPONENT", 1, 4),
          duel(3, "Tie", "YOUR_TURN", 3, 3), duel(4, "Won", "FINISH", 10, 2), duel(5, "Lost", "FINISH", 2, 10)});
    // The row template's score text is taken to be white. Another colour in the template would
    // break the three expectations that compare with it.
    const engine::Color templateColour = engine::Color::white();
    auto colour = [&](const char* who) { return row(who).score->color(); };
    EXPECT_EQ(colour("Lead"), GameItem::kWinningColor);
    EXPECT_EQ(colour("Trail"), GameItem::kLosingColor);
    EXPECT_EQ(colour("Tie"), templateColour);
    // 10-2 is a clear lead, but the finished state goes before the comparison of scores, so the
    // colour stays as the template has it.
    EXPECT_EQ(colour("Won"), templateColour);
    EXPECT_EQ(colour("Lost"), templateColour);
}

// Chatty and Muted carry the same four messages, two of them unseen and from the opponent. Chatty
// shows 2; Muted shows 0 and no badge because its chat is closed. Quiet reaches the same result
// with an open chat and no messages.
TEST_F(DuelList, UnreadCountsOnlyTheOpponentsUnseenMessagesWhileChatIsAvailable) {
    auto withMessages = [](int id, const char* who, bool chat) {
        json s = duel(id, who, "YOUR_TURN");
        s["chat_available"] = chat;
        s["messages"] = {{{"sender_id", who}, {"seen", false}},
                         {{"sender_id", who}, {"seen", false}},
                         {{"sender_id", who}, {"seen", true}},
                         {{"sender_id", "me"}, {"seen", false}}};
        return s;
    };
    open({withMessages(1, "Chatty", true), withMessages(2, "Muted", false), duel(3, "Quiet", "YOUR_TURN")});
    EXPECT_EQ(text(row("Chatty"), "messageNotification"), "2");
    EXPECT_TRUE(visible(row("Chatty"), "messageNotificationObject"));
    EXPECT_EQ(text(row("Muted"), "messageNotification"), "0");
    EXPECT_FALSE(visible(row("Muted"), "messageNotificationObject"));
    EXPECT_EQ(text(row("Quiet"), "messageNotification"), "0");
    EXPECT_FALSE(visible(row("Quiet"), "messageNotificationObject"));
}

TEST_F(DuelList, ClearingFinishedDuelsDeletesThemAndTheLastOneTakesItsGroup) {
    open({duel(1, "Yan", "YOUR_TURN"), duel(7, "Fay", "FINISH"), duel(8, "Fox", "FINISH")});
    env.transport.reply("DELETE", "https://game.test/games/7", 200, "{}");
    env.transport.reply("DELETE", "https://game.test/games/8", 200, "{}");
    // Both DELETE replies are already registered, as the row sends its request at once or within
    // the next frames. The address ends in the session's id, 7 here, not in the identifier of a
    // game, which is 1 for all of them.
    row("Fay").ClearGame();
    env.app.step(2);
    EXPECT_EQ(shown(), "YourTurnGroup: Yan | FinishedGroup: Fox");
    row("Fox").ClearGame();
    env.app.step(2);
    EXPECT_EQ(shown(), "YourTurnGroup: Yan");
    // The list must let go of the group it removed. The refresh below brings a finished duel again
    // and has to build a new group for it.
    EXPECT_EQ(list->finished_element, nullptr);
    EXPECT_EQ(env.transport.requestsTo("https://game.test/games/7").size(), 1u);
    EXPECT_EQ(env.transport.requestsTo("https://game.test/games/8").size(), 1u);
    EXPECT_EQ(env.transport.requestsTo(kGames).size(), 1u) << "clearing does not fetch the list again";
    // The next refresh starts from the groups that are left.
    env.transport.reply("GET", kGames, 200, json::array({duel(9, "Fred", "FINISH")}).dump());
    list->getGames();
    settle();
    EXPECT_EQ(shown(), "FinishedGroup: Fred");
}

TEST_F(DuelList, RegainingFocusFetchesAndRebuildsAFailedFetchKeepsTheRows) {
    open({duel(1, "Yan", "YOUR_TURN")});
    // json::array is spelled out because braces round a single JSON value may copy that value
    // instead of wrapping it in a list.
    env.transport.reply("GET", kGames, 200, json::array({duel(2, "Wes", "WAITING_OPPONENT")}).dump());
    env.app.post(engine::InputEvent::focus(false));
    env.app.post(engine::InputEvent::focus(true));
    settle();
    EXPECT_EQ(env.transport.requestsTo(kGames).size(), 2u) << "once on focus gain, nothing on focus loss";
    EXPECT_EQ(shown(), "WaitTurnGroup: Wes");
    // Two ways to fail: an error status, and a 200 whose body parses as JSON but has a number
    // where the games should be. Both must leave the row for Wes standing, so the old rows may go
    // only once the new reply has been read.
    for (auto [status, body] : {std::pair{500L, R"({"error":"down"})"}, std::pair{200L, R"([{"games": 3}])"}}) {
        env.transport.reply("GET", kGames, status, body);
        list->getGames();
        settle();
        EXPECT_EQ(shown(), "WaitTurnGroup: Wes") << status << " " << body;
    }
}

TEST_F(DuelList, ATapMakesTheRowsSessionTheOpenOne) {
    // The tapped duel is the second one and its id differs from its position, so opening the first
    // session or using the row's index would not give 42.
    open({duel(1, "Yan", "YOUR_TURN"), duel(42, "Wes", "WAITING_OPPONENT")});
    env.app.tap(row("Wes").node());
    env.app.step(2);
    EXPECT_EQ(games->GameSession.session_id, 42);
}

}  // namespace
}  // namespace orvanel

// The home screen on its real layout against the scripted transport: the start sequence and its
// automatic popups, the podium, the carousel routine, pull to refresh, the reload signals, the
// countdown, the Android back key and the game-choice and country popups.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/analytics/FirebaseManager.h"
#include "client/foundation/PrefKeys.h"
#include "client/foundation/Wire.h"
#include "client/game/GameManager.h"
#include "client/localization/Localization.h"
#include "client/player/CategoryManager.h"
#include "client/player/CountryManager.h"
#include "client/player/DataProvider.h"
#include "client/player/PlayerManager.h"
#include "client/screens/duel/GameList.h"
#include "client/screens/home/BadgeIndicatorAnimation.h"
#include "client/screens/home/HomeScreen.h"
#include "client/ui/ScrollSnapRect.h"
#include "engine/core/Input.h"
#include "engine/core/InputEvent.h"
#include "engine/core/Layout.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Device.h"
#include "engine/platform/Settings.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Slider.h"
#include "engine/ui/widgets/Text.h"
#include "tests/client/foundation/ClientTestEnv.h"

namespace orvanel {
namespace {

using nlohmann::json;
using namespace std::chrono;

constexpr const char* kGames = "https://game.test/games";
// The last but one part is the id of the daily category that the fixture sets, so the two have to
// change together.
constexpr const char* kPodium = "https://game.test//players/leaderboard/category/history";
// The popups the screen may open by itself at its start; the parameterised test ignores others.
const char* const kAutomatic[] = {"NoCoinsPopup",     "RateUsPopup",  "CountryListPopup",
                                  "DailyRewardPopup", "RankingPopup", "BadgePopup"};

// A December day, yet outside the Christmas period: the period ended for good in January 2022, and
// the year is what matters here.
system_clock::time_point afterChristmas() { return sys_days{2026y / 12 / 23}; }
system_clock::time_point inChristmas() { return sys_days{2021y / 12 / 24}; }

// Gives only the fields the tests read, with the same text as name and first name.
json player(const std::string& id, const std::string& name) {
    return {{"identifier", id}, {"name", name}, {"first_name", name}};
}

struct Home : ::testing::Test {
    testing::ClientTestEnv env;
    PlayerManager* players = nullptr;
    GameManager* games = nullptr;
    DataProvider* data = nullptr;
    CategoryManager* categories = nullptr;
    CountryManager* countries = nullptr;
    FirebaseManager* firebase = nullptr;

    // Sets up what the screen depends on before any test loads it: the fixture resources, a fixed
    // clock and the services in a boot scene. The tests go on using the service pointers after the
    // home screen was loaded and reloaded, so the services have to outlive a scene change.
    Home() {
        engine::Resources::addRoot(QUIZ_HOME_TEST_FIXTURES_DIR, true);
        // Drops layouts cached before the fixture root was added, so that they are built again
        // with it.
        engine::Layout::clearCache();
        // The clock is a static function pointer, fixed outside the Christmas period so that
        // results do not depend on the day the tests run. The destructor gives back the real one.
        HomeScreen::now = &afterChristmas;
        PlayerManager::reloadHome = false;
        engine::SceneManager::registerLayoutScene("HomeScene", "scenes/HomeScene");
        engine::Scene& boot = engine::SceneManager::createScene("Boot");
        engine::Node& services = boot.createRoot("Services");
        services.rect().applyAnchorPreset("stretch");
        players = &services.createChild("PlayerManager").addComponent<PlayerManager>();
        engine::Node& gm = services.createChild("GameManager");
        gm.rect().applyAnchorPreset("stretch");
        games = &gm.addComponent<GameManager>();
        data = &services.createChild("DataProvider").addComponent<DataProvider>();
        categories = &services.createChild("CategoryManager").addComponent<CategoryManager>();
        countries = &services.createChild("CountryManager").addComponent<CountryManager>();
        firebase = &services.createChild("FirebaseManager").addComponent<FirebaseManager>();
        Category daily;
        daily.id = "history";
        daily.name = "History";
        // Far in the future, so the countdown has time left.
        daily.end_daily_date = "2099-01-01T00:00:00Z";
        data->DailyCategory = daily;
        env.app.step(1);
    }
    // Puts back the static state that the constructor changed: the clock, the reload flag, the
    // resource roots and the layout cache. Otherwise it would carry over into the next test.
    ~Home() override {
        HomeScreen::now = &system_clock::now;
        PlayerManager::reloadHome = false;
        engine::Resources::resetRoots();
        engine::Layout::clearCache();
    }

    // The signed-in record the screen starts on: enough coins, a country, nothing pending.
    static Player me() {
        Player p;
        p.identifier = "me";
        p.name = "Ama";
        p.coins = 1234;
        p.lives = 4;
        p.gems = 7;
        p.level = 3;
        p.next_level_percent = 40;
        p.country_id = "sn";
        return p;
    }

    // The player and the reply must be there before the load, because the screen reads both as it
    // starts.
    void open(const Player& p, const json& duels = json::array()) {
        players->Player = p;
        // Sticky because a reload or a pull to refresh asks for the same address again within one
        // test.
        env.transport.reply("GET", kGames, 200, duels.dump()).sticky = true;
        engine::SceneManager::load("HomeScene");
        settle();
    }
    void settle() {
        env.app.stepUntilIdle();
        // Three more frames after the app is idle, so that a reload signal set just before is
        // noticed and acted on.
        env.app.step(3);
    }
    // Looked up on every call, because a reload replaces the screen. A reference kept across a
    // reload must not be used any more.
    HomeScreen& home() { return *env.app.find("HomeScene").getComponent<HomeScreen>(); }
    // Collects names in a set, so the order does not matter and two popups of the same name count
    // as one.
    std::set<std::string> openPopups() {
        std::set<std::string> out;
        for (engine::Node* n : home().currentPopups) out.insert(n->name());
        return out;
    }
    std::string text(const char* node) { return env.app.readText(node); }
    std::size_t sent(const std::string& url) const { return env.transport.requestsTo(url).size(); }
};

// ---- the automatic popups of the start ----

struct PopupCase {
    // Also becomes part of the test's name, so it must be unique and made of letters and digits
    // only.
    const char* name;
    // Changes the standard player before the screen opens; null leaves the record as it is.
    void (*record)(Player&);
    // Writes stored settings before the screen opens; null leaves them alone.
    void (*settings)();
    // The complete set of automatic popups expected, so one too many fails just as one missing
    // does.
    std::set<std::string> opened;
};

// Joins the home fixture with a table row, so that each row gets a fresh app, player and screen.
class StartPopups : public Home, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(StartPopups, OpenWhereTheirConditionHolds) {
    const PopupCase& c = GetParam();
    Player p = me();
    if (c.record) c.record(p);
    if (c.settings) c.settings();
    open(p);
    std::set<std::string> automatic;
    for (const std::string& name : openPopups())
        if (std::find(std::begin(kAutomatic), std::end(kAutomatic), name) != std::end(kAutomatic))
            automatic.insert(name);
    EXPECT_EQ(automatic, c.opened);
}

void noCoins(Player& p) { p.coins = 0; }
void noCoinsAndReward(Player& p) {
    p.coins = 0;
    p.availble_reward = true;
}
void global(Player& p) { p.country_id = "global"; }
// A default-constructed text and, in the next helper, an empty string: two forms of a missing
// country that must lead to the same popup.
void noCountry(Player& p) { p.country_id = Text(); }
void emptyCountry(Player& p) { p.country_id = ""; }
void rankMinusOne(Player& p) { p.previous_league_rank = -1; }
// 99 and 100 sit on either side of the limit: the ranking popup opens for 99 and stays closed for
// 100. It opens for -1 as well.
void rank99(Player& p) { p.previous_league_rank = 99; }
void rank100(Player& p) { p.previous_league_rank = 100; }
void unseenBadge(Player& p) { p.badges = {Badge{"me", "paris", false, true, 100}}; }
// An unseen badge like the one above, but the fixtures have no picture for it, so its popup must
// stay closed.
void unseenBadgeWithoutSprite(Player& p) { p.badges = {Badge{"me", "atlantis", false, true, 100}}; }
// Differs from the unseen badge in the third value alone, which is what keeps the popup closed.
void seenBadge(Player& p) { p.badges = {Badge{"me", "paris", true, true, 100}}; }
void homeCount(int count, int max, int rated) {
    engine::Settings::setInt(PrefKeys::home_count, count);
    // A negative maximum writes nothing, which leaves the screen's own default in force.
    if (max >= 0) engine::Settings::setInt(PrefKeys::max_home_count, max);
    engine::Settings::setInt(PrefKeys::rate_us, rated);
}

// The rating prompt opens when the count equals the maximum, not from there on: 9 of 9 opens it,
// while 3 of 4 and 5 of 4 do not. Count 4 without a stored maximum opens it too, so the default is
// 4. A stored rating closes it even on a match. The row with no coins and a reward shows that two
// popups can open at the same start.
INSTANTIATE_TEST_SUITE_P(
    Records, StartPopups,
    ::testing::Values(
        PopupCase{"Nothing", nullptr, nullptr, {}}, PopupCase{"NoCoins", noCoins, nullptr, {"NoCoinsPopup"}},
        PopupCase{"NoCoinsAndRewardTogether", noCoinsAndReward, nullptr, {"NoCoinsPopup", "DailyRewardPopup"}},
        PopupCase{"GlobalCountry", global, nullptr, {"CountryListPopup"}},
        PopupCase{"NoCountry", noCountry, nullptr, {"CountryListPopup"}},
        PopupCase{"EmptyCountry", emptyCountry, nullptr, {"CountryListPopup"}},
        PopupCase{"RankMinusOne", rankMinusOne, nullptr, {"RankingPopup"}},
        PopupCase{"Rank99", rank99, nullptr, {"RankingPopup"}}, PopupCase{"Rank100", rank100, nullptr, {}},
        PopupCase{"UnseenBadge", unseenBadge, nullptr, {"BadgePopup"}},
        PopupCase{"UnseenBadgeWithoutSprite", unseenBadgeWithoutSprite, nullptr, {}},
        PopupCase{"SeenBadge", seenBadge, nullptr, {}},
        PopupCase{"RateUsAtTheDefaultFourth", nullptr, [] { homeCount(4, -1, 0); }, {"RateUsPopup"}},
        PopupCase{"RateUsAtNine", nullptr, [] { homeCount(9, 9, 0); }, {"RateUsPopup"}},
        PopupCase{"RateUsPastTheCount", nullptr, [] { homeCount(5, 4, 0); }, {}},
        PopupCase{"RateUsBeforeTheCount", nullptr, [] { homeCount(3, 4, 0); }, {}},
        PopupCase{"RateUsAlreadyRated", nullptr, [] { homeCount(4, 4, 1); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Home, ThePendingRewardIsTakenOncePerRecord) {
    Player p = me();
    p.availble_reward = true;
    open(p);
    EXPECT_TRUE(openPopups().count("DailyRewardPopup"));
    // Opening the popup clears the flag in the record held in memory, and this is why the reload
    // below finds nothing pending.
    EXPECT_FALSE(players->Player->availble_reward);
    PlayerManager::reloadHome = true;
    settle();
    EXPECT_FALSE(openPopups().count("DailyRewardPopup")) << "the same record opens it once";
}

TEST_F(Home, WithoutASignedInPlayerTheScreenStartsEmptyAndOpensNothing) {
    // Not done through `open`, which would put a player in place again.
    players->Player.reset();
    env.transport.reply("GET", kGames, 200, "[]").sticky = true;
    engine::SceneManager::load("HomeScene");
    settle();
    EXPECT_TRUE(home().firstLoadGamesIsDone);
    EXPECT_TRUE(openPopups().empty());
    EXPECT_EQ(text("userName"), "");
    EXPECT_TRUE(env.app.isVisible(env.app.find("EmptyDuels")));
}

// ---- what the start shows ----

TEST_F(Home, TheEmptyDuelCardShowsOnlyWhileTheListHasNoGroup) {
    // A single finished duel is enough for the list to have a group. Its session id 5 comes back
    // in the address of the delete request below.
    const json duel = {{"session_id", 5},
                       {"deleted_date", "2099-01-01T00:00:00Z"},
                       {"games",
                        {{{"game_state", "FINISH"}, {"player", player("me", "Ama")}},
                         {{"game_state", "FINISH"}, {"player", player("o", "Oda")}}}}};
    open(me(), json::array({duel}));
    // Asks for the card's own flag, so a hidden parent cannot make this pass.
    EXPECT_FALSE(home().gameList->emptyState->activeSelf());
    // Queued before the tap, since the tap sends the delete.
    env.transport.reply("DELETE", "https://game.test/games/5", 200, "{}");
    env.app.tap("clear");
    settle();
    EXPECT_TRUE(env.app.isVisible(env.app.find("EmptyDuels"))) << "the last duel cleared";
}

TEST_F(Home, StartShowsThePlayerTheDailyCategoryAndFillsThePodium) {
    // Four players for three places: the first three are shown in the order received and the
    // fourth has no place.
    env.transport.reply(
        "GET", kPodium, 200,
        json::array({player("a", "Ada"), player("b", "Bea"), player("c", "Cy"), player("d", "Dan")}).dump());
    open(me());
    const auto& tables = *CGLocalization::Localization::Instance();
    EXPECT_EQ(text("userName"), "Ama");
    // The word before the number comes from the string table, so the check holds in whatever
    // language is loaded.
    EXPECT_EQ(text("level"), tables.GetString(1232) + " 3");
    EXPECT_EQ(text("userCoins"), "1,234");
    EXPECT_EQ(text("userLives"), "4");
    EXPECT_EQ(text("userGems"), "7");
    EXPECT_EQ(text("categoryText"), "History");
    EXPECT_EQ(text("categoryTextPodium"), "History");
    EXPECT_FLOAT_EQ(home().slider->normalizedValue(), 0.4f);
    // The picture's path is built from the daily category's id, "history".
    EXPECT_EQ(home().CategoryImage->sprite().path, "categories/history");
    EXPECT_EQ(text("Name1"), "Ada");
    EXPECT_EQ(text("Name2"), "Bea");
    EXPECT_EQ(text("Name3"), "Cy");
    EXPECT_TRUE(env.app.isVisible(env.app.find("normal_menu")));
    EXPECT_FALSE(home().christmas_menu->activeSelf());
    EXPECT_TRUE(home().firstLoadGamesIsDone);
}

TEST_F(Home, APodiumOfFewerThanThreeFillsOnlyItsPlacesAndAFailedOneLeavesIt) {
    env.transport.reply("GET", kPodium, 200, json::array({player("a", "Ada")}).dump());
    open(me());
    EXPECT_EQ(text("Name1"), "Ada");
    EXPECT_EQ(text("Name2"), "");
    EXPECT_EQ(text("Name3"), "");
    // The reload builds a new screen, so "Ada" is gone with the old one and the failed request
    // adds no name.
    env.transport.reply("GET", kPodium, 500, R"({"error":"down"})");
    PlayerManager::reloadHome = true;
    settle();
    EXPECT_EQ(text("Name1"), "") << "a fresh screen keeps its layout's podium";
}

TEST_F(Home, DuringChristmasThePodiumStaysEmptyAndTheCarouselStill) {
    // Set before the screen opens, because the period decides what the start does. The podium
    // reply is queued as well, so an empty podium is not due to a lack of data.
    HomeScreen::now = &inChristmas;
    env.transport.reply("GET", kPodium, 200, json::array({player("a", "Ada")}).dump());
    open(me());
    EXPECT_EQ(text("Name1"), "");
    ScrollSnapRect& carousel = *home().scrollSnapRect;
    EXPECT_EQ(carousel.cellIndex, 1);
    // Long enough for three turns of the carousel outside the period, so an unchanged page means
    // that the routine is not running.
    env.app.advance(carousel.slideWaitTime * 3 + 1);
    EXPECT_EQ(carousel.cellIndex, 1);
}

TEST(ChristmasPeriod, EndsAtTheFifthOfJanuary2022LocalMidnight) {
    std::tm end{};
    // `tm` counts years from 1900 and months from 0, so 122 and 0 mean January 2022.
    end.tm_year = 122;
    end.tm_mon = 0;
    end.tm_mday = 5;
    // Lets `mktime` work out whether daylight saving applies, so the result is local midnight in
    // whichever time zone the test runs.
    end.tm_isdst = -1;
    const auto last = system_clock::from_time_t(std::mktime(&end));
    // The last moment still belongs to the period, while one second later does not.
    EXPECT_TRUE(HomeScreen::isChristmasPeriod(last));
    EXPECT_TRUE(HomeScreen::isChristmasPeriod(last - hours(24 * 30)));
    EXPECT_FALSE(HomeScreen::isChristmasPeriod(last + seconds(1)));
    EXPECT_FALSE(HomeScreen::isChristmasPeriod(system_clock::now()));
}

TEST_F(Home, TheCarouselTurnsByItselfAndLeavesAPageTurnedByHand) {
    open(me());
    ScrollSnapRect& carousel = *home().scrollSnapRect;
    const float wait = carousel.slideWaitTime;
    EXPECT_EQ(carousel.cellIndex, 1);
    // The extra 0.5 s puts this and the later checks half a second after a turn, not right on it.
    env.app.advance(wait + 0.5);
    EXPECT_EQ(carousel.cellIndex, 0);
    env.app.advance(wait);
    EXPECT_EQ(carousel.cellIndex, 1);
    // Turned by hand back to page 0 just before the routine would move to 0: that step does nothing
    // and the next one brings page 1.
    carousel.SnapToNext();
    // The screen is on page 0 already when the routine turns to 0, so nothing moves. The routine
    // keeps its own sequence and does not start from the page it finds.
    env.app.advance(wait);
    EXPECT_EQ(carousel.cellIndex, 0);
    env.app.advance(wait);
    EXPECT_EQ(carousel.cellIndex, 1);
}

// ---- the reload signals, the countdown, back ----

TEST_F(Home, ReloadHomeOrAPushReloadsTheScreenOnceOnTheNextFrame) {
    open(me());
    // Kept only to compare addresses; the old screen must not be read through it after the reload.
    const HomeScreen* first = &home();
    // Counted from here, so the fetch made by opening the screen is left out of the later checks.
    const std::size_t fetched = sent(kGames);
    PlayerManager::reloadHome = true;
    settle();
    EXPECT_NE(&home(), first) << "a new screen";
    EXPECT_FALSE(PlayerManager::reloadHome);
    EXPECT_EQ(sent(kGames), fetched + 1);
    const HomeScreen* second = &home();
    // The second signal, raised by a push, takes the same path: a new screen, one more fetch and a
    // cleared flag.
    firebase->canRefresh = true;
    settle();
    EXPECT_NE(&home(), second);
    EXPECT_FALSE(firebase->canRefresh);
    const HomeScreen* third = &home();
    // Thirty frames without a new signal must bring neither another screen nor another fetch.
    env.app.step(30);
    EXPECT_EQ(&home(), third) << "once per signal";
    EXPECT_EQ(sent(kGames), fetched + 2);
}

TEST_F(Home, TheCountdownShowsTheTimeLeftOncePerSecond) {
    open(me());
    // Just over one second, so the once-a-second update has run at least once.
    env.app.advance(1.1);
    const auto& tables = *CGLocalization::Localization::Instance();
    const std::string shown = text("categoryRemainingTimeText");
    ASSERT_TRUE(shown.starts_with(tables.GetString(1310) + " ")) << shown;
    // Checks the length and not the digits: the prefix, one space and the eight characters of the
    // time. The end date lies decades ahead, yet the hours must not take more than two digits.
    EXPECT_EQ(shown.size(), tables.GetString(1310).size() + 1 + 8) << "HH:MM:SS";
}

TEST_F(Home, TheBackKeyQuitsOnAndroidOnly) {
    open(me());
    // The same key press is tried first on the platform the tests start with, so the platform is
    // the only thing that differs in the second half.
    env.app.pressBack();
    env.app.step(2);
    EXPECT_FALSE(env.app.app().quitRequested());
    engine::Device::setPlatform(engine::PlatformKind::Android);
    env.app.pressBack();
    env.app.step(2);
    EXPECT_TRUE(env.app.app().quitRequested());
}

// ---- pull to refresh ----

TEST_F(Home, APullPastTheThresholdReloadsTheDuelsAfterTheFingerLifts) {
    open(me());
    HomeScreen& h = home();
    // The opening fetch is already in this count, so the later checks see only what the pull adds.
    const std::size_t before = sent(kGames);
    // Dragging down only arms the refresh.
    h.onDragMethod();
    // 100 stays below the threshold and 160 is past it, so the limit lies between the two.
    h.OnPull(100.f);
    EXPECT_FALSE(h.m_IsPulled);
    h.OnPull(160.f);
    EXPECT_TRUE(h.m_IsPulled);
    h.OnPull(400.f);  // further moves while dragging change nothing more
    EXPECT_FLOAT_EQ(h.m_Progress, 0.f);
    // Gives a request time to go out; the count must not change while the finger is still down.
    settle();
    EXPECT_EQ(sent(kGames), before);
    // Released: each spring-back step still past the threshold reloads (the flag is never cleared).
    h.onEndDrag();
    // Two positions, 300 and 170, are still past the threshold and each sends a fetch, which makes
    // the two extra requests. At 90 none is sent, but the refresh is still going on; it ends close
    // to rest, at 0.5.
    h.OnPull(300.f);
    h.OnPull(170.f);
    h.OnPull(90.f);
    EXPECT_TRUE(h.m_IsRefreshing);
    h.OnPull(0.5f);
    EXPECT_FALSE(h.m_IsRefreshing);
    settle();
    EXPECT_EQ(sent(kGames), before + 2);
    // Only the duels were fetched again and the screen was not replaced, so `h` can still be used
    // here.
    EXPECT_TRUE(h.m_IsPulled);
}

TEST_F(Home, ADragOnTheListPullsAndRefreshes) {
    open(me());
    const std::size_t before = sent(kGames);
    // Goes through real input events, unlike the test above, which calls the handlers itself.
    env.app.drag(env.app.find("scrollRect"), 0.f, -500.f, 0.4f);
    env.app.advance(1.5);
    settle();
    // No exact number: it depends on how many frames of the spring-back are still past the
    // threshold.
    EXPECT_GT(sent(kGames), before);
    EXPECT_TRUE(home().m_IsPulled);
    EXPECT_FALSE(home().isDragging);
}

// ---- the badge indicator ----

TEST_F(Home, TheBadgeIndicatorPulsesUntilTheAchievementsWereOpened) {
    open(me());
    auto* pulse = env.app.find("badge_indicator").getComponent<BadgeIndicatorAnimation>();
    int cycles = 0;
    // Counts completed cycles; a pulse that plays only once would stop at 1.
    pulse->onCompleteCallback.add([&] { ++cycles; });
    env.app.advance(pulse->delay * 3 + pulse->duration * 6 + 0.5);
    EXPECT_GE(cycles, 2) << "one completion per cycle, without end";
    // A new screen reads this setting when it starts, so the reload below is needed for it to
    // count.
    engine::Settings::setInt(PrefKeys::badge_indicator_animation, 1);
    PlayerManager::reloadHome = true;
    settle();
    // Looked up again because `pulse` belonged to the screen that was replaced.
    auto* still = env.app.find("badge_indicator").getComponent<BadgeIndicatorAnimation>();
    EXPECT_FALSE(still->startAnim);
    EXPECT_FALSE(still->isPlaying());
}

// ---- the game-choice popup ----

TEST_F(Home, PlayOpensTheGameChoiceWhoseChoicesCountTowardsTheRateUsPrompt) {
    open(me());
    env.app.tap("CreateGame");
    settle();
    ASSERT_TRUE(openPopups().count("GamesChoicePopup"));
    EXPECT_EQ(
        env.app.find("GamesChoicePopup/Card/CategoryArt/CategoryImage").getComponent<engine::Image>()->sprite().path,
        "categories/history");
    env.app.advance(0.5);
    env.app.tap("CreateSoloGame");
    env.app.step(2);
    // Each choice adds one to the stored count, starting from 0. It is the same count that opens
    // the rating prompt when it reaches the maximum, which is 4 by default.
    EXPECT_EQ(engine::Settings::getInt(PrefKeys::home_count, 0), 1);
    env.app.tap("CreateMultiplayerGame");
    env.app.step(2);
    EXPECT_EQ(engine::Settings::getInt(PrefKeys::home_count, 0), 2);
    env.app.tap("closePopup");
    env.app.advance(1.0);
    EXPECT_FALSE(openPopups().count("GamesChoicePopup"));
}

// ---- the country choice ----

TEST_F(Home, AGlobalPlayerPicksACountryThatIsStoredAndSent) {
    Country sn;
    sn.name = "Senegal";
    sn.country_code = "sn";
    Country nowhere;
    // A country whose code has no flag among the pictures, to see what its row does without one.
    nowhere.name = "Nowhere";
    nowhere.country_code = "zz";
    // Filled before the screen opens, since a player with the country "global" gets the list at
    // the start.
    countries->Countries = {sn, nowhere};
    Player p = me();
    p.country_id = "global";
    // Queued before the row is tapped, because the tap sends the choice.
    env.transport.reply("PUT", "https://game.test/players/country", 200, player("me", "Ama").dump());
    open(p);
    ASSERT_TRUE(openPopups().count("CountryListPopup"));
    engine::Node& content = env.app.find("CountryListPopup/Card/Countries/Content");
    ASSERT_EQ(content.childCount(), 2u);
    EXPECT_EQ(env.app.readText(*content.child(0).findDescendant("CountryName")), "Senegal");
    EXPECT_EQ(content.child(0).findDescendant("Flag")->getComponent<engine::Image>()->sprite().path, "flags/sn");
    // The row is still listed; just its flag image is switched off.
    EXPECT_FALSE(content.child(1).findDescendant("Flag")->getComponent<engine::Image>()->enabled())
        << "no flag picture";
    env.app.advance(0.5);
    // The first row is Senegal, so "sn" must end up both in the settings and in the body of the
    // request.
    env.app.tap(content.child(0));
    settle();
    EXPECT_EQ(engine::Settings::getString(PrefKeys::country_code), "sn");
    const auto put = env.transport.requestsTo("https://game.test/players/country");
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(json::parse(put.front()->body)["country_code"], "sn");
    // Nothing closes the popup by hand: picking a country is enough, once the second has passed.
    env.app.advance(1.0);
    EXPECT_FALSE(openPopups().count("CountryListPopup"));
}

}  // namespace
}  // namespace orvanel

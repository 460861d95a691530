/*
 * Checks which analytics events the client's event methods send, by recording them instead of
 * passing them to a real service. A table pairs parameterless methods with the event names
 * expected from them, and two tests walk it: one with sending allowed, one with the test-mode
 * switch on. Methods that take an argument do not fit the table and are called by hand. The switch
 * is a static shared by the whole test program, so the fixture resets it around each test. The
 * last test works without the fixture because it needs to begin with no service installed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/analytics/FirebaseManager.h"
#include "client/foundation/NetworkManager.h"
#include "engine/services/RecordingAnalytics.h"

namespace {

using orvanel::FirebaseManager;
using orvanel::NetworkManager;
using Names = std::vector<std::string>;

// One row of expectations: a call to make and exactly what it must leave in the recorder. An event
// method without parameters gets the name, parameter and test-mode checks by being added as a row.
struct Catalogue {
    // Used only in failure messages, to tell which row of the loop broke.
    const char* method;
    // A plain function pointer, so only static methods that take no argument and return nothing
    // can be listed.
    void (*send)();
    // Compared as a whole vector, so a missing, extra or swapped event fails the row. For a pair
    // such as "login", "login_guest" the general event must come first.
    Names events;
};

// The event names are what the analytics dashboards are built on.
const Catalogue catalogue[] = {
    {"LogLogin", &FirebaseManager::LogLogin, {"login"}},
    {"LogLoginAvatar", &FirebaseManager::LogLoginAvatar, {"login", "login_guest"}},
    {"LogLoginFacebook", &FirebaseManager::LogLoginFacebook, {"login", "login_facebook"}},
    {"LogLogOut", &FirebaseManager::LogLogOut, {"logout_facebook"}},
    {"LogCountryError", &FirebaseManager::LogCountryError, {"country_error_load"}},
    {"LogAppOpen", &FirebaseManager::LogAppOpen, {"app_open"}},
    {"LogCreateSoloGame", &FirebaseManager::LogCreateSoloGame, {"solo_game"}},
    {"LogCreateChristmasGame", &FirebaseManager::LogCreateChristmasGame, {"christmas_game"}},
    {"LogCreateGameRandom", &FirebaseManager::LogCreateGameRandom, {"multiplayer_game", "random_game_click"}},
    {"LogCreateGameFriends", &FirebaseManager::LogCreateGameFriends, {"multiplayer_game", "friends_game_click"}},
    {"LogCreateGameWithProfil",
     &FirebaseManager::LogCreateGameWithProfil,
     {"multiplayer_game", "new_game_profil_click"}},
    {"LogCreateGameEndGame", &FirebaseManager::LogCreateGameEndGame, {"multiplayer_game", "new_game_end_game_click"}},
    {"LogMultiplayerFinishedGame", &FirebaseManager::LogMultiplayerFinishedGame, {"multiplayer_finished_game"}},
    {"LogSoloGamePerfect", &FirebaseManager::LogSoloGamePerfect, {"solo_game_perfect"}},
    {"LogPlayerFoundAnswer", &FirebaseManager::LogPlayerFoundAnswer, {"player_found_answer"}},
    {"LogWrongAnswer", &FirebaseManager::LogWrongAnswer, {"player_wrong_answer"}},
    {"LogSpendVirtualCurrency", &FirebaseManager::LogSpendVirtualCurrency, {"spend_virtual_currency"}},
    {"LogCorrectUsedSoloGame",
     &FirebaseManager::LogCorrectUsedSoloGame,
     {"spend_virtual_currency", "correct_answer_used_solo_game"}},
    {"LogBombUsedSoloGame", &FirebaseManager::LogBombUsedSoloGame, {"spend_virtual_currency", "bomb_used_solo_game"}},
    {"LogCorrectUsedMultiplayerGame",
     &FirebaseManager::LogCorrectUsedMultiplayerGame,
     {"spend_virtual_currency", "correct_answer_used_multiplayer_game"}},
    {"LogBombUsedMultiplayerGame",
     &FirebaseManager::LogBombUsedMultiplayerGame,
     {"spend_virtual_currency", "bomb_used_multiplayer_game"}},
    {"LogPokeOpponent", &FirebaseManager::LogPokeOpponent, {"poke_opponent"}},
    {"LogSpendGems", &FirebaseManager::LogSpendGems, {"gems_spend"}},
    {"LogRewardLostYourTurn", &FirebaseManager::LogRewardLostYourTurn, {"reward_lost_your_turn"}},
    {"LogRewardSoloGameSecondChance",
     &FirebaseManager::LogRewardSoloGameSecondChance,
     {"reward_solo_game_second_chance"}},
    {"LogRewardOutOfLives", &FirebaseManager::LogRewardOutOfLives, {"reward_out_of_lives"}},
    {"LogRewardOthersPage", &FirebaseManager::LogRewardOthersPage, {"reward_others_page"}},
    {"LogDailyRewardCoins", &FirebaseManager::LogDailyRewardCoins, {"reward_daily_coins"}},
    {"LogDailyRewardCoinsDouble", &FirebaseManager::LogDailyRewardCoinsDouble, {"reward_daily_coins_double"}},
    {"LogFreeCoins", &FirebaseManager::LogFreeCoins, {"free_coins"}},
    {"LogOpenOutofLivesPopup", &FirebaseManager::LogOpenOutofLivesPopup, {"lives_not_enough_open_popup"}},
    {"LogOpenNotEnoughtCoinsPopup", &FirebaseManager::LogOpenNotEnoughtCoinsPopup, {"coins_not_enough_open_popup"}},
    {"LogOpenNotEnoughtGemsPopup", &FirebaseManager::LogOpenNotEnoughtGemsPopup, {"gems_not_enough_popup_open"}},
    {"LogImpressionPossibility", &FirebaseManager::LogImpressionPossibility, {"impression_possibility"}},
    {"LogImpressionNotAvailable", &FirebaseManager::LogImpressionNotAvailable, {"impression_not_available"}},
    {"LogIronSourceImpression", &FirebaseManager::LogIronSourceImpression, {"ironsource_impressions"}},
    {"LogIronSourceAdClick", &FirebaseManager::LogIronSourceAdClick, {"ironsource_ad_click"}},
    {"LogAddIssue", &FirebaseManager::LogAddIssue, {"ads_erros"}},
    {"LogSearchFriends", &FirebaseManager::LogSearchFriends, {"search"}},
    {"LogAddFriends", &FirebaseManager::LogAddFriends, {"player_add_friends"}},
    {"LogUnfollowFriends", &FirebaseManager::LogUnfollowFriends, {"player_unfollow_friends"}},
    {"LogChatSettingsPopupOpen", &FirebaseManager::LogChatSettingsPopupOpen, {"chat_popup_settings_open"}},
    {"LogChatAddFriends", &FirebaseManager::LogChatAddFriends, {"chat_add_friends"}},
    {"LogChatRemoveFriends", &FirebaseManager::LogChatRemoveFriends, {"chat_remove_friends"}},
    {"LogChatBlockedUser", &FirebaseManager::LogChatBlockedUser, {"chat_blocked_user"}},
    {"LogUnBlockedUser", &FirebaseManager::LogUnBlockedUser, {"chat_unblocked_user"}},
    {"LogSendMessage", &FirebaseManager::LogSendMessage, {"chat_new_message"}},
    {"ShareAppChallenge", &FirebaseManager::ShareAppChallenge, {"share_app_challenge"}},
    {"ShareAppProfil", &FirebaseManager::ShareAppProfil, {"share_app_profil"}},
    {"ShareAppSettings", &FirebaseManager::ShareAppSettings, {"share_app_settings"}},
    {"LogPostScoreMultiplayerGameEvent",
     &FirebaseManager::LogPostScoreMultiplayerGameEvent,
     {"post_score_multiplayer_game_event"}},
    {"LogPostScoreSoloGameEvent", &FirebaseManager::LogPostScoreSoloGameEvent, {"post_score_solo_game_event"}},
    {"LogPostBadgeUnlockedEvent", &FirebaseManager::LogPostBadgeUnlockedEvent, {"post_badge_unlocked_event"}},
    {"OpenProfil", &FirebaseManager::OpenProfil, {"open_profil"}},
    {"LogEditProfilPopupOpen", &FirebaseManager::LogEditProfilPopupOpen, {"edit_profil_popup_open"}},
    {"LogEditProfil", &FirebaseManager::LogEditProfil, {"edit_profil_saved"}},
    {"LogCollectBadgePageOpen", &FirebaseManager::LogCollectBadgePageOpen, {"badge_collect_page_open"}},
    {"LogCollectBadgePopupOpen", &FirebaseManager::LogCollectBadgePopupOpen, {"badge_popup_collect_open"}},
    {"LogCollectBadge", &FirebaseManager::LogCollectBadge, {"badge_collect"}},
    {"LogRankPopupOpen", &FirebaseManager::LogRankPopupOpen, {"rank_popup_open"}},
    {"LogRankPopupClose", &FirebaseManager::LogRankPopupClose, {"rank_popup_close"}},
    {"LogPageMarketOpen", &FirebaseManager::LogPageMarketOpen, {"page_market_open"}},
    {"LogPageLeagueOpen", &FirebaseManager::LogPageLeagueOpen, {"page_league_open"}},
    {"LogPageSettingsOpen", &FirebaseManager::LogPageSettingsOpen, {"page_settings_open"}},
    {"LogCountySelection", &FirebaseManager::LogCountySelection, {"select_country"}},
    {"ChangeLanguage", &FirebaseManager::ChangeLanguage, {"change_language"}},
    {"LogRateUsButton", &FirebaseManager::LogRateUsButton, {"rate_us"}},
    {"LogRateUsClose", &FirebaseManager::LogRateUsClose, {"rate_us_close"}},
};

// Gives each test its own recorder, as GoogleTest builds a new fixture object for every test.
struct FirebaseEvents : ::testing::Test {
    // Takes the service's place while the fixture lives. It is read through the arrow operator,
    // which reaches the recorder itself.
    engine::RecordingAnalytics::Installed analytics;
    // With the flag left on by an earlier test the methods would send nothing, and every
    // comparison with a non-empty list would fail.
    void SetUp() override { NetworkManager::TEST_MODE = false; }
    // TestModeSendsNothing leaves the flag on and relies on this to switch it off, so that later
    // tests in the same process can send again.
    void TearDown() override { NetworkManager::TEST_MODE = false; }
};

// Runs the whole table in one test. The checks are EXPECTs, so one wrong row does not hide the
// rows after it.
TEST_F(FirebaseEvents, EachMethodSendsItsEventsInOrder) {
    for (const Catalogue& c : catalogue) {
        // Each row must start from an empty recorder. Without this the second row would compare
        // "login", "login", "login_guest" with its expected "login", "login_guest", because the
        // first row's event would still be there.
        analytics->clear();
        c.send();
        EXPECT_EQ(analytics->names(), c.events) << c.method;
        // These methods send bare names. A parameter added to one of them fails here even when its
        // name is still right.
        for (const auto& e : analytics->events()) EXPECT_TRUE(e.params.empty()) << c.method;
    }
}

// Compares one login pair with the service's own constant and the other with the literal "login".
// Since the table also expects the literal from LogLoginFacebook, the tests hold together only
// while the constant equals "login".
TEST_F(FirebaseEvents, LoginPairsStartWithTheServicesLoginEvent) {
    FirebaseManager::LogLoginFacebook();
    EXPECT_EQ(analytics->names(), (Names{std::string(engine::Analytics::EventLogin), "login_facebook"}));
    // Drops the Facebook pair, otherwise the next comparison would see four names instead of two.
    analytics->clear();
    FirebaseManager::LogLoginAvatar();
    EXPECT_EQ(analytics->names(), (Names{"login", "login_guest"}));
}

// The code is joined to the name in decimal with no separator and keeps its sign: 509 ends the
// name in "code509" and -1 in "code-1". Each code therefore makes an event name of its own, not a
// parameter of a shared one.
TEST_F(FirebaseEvents, AdErrorCodeIsPartOfTheName) {
    FirebaseManager::LogIronSourceImpressionError(509);
    // The recorder is not cleared between the two calls, so the check below also covers their
    // order.
    FirebaseManager::LogIronSourceImpressionError(-1);
    EXPECT_EQ(analytics->names(),
              (Names{"ironsource_impressions_error_code509", "ironsource_impressions_error_code-1"}));
}

// Covers the table, the method that takes a code, and the general logEvent, so a method that goes
// round the switch is caught as well.
TEST_F(FirebaseEvents, TestModeSendsNothing) {
    // Must be set in the test body, because SetUp has just switched it off.
    NetworkManager::TEST_MODE = true;
    for (const Catalogue& c : catalogue) c.send();
    FirebaseManager::LogIronSourceImpressionError(509);
    FirebaseManager::logEvent("anything");
    // One check after all the calls is enough: nothing clears the recorder in between, so a single
    // event from any of them would still be there.
    EXPECT_TRUE(analytics->events().empty());
}

// Uses TEST and not TEST_F, since the fixture would install a recorder before the body runs.
TEST(FirebaseEventsWithoutService, AreDropped) {
    // An ASSERT, because with a service still installed the next call would not exercise the
    // missing-service case and the test would prove nothing.
    ASSERT_EQ(engine::Analytics::instance(), nullptr);
    FirebaseManager::LogCreateSoloGame();  // must not crash
    // Installed only after the first call. The single "solo_game" expected below then shows two
    // things: the earlier event was dropped rather than kept for later, and sending works once a
    // service is there.
    engine::RecordingAnalytics::Installed analytics;
    FirebaseManager::LogCreateSoloGame();
    EXPECT_EQ(analytics->names(), Names{"solo_game"});
}

}  // namespace

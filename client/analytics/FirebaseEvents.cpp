// The analytics event catalogue of FirebaseManager.
#include <string>

#include "client/analytics/FirebaseManager.h"
#include "client/foundation/NetworkManager.h"
#include "engine/services/Analytics.h"

namespace orvanel {

// Feeds game events to the analytics service through one funnel: the named methods below reach
// logEvent, some of them by way of a shared helper such as LogLogin or LogSpendVirtualCurrency.
// That makes logEvent the single place where test mode and a missing service are handled, so
// callers need no check of their own. Test mode is tested first, before the service is even looked
// up. No state is kept between calls, so nothing is deduplicated: calling a method twice sends its
// events twice.
void FirebaseManager::logEvent(std::string_view eventID) {
    if (NetworkManager::TEST_MODE) return;
    if (engine::Analytics* analytics = engine::Analytics::instance()) analytics->logEvent(eventID);
}

void FirebaseManager::LogLogin() { logEvent(engine::Analytics::EventLogin); }

// A guest login sends two events, the engine's login event and then login_guest. Calling LogLogin
// beside this method would count the same login twice.
void FirebaseManager::LogLoginAvatar() {
    LogLogin();
    logEvent("login_guest");
}

void FirebaseManager::LogLoginFacebook() {
    LogLogin();
    logEvent("login_facebook");
}

void FirebaseManager::LogLogOut() { logEvent("logout_facebook"); }

void FirebaseManager::LogCountryError() { logEvent("country_error_load"); }

// Reaches the analytics service only. The game server hears of an app start through PostAppOpen,
// and neither method calls the other.
void FirebaseManager::LogAppOpen() { logEvent(engine::Analytics::EventAppOpen); }

void FirebaseManager::LogCreateSoloGame() { logEvent("solo_game"); }

// Sends christmas_game alone, so these games are not part of the solo_game count.
void FirebaseManager::LogCreateChristmasGame() { logEvent("christmas_game"); }

// The four multiplayer starters share multiplayer_game as their total and add a second event for
// the entry point. One random game and two friends games give multiplayer_game three times,
// random_game_click once and friends_game_click twice. A new entry point must send both events to
// keep the total in step.
void FirebaseManager::LogCreateGameRandom() {
    logEvent("multiplayer_game");
    logEvent("random_game_click");
}

void FirebaseManager::LogCreateGameFriends() {
    logEvent("multiplayer_game");
    logEvent("friends_game_click");
}

void FirebaseManager::LogCreateGameWithProfil() {
    logEvent("multiplayer_game");
    logEvent("new_game_profil_click");
}

void FirebaseManager::LogCreateGameEndGame() {
    logEvent("multiplayer_game");
    logEvent("new_game_end_game_click");
}

void FirebaseManager::LogMultiplayerFinishedGame() { logEvent("multiplayer_finished_game"); }

void FirebaseManager::LogSoloGamePerfect() { logEvent("solo_game_perfect"); }

void FirebaseManager::LogPlayerFoundAnswer() { logEvent("player_found_answer"); }

void FirebaseManager::LogWrongAnswer() { logEvent("player_wrong_answer"); }

void FirebaseManager::LogSpendVirtualCurrency() { logEvent(engine::Analytics::EventSpendVirtualCurrency); }

// The four helpers for a used correct answer or bomb first report the spending, then what was used
// and in which mode. A caller must not add LogSpendVirtualCurrency itself, or one purchase counts
// as two.
void FirebaseManager::LogCorrectUsedSoloGame() {
    LogSpendVirtualCurrency();
    logEvent("correct_answer_used_solo_game");
}

void FirebaseManager::LogBombUsedSoloGame() {
    LogSpendVirtualCurrency();
    logEvent("bomb_used_solo_game");
}

void FirebaseManager::LogCorrectUsedMultiplayerGame() {
    LogSpendVirtualCurrency();
    logEvent("correct_answer_used_multiplayer_game");
}

void FirebaseManager::LogBombUsedMultiplayerGame() {
    LogSpendVirtualCurrency();
    logEvent("bomb_used_multiplayer_game");
}

void FirebaseManager::LogPokeOpponent() { logEvent("poke_opponent"); }

// Sends gems_spend alone. Unlike the helpers above, it leaves the engine's virtual currency event
// untouched.
void FirebaseManager::LogSpendGems() { logEvent("gems_spend"); }

void FirebaseManager::LogRewardLostYourTurn() { logEvent("reward_lost_your_turn"); }

void FirebaseManager::LogRewardSoloGameSecondChance() { logEvent("reward_solo_game_second_chance"); }

void FirebaseManager::LogRewardOutOfLives() { logEvent("reward_out_of_lives"); }

void FirebaseManager::LogRewardOthersPage() { logEvent("reward_others_page"); }

void FirebaseManager::LogDailyRewardCoins() { logEvent("reward_daily_coins"); }

// Does not include reward_daily_coins, so the plain and the doubled reward are counted apart
// unless the caller reports both.
void FirebaseManager::LogDailyRewardCoinsDouble() { logEvent("reward_daily_coins_double"); }

void FirebaseManager::LogFreeCoins() { logEvent("free_coins"); }

void FirebaseManager::LogOpenOutofLivesPopup() { logEvent("lives_not_enough_open_popup"); }

void FirebaseManager::LogOpenNotEnoughtCoinsPopup() { logEvent("coins_not_enough_open_popup"); }

void FirebaseManager::LogOpenNotEnoughtGemsPopup() { logEvent("gems_not_enough_popup_open"); }

void FirebaseManager::LogImpressionPossibility() { logEvent("impression_possibility"); }

void FirebaseManager::LogImpressionNotAvailable() { logEvent("impression_not_available"); }

void FirebaseManager::LogIronSourceImpression() { logEvent("ironsource_impressions"); }

void FirebaseManager::LogIronSourceImpressionError(int code) {
    // The code becomes part of the event name, so each code is counted as an event of its own and
    // no single name covers them all. A sign is kept: -1 ends in "code-1". The joined string is a
    // temporary that lives until logEvent returns, which keeps the string_view valid during the
    // call.
    logEvent("ironsource_impressions_error_code" + std::to_string(code));
}

// Separate from PostAdClick, which tells the game server about a click; neither triggers the
// other.
void FirebaseManager::LogIronSourceAdClick() { logEvent("ironsource_ad_click"); }

void FirebaseManager::LogAddIssue() { logEvent("ads_erros"); }

void FirebaseManager::LogSearchFriends() { logEvent(engine::Analytics::EventSearch); }

void FirebaseManager::LogAddFriends() { logEvent("player_add_friends"); }

void FirebaseManager::LogUnfollowFriends() { logEvent("player_unfollow_friends"); }

void FirebaseManager::LogChatSettingsPopupOpen() { logEvent("chat_popup_settings_open"); }

// Uses another name than LogAddFriends, so a friend added from the chat does not show up under
// player_add_friends.
void FirebaseManager::LogChatAddFriends() { logEvent("chat_add_friends"); }

void FirebaseManager::LogChatRemoveFriends() { logEvent("chat_remove_friends"); }

void FirebaseManager::LogChatBlockedUser() { logEvent("chat_blocked_user"); }

void FirebaseManager::LogUnBlockedUser() { logEvent("chat_unblocked_user"); }

void FirebaseManager::LogSendMessage() { logEvent("chat_new_message"); }

void FirebaseManager::ShareAppChallenge() { logEvent("share_app_challenge"); }

void FirebaseManager::ShareAppProfil() { logEvent("share_app_profil"); }

void FirebaseManager::ShareAppSettings() { logEvent("share_app_settings"); }

void FirebaseManager::LogPostScoreMultiplayerGameEvent() { logEvent("post_score_multiplayer_game_event"); }

void FirebaseManager::LogPostScoreSoloGameEvent() { logEvent("post_score_solo_game_event"); }

void FirebaseManager::LogPostBadgeUnlockedEvent() { logEvent("post_badge_unlocked_event"); }

// Only records the event; showing the profile is left to the caller.
void FirebaseManager::OpenProfil() { logEvent("open_profil"); }

void FirebaseManager::LogEditProfilPopupOpen() { logEvent("edit_profil_popup_open"); }

// Stands for a saved edit, while edit_profil_popup_open stands for opening the popup. Keeping the
// two calls apart lets opened and saved edits be compared.
void FirebaseManager::LogEditProfil() { logEvent("edit_profil_saved"); }

void FirebaseManager::LogCollectBadgePageOpen() { logEvent("badge_collect_page_open"); }

void FirebaseManager::LogCollectBadgePopupOpen() { logEvent("badge_popup_collect_open"); }

void FirebaseManager::LogCollectBadge() { logEvent("badge_collect"); }

void FirebaseManager::LogRankPopupOpen() { logEvent("rank_popup_open"); }

void FirebaseManager::LogRankPopupClose() { logEvent("rank_popup_close"); }

void FirebaseManager::LogPageMarketOpen() { logEvent("page_market_open"); }

void FirebaseManager::LogPageLeagueOpen() { logEvent("page_league_open"); }

void FirebaseManager::LogPageSettingsOpen() { logEvent("page_settings_open"); }

void FirebaseManager::LogCountySelection() { logEvent("select_country"); }

// Only records the event; the language itself is not touched here.
void FirebaseManager::ChangeLanguage() { logEvent("change_language"); }

void FirebaseManager::LogRateUsButton() { logEvent("rate_us"); }

void FirebaseManager::LogRateUsClose() { logEvent("rate_us_close"); }

}  // namespace orvanel

#pragma once

#include <string_view>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/SingletonComponent.h"

namespace orvanel {

// The client's link to the analytics, crash-report and push-messaging service. The event
// methods below are the only way the game reports what players do; each sends its events, in
// order, without parameters, and nothing at all in TEST_MODE. They need no instance (the
// service is engine::Analytics::instance()), so any screen may call them at any time.
class FirebaseManager : public engine::SingletonComponent<FirebaseManager> {
public:
    // One event without parameters; nothing in TEST_MODE or without an analytics service.
    static void logEvent(std::string_view eventID);

    static void LogLogin();
    static void LogLoginAvatar();
    static void LogLoginFacebook();
    static void LogLogOut();
    static void LogCountryError();
    static void LogAppOpen();
    static void LogCreateSoloGame();
    static void LogCreateChristmasGame();
    static void LogCreateGameRandom();
    static void LogCreateGameFriends();
    static void LogCreateGameWithProfil();
    static void LogCreateGameEndGame();
    static void LogMultiplayerFinishedGame();
    static void LogSoloGamePerfect();
    static void LogPlayerFoundAnswer();
    static void LogWrongAnswer();
    static void LogSpendVirtualCurrency();
    static void LogCorrectUsedSoloGame();
    static void LogBombUsedSoloGame();
    static void LogCorrectUsedMultiplayerGame();
    static void LogBombUsedMultiplayerGame();
    static void LogPokeOpponent();
    static void LogSpendGems();
    static void LogRewardLostYourTurn();
    static void LogRewardSoloGameSecondChance();
    static void LogRewardOutOfLives();
    static void LogRewardOthersPage();
    static void LogDailyRewardCoins();
    static void LogDailyRewardCoinsDouble();
    static void LogFreeCoins();
    static void LogOpenOutofLivesPopup();
    static void LogOpenNotEnoughtCoinsPopup();
    static void LogOpenNotEnoughtGemsPopup();
    static void LogImpressionPossibility();
    static void LogImpressionNotAvailable();
    static void LogIronSourceImpression();
    // "ironsource_impressions_error_code" followed directly by the code: ...code509.
    static void LogIronSourceImpressionError(int code);
    static void LogIronSourceAdClick();
    static void LogAddIssue();
    static void LogSearchFriends();
    static void LogAddFriends();
    static void LogUnfollowFriends();
    static void LogChatSettingsPopupOpen();
    static void LogChatAddFriends();
    static void LogChatRemoveFriends();
    static void LogChatBlockedUser();
    static void LogUnBlockedUser();
    static void LogSendMessage();
    static void ShareAppChallenge();
    static void ShareAppProfil();
    static void ShareAppSettings();
    static void LogPostScoreMultiplayerGameEvent();
    static void LogPostScoreSoloGameEvent();
    static void LogPostBadgeUnlockedEvent();
    static void OpenProfil();
    static void LogEditProfilPopupOpen();
    static void LogEditProfil();
    static void LogCollectBadgePageOpen();
    static void LogCollectBadgePopupOpen();
    static void LogCollectBadge();
    static void LogRankPopupOpen();
    static void LogRankPopupClose();
    static void LogPageMarketOpen();
    static void LogPageLeagueOpen();
    static void LogPageSettingsOpen();
    static void LogCountySelection();
    static void ChangeLanguage();
    static void LogRateUsButton();
    static void LogRateUsClose();
};

ENGINE_COMPONENT(FirebaseManager);

}  // namespace orvanel

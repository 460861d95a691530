#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/SingletonComponent.h"
#include "engine/services/DependencyStatus.h"

namespace engine {
class ServiceTask;
class WebRequest;
struct PushMessage;
}  // namespace engine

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

    // ---- push messages and the server event posts ----

    bool isFirebaseInitialized = false;
    std::string topic = "TestTopic";
    // Raised by a push message with data; the first screen that polls it takes it.
    bool canRefresh = false;
    engine::DependencyStatus dependencyStatus = engine::DependencyStatus::UnavailableOther;

    // The start-up check; a positive answer runs InitializeFirebase, any other quits the app.
    void start() override;
    void InitializeFirebase();
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const engine::PushMessage& message);
    // True once per raised signal.
    bool canRefreshGame();

    void PostAppOpen();
    void PostAdImpression();
    void PostAdClick();

    // Writes the task's outcome under `operation`; true when it completed.
    static bool LogTaskCompletion(const engine::ServiceTask& task, std::string_view operation);

protected:
    void onSingletonDestroy() override;

private:
    void onDependencyStatus(engine::DependencyStatus status);
    void postEvent(const char* path);
    engine::Event<const std::string&>::Id tokenHandler_ = 0;
    engine::Event<const engine::PushMessage&>::Id messageHandler_ = 0;
};

}  // namespace orvanel

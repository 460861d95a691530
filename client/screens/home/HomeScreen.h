#pragma once

#include <chrono>
#include <string>

#include "client/foundation/Records.h"
#include "client/ui/BaseScreen.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Vec2.h"

namespace engine {
class Image;
class ScrollRect;
class Slider;
class Text;
struct PointerEvent;
}  // namespace engine

namespace orvanel {

class AvatarScript;
class GameList;
class HomeScreenLeaderBoard;
class ScrollSnapRect;

// The home screen "HomeScene", the hub every game returns to: the signed-in player, the category
// of the day with its countdown and podium, a carousel that turns by itself, the duel list with
// pull to refresh, and the automatic popups of its start. It starts again (the whole sequence)
// when a screen sets PlayerManager::reloadHome or a push message raises FirebaseManager's
// canRefresh.
class HomeScreen : public BaseScreen {
public:
    engine::Text* userName = nullptr;
    engine::Text* userCoins = nullptr;
    engine::Text* userLives = nullptr;
    engine::Text* userGems = nullptr;
    engine::Text* level = nullptr;
    AvatarScript* avatar = nullptr;
    engine::Node* playerInfo = nullptr;
    engine::Node* playerInfo_background = nullptr;
    engine::Node* badge_indicator = nullptr;
    Category category;
    engine::Slider* slider = nullptr;
    engine::ScrollRect* scrollRect = nullptr;
    bool isDragging = false;
    GameList* gameList = nullptr;
    engine::Node* container = nullptr;
    float triggerPercent = 5.f;
    float m_PullDistanceRequiredRefresh = 150.f;
    float m_InitialPosition = 0.f;
    float m_Progress = 0.f;
    bool m_IsPulled = false;
    bool m_IsRefreshing = false;
    bool firstLoadGamesIsDone = false;
    engine::Text* categoryTextPodium = nullptr;
    engine::Text* categoryText = nullptr;
    HomeScreenLeaderBoard* player_1 = nullptr;
    HomeScreenLeaderBoard* player_2 = nullptr;
    HomeScreenLeaderBoard* player_3 = nullptr;
    engine::Node* scroll_snap = nullptr;
    ScrollSnapRect* scrollSnapRect = nullptr;
    engine::Image* CategoryImage = nullptr;
    float accTime = 0.f;
    engine::Text* categoryRemainingTimeText = nullptr;
    engine::Node* normal_menu = nullptr;
    engine::Node* christmas_menu = nullptr;

    static constexpr const char* kSceneName = "HomeScene";
    // The last instant of the Christmas event, local time.
    static constexpr const char* kChristmasEnd = "2022/01/05 00:00:00";

    static void declare(engine::Fields<HomeScreen>& f);

    // ---- buttons ----
    void CreateGame();
    void CreateSoloGame();
    void CreateMultiplayerGame();
    void OpenChallengeScreen();
    void OpenScoreScreen();
    void OpenShopScreen();
    void OpenWheelScreen();
    void ShowAchievementsScene();
    void onDragMethod();
    void onEndDrag();

    void AfterClose() override {}

    // ---- the start sequence's parts ----
    void SetPlayerInfo();
    void UpdateDaily();
    void UpdateDailyText();
    void CheckScrollSnapContent();
    void GetLeagueInfo();
    void GetLeaderBoardOnCarousel();
    void PlayBadgeIndicatorAnimation();
    // Fills the podium from a leaderboard reply: as many places as there are players, up to 3.
    void showPodium(const std::vector<Player>& players);

    // ---- pull to refresh ----
    void OnScroll(engine::Vec2 normalizedPosition);
    void OnPull(float distance);

    // Whether `now` (local time) is not later than kChristmasEnd.
    static bool isChristmasPeriod();
    static bool isChristmasPeriod(std::chrono::system_clock::time_point now);
    // What isChristmasPeriod() takes as now; tests move it.
    static inline std::chrono::system_clock::time_point (*now)() = &std::chrono::system_clock::now;

    void awake() override;
    void start() override;
    void update(float dt) override;

private:
    engine::Routine ScrollSnapAutoMoving();
    void openAutomaticPopups();
    float contentY() const;

    std::string countdown_;
};

}  // namespace orvanel

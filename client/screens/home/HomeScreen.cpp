/*
 * Runs the hub screen: it fills the player, category and podium displays, then keeps them current.
 * awake finds the carousel component, which start needs for the self-turning routine; start shows
 * the data at hand, sends requests whose replies come later, and opens the popups that are due.
 * After that update runs each frame, where a reload request comes first and ends the frame's work,
 * followed by the category texts, the back key and the countdown. Scroll events take a separate
 * path through OnScroll and OnPull, which combine the drag flag and the pull distance to reload
 * the duel list.
 */
#include "client/screens/home/HomeScreen.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "client/analytics/FirebaseManager.h"
#include "client/foundation/Format.h"
#include "client/foundation/NetworkManager.h"
#include "client/foundation/PrefKeys.h"
#include "client/foundation/Reply.h"
#include "client/localization/Localization.h"
#include "client/player/CategoryManager.h"
#include "client/player/DataProvider.h"
#include "client/player/PlayerManager.h"
#include "client/screens/duel/GameList.h"
#include "client/screens/home/BadgeIndicatorAnimation.h"
#include "client/screens/home/GamesChoicePopup.h"
#include "client/screens/home/HomeScreenLeaderBoard.h"
#include "client/screens/profile/AvatarScript.h"
#include "client/ui/OpenScene.h"
#include "client/ui/Popup.h"
#include "client/ui/ScrollSnapRect.h"
#include "client/ui/anim/GameAnimations.h"
#include "engine/core/App.h"
#include "engine/core/Fields.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Device.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebRequest.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Slider.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

namespace {

// Text table keys of the words written before the level and before the countdown.
constexpr int kLevelLabel = 1232;
constexpr int kTimeLeftLabel = 1310;

const std::string& tableText(int key) { return CGLocalization::Localization::Instance()->GetString(key); }

// UpdateDailyText comes through here every frame, so an equal text is not set again; a missing
// label is ignored.
void setIfChanged(engine::Text* label, const std::string& value) {
    if (label && label->getText() != value) label->setText(value);
}

}  // namespace

void HomeScreen::declare(engine::Fields<HomeScreen>& f) {
    f.inherit<BaseScreen>();
    f.component("userName", &HomeScreen::userName);
    f.component("userCoins", &HomeScreen::userCoins);
    f.component("userLives", &HomeScreen::userLives);
    f.component("userGems", &HomeScreen::userGems);
    f.component("level", &HomeScreen::level);
    f.component("avatar", &HomeScreen::avatar);
    f.node("playerInfo", &HomeScreen::playerInfo);
    f.node("playerInfo_background", &HomeScreen::playerInfo_background);
    f.node("badge_indicator", &HomeScreen::badge_indicator);
    f.component("slider", &HomeScreen::slider);
    f.component("scrollRect", &HomeScreen::scrollRect);
    f.component("gameList", &HomeScreen::gameList);
    f.node("container", &HomeScreen::container);
    f.value("triggerPercent", &HomeScreen::triggerPercent);
    f.value("m_PullDistanceRequiredRefresh", &HomeScreen::m_PullDistanceRequiredRefresh);
    f.component("categoryTextPodium", &HomeScreen::categoryTextPodium);
    f.component("categoryText", &HomeScreen::categoryText);
    f.component("player_1", &HomeScreen::player_1);
    f.component("player_2", &HomeScreen::player_2);
    f.component("player_3", &HomeScreen::player_3);
    f.node("scroll_snap", &HomeScreen::scroll_snap);
    f.component("CategoryImage", &HomeScreen::CategoryImage);
    f.component("categoryRemainingTimeText", &HomeScreen::categoryRemainingTimeText);
    f.node("normal_menu", &HomeScreen::normal_menu);
    f.node("christmas_menu", &HomeScreen::christmas_menu);
    f.handler("CreateGame", &HomeScreen::CreateGame);
    f.handler("CreateSoloGame", &HomeScreen::CreateSoloGame);
    f.handler("CreateMultiplayerGame", &HomeScreen::CreateMultiplayerGame);
    f.handler("OpenChallengeScreen", &HomeScreen::OpenChallengeScreen);
    f.handler("OpenScoreScreen", &HomeScreen::OpenScoreScreen);
    f.handler("OpenShopScreen", &HomeScreen::OpenShopScreen);
    f.handler("OpenWheelScreen", &HomeScreen::OpenWheelScreen);
    f.handler("ShowAchievementsScene", &HomeScreen::ShowAchievementsScene);
    f.handler("onDragMethod", &HomeScreen::onDragMethod);
    f.handler("onEndDrag", &HomeScreen::onEndDrag);
}

void HomeScreen::awake() {
    BaseScreen::awake();
    if (scroll_snap) scrollSnapRect = scroll_snap->getComponent<ScrollSnapRect>();
}

bool HomeScreen::isChristmasPeriod() { return isChristmasPeriod(now()); }

// Only the end is tested: every moment up to and including it counts, however early. An end date
// that does not yield all six numbers gives false.
bool HomeScreen::isChristmasPeriod(std::chrono::system_clock::time_point at) {
    std::tm end{};
    if (std::sscanf(kChristmasEnd, "%d/%d/%d %d:%d:%d", &end.tm_year, &end.tm_mon, &end.tm_mday, &end.tm_hour,
                    &end.tm_min, &end.tm_sec) != 6)
        return false;
    // std::tm counts years from 1900 and months from 0, so 2022/01 becomes year 122, month 0.
    end.tm_year -= 1900;
    end.tm_mon -= 1;
    end.tm_isdst = -1;  // whatever the local zone says for that date
    const std::time_t last = std::mktime(&end);
    return at <= std::chrono::system_clock::from_time_t(last);
}

// Returns 0 without a scroll rect or its content, which keeps the pull distance at 0 too.
float HomeScreen::contentY() const {
    return scrollRect && scrollRect->content ? scrollRect->content->rect().anchoredPosition().y : 0.f;
}

void HomeScreen::start() {
    // The resting height of the content, taken before the scroll listener is added, because every
    // pull distance is measured from it.
    m_InitialPosition = contentY();
    if (const Player* player = PlayerManager::signedIn()) {
        setIfChanged(userName, player->name.str());
        // The percentage becomes a fraction: 45 sets the slider to 0.45.
        if (slider) slider->setNormalizedValue(static_cast<float>(player->next_level_percent) / 100.f);
        setIfChanged(level, tableText(kLevelLabel) + " " + Format::Integer(static_cast<long long>(player->level)));
        if (avatar) avatar->LoadImage(*player);
    }
    if (playerInfo) {
        if (auto* anim = playerInfo->getComponent<PlayerInfoAnimation>()) {
            // Raised for this one call and lowered right after it; the badge indicator's flag, in
            // contrast, stays up.
            anim->startAnim = true;
            anim->OnEnableAnimation();
            anim->startAnim = false;
        }
    }
    if (playerInfo_background) {
        if (auto* anim = playerInfo_background->getComponent<TextDisplayAnimations>()) {
            anim->startAnim = true;
            anim->DisplayTextAnimation();
            anim->startAnim = false;
        }
    }
    SetPlayerInfo();
    UpdateDaily();
    CheckScrollSnapContent();
    GetLeagueInfo();
    if (scrollRect) scrollRect->onValueChanged.add(guarded(this, [this](engine::Vec2 p) { OnScroll(p); }));
    startRoutine(ScrollSnapAutoMoving());
    const Player* player = PlayerManager::signedIn();
    if (player && player->coins == 0) OpenPopup<Popup>("popup/NoCoinsPopup");
    GetLeaderBoardOnCarousel();
    if (PlayerManager* players = PlayerManager::Instance) {
        players->GetAwardsLeaderBoard();
        players->GetLeagueRanking();
        players->GetBlockedPlayers();
        players->LoadAllBadges();
        players->getAvatars();
    }
    openAutomaticPopups();
    PlayBadgeIndicatorAnimation();
    firstLoadGamesIsDone = true;
}

// The checks are independent, so one start can open several popups, in this order. Without a
// signed-in player none opens.
void HomeScreen::openAutomaticPopups() {
    Player* player = PlayerManager::signedIn();
    if (!player) return;
    const int homeCount = engine::Settings::getInt(PrefKeys::home_count, 0);
    const int maxHomeCount = engine::Settings::getInt(PrefKeys::max_home_count, PrefDefaults::max_home_count);
    // An exact match: with a limit of 5, a count of 5 asks and a count of 6 no longer does, nor
    // does any count once rate_us is non-zero.
    if (engine::Settings::getInt(PrefKeys::rate_us, 0) == 0 && homeCount == maxHomeCount)
        OpenPopup<Popup>("popup/RateUsPopup");
    // "global" counts as no country chosen.
    if (player->country_id.empty() || player->country_id == "global") OpenPopup<Popup>("popup/CountryListPopup");
    if (player->availble_reward) {
        player->availble_reward = false;  // once per record received
        OpenPopup<Popup>("popup/DailyRewardPopup");
    }
    // A previous rank of 1 to 99 qualifies; 0 and anything from 100 up do not.
    if (player->previous_league_rank != 0 && player->previous_league_rank < 100) OpenPopup<Popup>("popup/RankingPopup");
    if (!player->badges.empty()) {
        const Badge* badge = PlayerManager::Instance->getFirstBageNotSeen();
        if (badge && engine::Resources::exists("badges/" + badge->badge_id.str(), engine::ResourceKind::Sprite))
            OpenPopup<Popup>("popup/BadgePopup");
    }
}

void HomeScreen::SetPlayerInfo() {
    const Player* player = PlayerManager::signedIn();
    if (!player) return;
    setIfChanged(userCoins, Format::Integer(static_cast<long long>(player->coins)));
    setIfChanged(userLives, Format::Integer(static_cast<long long>(player->lives)));
    setIfChanged(userGems, Format::Integer(static_cast<long long>(player->gems)));
}

void HomeScreen::UpdateDaily() {
    const Category* daily = DataProvider::daily();
    if (!daily) return;
    category = *daily;
    const std::string sprite = "categories/" + category.id.str();
    if (CategoryImage && !category.id.empty() && engine::Resources::exists(sprite, engine::ResourceKind::Sprite))
        CategoryImage->setSprite(engine::SpriteRef{sprite});
    setIfChanged(categoryTextPodium, category.name.str());
    setIfChanged(categoryText, category.name.str());
}

// The per-frame counterpart of UpdateDaily: it follows a change of the daily category's id or name
// in the texts but leaves the picture alone. The comparison avoids copying the record on every
// frame.
void HomeScreen::UpdateDailyText() {
    const Category* daily = DataProvider::daily();
    if (!daily) return;
    if (!(daily->id == category.id) || !(daily->name == category.name)) category = *daily;
    setIfChanged(categoryTextPodium, category.name.str());
    setIfChanged(categoryText, category.name.str());
}

void HomeScreen::CheckScrollSnapContent() {
    if (normal_menu) normal_menu->setActive(true);
    if (christmas_menu) christmas_menu->setActive(false);
}

// The callback is empty: this screen takes nothing from the reply itself.
void HomeScreen::GetLeagueInfo() {
    if (const Player* player = PlayerManager::signedIn())
        PlayerManager::Instance->GetWeeklyLeagueInfo(player->league_id, [](const LeagueInfo&) {});
}

void HomeScreen::GetLeaderBoardOnCarousel() {
    // Without a daily category, the path is built from the id the screen already holds.
    if (const Category* daily = DataProvider::daily()) category = *daily;
    const std::string path = "/players/leaderboard/category/" + NetworkManager::escapePathSegment(category.id.str());
    startRoutine(NetworkManager::GetRequest(path, Reply::to<std::vector<Player>>(
                                                      path,
                                                      [this](std::vector<Player> players) {
                                                          // Tested when the reply arrives, not when the
                                                          // request is sent; while the event lasts the podium
                                                          // is left as it is.
                                                          if (!isChristmasPeriod()) showPodium(players);
                                                      },
                                                      {}, Reply::FailureLine::Bare)));
}

void HomeScreen::showPodium(const std::vector<Player>& players) {
    HomeScreenLeaderBoard* places[] = {player_1, player_2, player_3};
    // With two players the third place keeps what it showed before.
    for (std::size_t i = 0; i < 3 && i < players.size(); ++i)
        if (places[i]) places[i]->SetPlayerINfo(players[i]);
}

void HomeScreen::PlayBadgeIndicatorAnimation() {
    auto* anim = badge_indicator ? badge_indicator->getComponent<BadgeIndicatorAnimation>() : nullptr;
    if (!anim) return;
    // A missing setting reads as 0 and starts the pulse; any other value lowers the flag, without
    // which OnEnableAnimation does nothing.
    if (engine::Settings::getInt(PrefKeys::badge_indicator_animation, 0) == 0) {
        anim->startAnim = true;
        anim->OnEnableAnimation();
    } else {
        anim->startAnim = false;
    }
}

// Needs the component found in awake, and ends at once if the event is on when the screen starts.
// The two page checks alternate: with a wait of 5 s, page 1 is tested at about 5, 15 and 25 s and
// page 0 at 10, 20 and 30 s.
engine::Routine HomeScreen::ScrollSnapAutoMoving() {
    if (isChristmasPeriod() || !scrollSnapRect) co_return;
    co_await engine::waitSeconds(scrollSnapRect->slideWaitTime);
    for (;;) {
        // Each step moves only from the page it expects: a page turned by hand stays.
        if (scrollSnapRect->cellIndex == 1) scrollSnapRect->SnapToNext();
        co_await engine::waitSeconds(scrollSnapRect->slideWaitTime);
        if (scrollSnapRect->cellIndex == 0) scrollSnapRect->SnapToPrev();
        co_await engine::waitSeconds(scrollSnapRect->slideWaitTime);
    }
}

void HomeScreen::OnScroll(engine::Vec2 normalizedPosition) {
    // Positive once the content sits below its resting height: from 0 down to -160 gives 160.
    // Scrolling the other way is negative and ends here, while exactly 0 still goes on to OnPull,
    // which needs a distance under 1 to end the refreshing state.
    const float d = m_InitialPosition - contentY();
    if (d < 0.f) return;
    engine::Log::info("Scroll changed pos to: ({:.2f}, {:.2f})", normalizedPosition.x, normalizedPosition.y);
    OnPull(d);
}

// A reload takes two scroll events past the threshold: one while dragging, which marks the pull,
// and one after the release, which reloads the duel list. With 150 required, 75 gives 0.5 and is
// dropped; 180 while dragging gives 1.2 and sets m_IsPulled; 165 after the release gives 1.1 and
// calls getGames.
void HomeScreen::OnPull(float distance) {
    if (m_IsRefreshing && std::fabs(distance) < 1.f) m_IsRefreshing = false;
    // Once marked, further dragging changes nothing until the release.
    if (m_IsPulled && isDragging) return;
    m_Progress = distance / m_PullDistanceRequiredRefresh;
    if (m_Progress < 1.f) return;
    if (isDragging) {
        m_IsPulled = true;
    } else if (m_IsPulled) {
        // m_IsPulled stays set: later spring-back frames past the threshold reload again.
        m_IsRefreshing = true;
        if (gameList) gameList->getGames();
    }
    m_Progress = 0.f;
}

void HomeScreen::CreateGame() { OpenPopup<GamesChoicePopup>("popup/GamesChoicePopup"); }
void HomeScreen::CreateSoloGame() { openScene("StartSoloScene"); }
void HomeScreen::CreateMultiplayerGame() { openScene("ChallengeScene"); }
void HomeScreen::OpenChallengeScreen() { openScene("ChallengeScene"); }
void HomeScreen::OpenScoreScreen() { openScene("ScoresScene"); }
void HomeScreen::OpenShopScreen() { openScene("ShopScene"); }
void HomeScreen::OpenWheelScreen() { openScene("WheelScene"); }

void HomeScreen::ShowAchievementsScene() {
    // On top of the home screen, which stays loaded underneath.
    constexpr const char* achievements = "AchievementsScene";
    // An unregistered scene is only logged, and the home screen stays as it is.
    if (!engine::SceneManager::isRegistered(achievements)) {
        engine::Log::info("{} is not built yet", achievements);
        return;
    }
    engine::SceneManager::load(achievements, engine::LoadMode::Additive);
}

void HomeScreen::onDragMethod() { isDragging = true; }
void HomeScreen::onEndDrag() { isDragging = false; }

void HomeScreen::update(float dt) {
    if (engine::AdNetwork* ads = engine::AdNetwork::instance()) ads->removeBanner();
    // A reload asked for by another screen, or by a push message (taken only when it is the one
    // that triggers, as the other flag already reloads).
    const bool pushed =
        !PlayerManager::reloadHome && FirebaseManager::Instance && FirebaseManager::Instance->canRefresh;
    if (PlayerManager::reloadHome || pushed) {
        if (pushed) FirebaseManager::Instance->canRefresh = false;
        // Lowered before the scene opens: the flag is static, so the new home screen's first
        // update would otherwise see it and reload again.
        PlayerManager::reloadHome = false;
        engine::Log::info("HomeScene: reloading");
        openScene(kSceneName);
        // The rest of the frame is skipped, as this screen is about to be replaced.
        return;
    }
    UpdateDailyText();
    // The back key quits only on Android; elsewhere the press is passed over and the countdown
    // goes on.
    if (engine::Input::backPressed() && engine::Device::platform() == engine::PlatformKind::Android) {
        if (engine::App* app = engine::App::current()) app->requestQuit(0);
        return;
    }
    accTime += dt;
    // Rewritten about once a second: frames of 0.4 s reach 1.2 on the third one. The excess is
    // dropped rather than carried over, and the first text appears about a second after the start.
    if (accTime >= 1.f) {
        if (CategoryManager::Instance) {
            countdown_ = tableText(kTimeLeftLabel);
            countdown_ += ' ';
            countdown_ += CategoryManager::Instance->UpdateCountdown();
            setIfChanged(categoryRemainingTimeText, countdown_);
        }
        accTime = 0.f;
    }
}

// --- HomeScreenLeaderBoard ---

void HomeScreenLeaderBoard::declare(engine::Fields<HomeScreenLeaderBoard>& f) {
    f.component("avatar", &HomeScreenLeaderBoard::avatar);
    f.component("userName", &HomeScreenLeaderBoard::userName);
}

// Called from showPodium with each reply; a missing widget is skipped without holding back the
// other.
void HomeScreenLeaderBoard::SetPlayerINfo(const Player& player) {
    if (avatar) avatar->LoadImage(player);
    if (userName) userName->setText(PlayerManager::createConcatPlayerName(player));
}

}  // namespace orvanel

#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "client/ui/Popup.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
class Text;
}

namespace orvanel {

// "popup/OutOfLivesPopup", opened by GameManager instead of a game start when the player has no
// life: counts down to the next free life, offers one life for a reward video (at most once every
// 30 minutes) and, once the life is credited, starts the very game that was refused (GameManager's
// outOfLives context: a solo game always in the category of the day).
class OutOfLivesController : public Popup {
public:
    using Clock = std::function<std::chrono::sys_seconds()>;

    engine::Text* TimerText = nullptr;
    engine::Node* pubSection = nullptr;  // the video offer
    float accTime = 0.f;
    // When the video offer comes back; the earliest date until one was stored.
    std::chrono::sys_seconds rewardActivationDate{};

    static constexpr std::chrono::minutes kOfferPause{30};
    // The current time (tests set their own; empty: the system clock).
    static inline Clock Now;

    static void declare(engine::Fields<OutOfLivesController>& f);

    void start() override;
    void update(float dt) override;

    void OnCloseButtonPressed() { Close(); }
    void showReward();
    void addLives();
    void CheckLoadReward();
    void CheckRewardActivationTime();
    void UpdateCountdown();

    // "HH:MM:SS" of the time left, whole days dropped (25 h 3 min reads 01:03:00).
    static std::string FormatRemaining(std::chrono::seconds left);
    static std::chrono::sys_seconds now();
};

// "popup/NoCoinsPopup": the home screen's notice when the coins run out.
class NoCoinsPopupController : public Popup {
public:
    static void declare(engine::Fields<NoCoinsPopupController>& f);
    void start() override;
    void OnCloseButtonPressed() { Close(); }
};

// "popup/NoGemsPopup": the lost-turn screen's notice when the gems do not pay a retry.
class NoGemsPopupController : public Popup {
public:
    static void declare(engine::Fields<NoGemsPopupController>& f);
    void start() override;
    void OnCloseButtonPressed() { Close(); }
};

}  // namespace orvanel

#pragma once

#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/core/Vec2.h"

namespace engine {
class AudioSource;
class CanvasGroup;
class Dropdown;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace orvanel {

// A loading overlay: a random loading message, a spoken line, and a bar that fills by 0.06 each
// second; EventFinishLoading fires once it is full (about 17 s after Show()).
class LoadingUIControl : public engine::Component {
public:
    engine::Image* m_imageFillbar = nullptr;
    engine::Text* m_textMessage = nullptr;
    engine::AudioSource* m_audio = nullptr;
    int m_mission1AudioKey = 0;
    std::vector<int> m_messagesKeys;
    engine::Event<> EventFinishLoading;
    engine::CanvasGroup* m_canvasgroup = nullptr;

    static constexpr float kFillStep = 0.06f;
    static constexpr float kAudioVolumeScale = 1.3f;

    static void declare(engine::Fields<LoadingUIControl>& f);
    void awake() override;

    void Show();
    void Hide();

private:
    engine::Routine fill();
    engine::RoutineHandle fillRoutine_;
    std::mt19937 rng_{std::random_device{}()};
};

// The language menu of the start screen: a dropdown of the string tables' languages, and a
// background picture that drifts slowly towards random offsets.
class MenuUIControl : public engine::Component {
public:
    engine::Image* m_backgroundImageFx = nullptr;
    engine::Dropdown* m_optionLangDropDown = nullptr;
    LoadingUIControl* m_loadingUIControl = nullptr;
    engine::CanvasGroup* m_buttonsCanvas = nullptr;
    engine::CanvasGroup* m_noteVersionCanvas = nullptr;
    engine::CanvasGroup* m_optionsCanvas = nullptr;
    engine::RectTransform* m_backgroundImageFxRectTransform = nullptr;
    engine::Vec2 m_offsetBackgroundFxPosition{0.f, 0.f};

    static constexpr float kDriftSpeed = 10.f;  // units per second
    static constexpr float kTargetReached = 0.2f;

    static void declare(engine::Fields<MenuUIControl>& f);
    void awake() override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;

    void ShowLoading(bool v);
    void ChangeLang(int index);

    // The rectangle's lower-left corner relative to its anchors (moving it keeps the upper-right).
    static engine::Vec2 offsetMin(const engine::RectTransform& r);
    static void setOffsetMin(engine::RectTransform& r, engine::Vec2 value);

private:
    void pickTarget();
    std::mt19937 rng_{std::random_device{}()};
    engine::Event<int>::Id langListener_ = 0;
    engine::Event<>::Id finishListener_ = 0;
};

}  // namespace orvanel

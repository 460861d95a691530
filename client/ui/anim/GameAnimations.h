#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Easing.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Tween.h"

namespace engine {
class CanvasGroup;
class GridLayoutGroup;
class Image;
}  // namespace engine

namespace orvanel {

// What the entrance animations of the game screens share: one tween of one property, eased by
// inType (outType is kept for the layouts but not played), then onCompleteCallback.
class GameAnimation : public engine::Component {
public:
    engine::Ease inType = engine::Ease::OutQuad;
    engine::Ease outType = engine::Ease::InQuad;
    float duration = 0.3f;
    float delay = 0.f;
    engine::Event<> onCompleteCallback;

    template <typename T>
    static void declareCommon(engine::Fields<T>& f) {
        f.value("inType", &T::inType);
        f.value("outType", &T::outType);
        f.value("duration", &T::duration);
        f.value("delay", &T::delay);
        f.event("onCompleteCallback", &T::onCompleteCallback);
    }

    virtual void OnComplete() { onCompleteCallback.invoke(); }
    bool isPlaying() const { return tween_.isAlive(); }

    void onDestroy() override { tween_.kill(); }

protected:
    // Replaces a tween still running from an earlier showing.
    engine::TweenHandle& play(engine::TweenHandle tween);
    engine::TweenHandle tween_;
};

// An answer button sliding in from one side of the two-column grid, after 0.5 s. `box` is the
// content of the grid's cell (not the cell, whose place the grid sets), and ends with no offset
// from its anchors.
class AnswersAnimation : public GameAnimation {
public:
    bool startAnimLeft = false;
    bool startAnimRight = false;
    engine::GridLayoutGroup* Grid = nullptr;
    engine::Node* box = nullptr;

    static constexpr float kDelay = 0.5f;

    static void declare(engine::Fields<AnswersAnimation>& f);

    // Each does nothing while its flag is false; the question view sets it around the call.
    void OnEnableAnimationLeft();
    void OnEnableAnimationRight();
    // Then the grid gets the spacing that removing two answers uses too.
    void OnComplete() override;

private:
    void slideIn(float side);
};

// The question card popping up each time it is shown.
class QuestionAnimation : public GameAnimation {
public:
    engine::Node* box = nullptr;

    static void declare(engine::Fields<QuestionAnimation>& f);
    void onEnable() override;
};

// A player's panel filling from 10 % to full.
class PlayerInfoAnimation : public GameAnimation {
public:
    engine::Image* playerInfo_Background = nullptr;
    bool startAnim = false;

    static constexpr float kFrom = 0.1f;

    static void declare(engine::Fields<PlayerInfoAnimation>& f);
    void OnEnableAnimation();
};

// A panel background fading in.
class TextDisplayAnimations : public GameAnimation {
public:
    engine::CanvasGroup* infoBackground = nullptr;
    bool startAnim = false;

    static void declare(engine::Fields<TextDisplayAnimations>& f);
    void DisplayTextAnimation();
};

// A player's picture background fading out each time it is shown.
class AvatarFadeAnimation : public GameAnimation {
public:
    engine::CanvasGroup* background = nullptr;
    bool startAnim = false;  // kept for the layouts; not read

    template <typename T>
    static void declareFade(engine::Fields<T>& f) {
        declareCommon(f);
        f.template component<engine::CanvasGroup>("background", &T::background);
        f.value("startAnim", &T::startAnim);
    }
    void onEnable() override;
};

class AvatarLeftAnimation : public AvatarFadeAnimation {
public:
    static void declare(engine::Fields<AvatarLeftAnimation>& f) { declareFade(f); }
};

class AvatarRightAnimation : public AvatarFadeAnimation {
public:
    static void declare(engine::Fields<AvatarRightAnimation>& f) { declareFade(f); }
};

// The "versus" symbol pulsing to `scale` and back, without end, while it is shown.
class VersusSymbolAnimation : public GameAnimation {
public:
    float scale = 1.2f;

    static void declare(engine::Fields<VersusSymbolAnimation>& f);
    void onEnable() override;
};

}  // namespace orvanel

#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/input/PointerHandler.h"

namespace engine {
class Image;
class CanvasGroup;
}  // namespace engine

namespace orvanel {

// Scrolls an image's texture upwards, endlessly.
class ScrollingBackground : public engine::Component {
public:
    float bgSpeed = 0.02f;
    engine::Image* bgRender = nullptr;

    static void declare(engine::Fields<ScrollingBackground>& f);
    void update(float dt) override;
};

// A blurred image whose blur grows under the pointer: its material's "_Size" moves towards 2 on
// hover and back to m_defaultBlur on exit, by at most 5 per second.
class BlurInteractive : public engine::Component, public engine::PointerHandler {
public:
    engine::Image* m_image = nullptr;
    float m_defaultBlur = 0.8f;
    engine::Color m_defaultColor{0.5f, 0.5f, 0.5f, 1.f};
    float m_blurValue = 0.f;
    float m_blurTarget = 0.f;

    static constexpr float kHoverBlur = 2.f;
    static constexpr float kBlurSpeed = 5.f;

    static void declare(engine::Fields<BlurInteractive>& f);
    void awake() override;
    void update(float dt) override;
    bool onPointerEnter(engine::PointerEvent&) override;
    bool onPointerExit(engine::PointerEvent&) override;
};

// Keeps an alpha group from catching input while it is invisible.
class CanvasGroupFix : public engine::Component {
public:
    engine::CanvasGroup* m_canvasGroup = nullptr;

    void awake() override;
    void update(float dt) override;
};

}  // namespace orvanel

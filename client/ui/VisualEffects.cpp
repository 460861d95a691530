/*
 * Drives three per-frame UI effects: a scrolling texture, a blur that follows the pointer, and a
 * canvas group that takes input only while it can be seen. The blur's pointer handlers only choose
 * a target; update() moves the current value there and writes it to the material. The blur and the
 * group look up their widget in awake(), and without one their updates write nothing.
 */
#include "client/ui/VisualEffects.h"

#include <cmath>

#include "engine/core/Fields.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Image.h"

namespace orvanel {

void ScrollingBackground::declare(engine::Fields<ScrollingBackground>& f) {
    f.value("bgSpeed", &ScrollingBackground::bgSpeed);
    f.component("bgRender", &ScrollingBackground::bgRender);
}

void ScrollingBackground::update(float dt) {
    if (bgRender && bgSpeed != 0.f) bgRender->editMaterial().mainTextureOffset.y += bgSpeed * dt;
}

void BlurInteractive::declare(engine::Fields<BlurInteractive>& f) {
    f.value("m_defaultBlur", &BlurInteractive::m_defaultBlur);
    f.value("m_defaultColor", &BlurInteractive::m_defaultColor);
}

void BlurInteractive::awake() {
    // Every Image carries its own material, so the values written here stay private to it.
    m_image = getComponent<engine::Image>();
    // Value and target start equal, so update() stays idle until the pointer first enters.
    m_blurValue = m_blurTarget = m_defaultBlur;
    if (!m_image) return;
    m_image->editMaterial().setFloat("_Size", m_blurValue);
    m_image->editMaterial().setColor("_Main Color", m_defaultColor);
}

void BlurInteractive::update(float dt) {
    if (m_blurValue == m_blurTarget) return;  // settled: nothing to write
    const float step = kBlurSpeed * dt;
    const float d = m_blurTarget - m_blurValue;
    // The last step lands exactly on the target, which the equality test above needs to settle.
    // With dt 0.1 the step is 0.5, so a hover goes 0.8, 1.3, 1.8, 2.
    m_blurValue = std::abs(d) <= step ? m_blurTarget : m_blurValue + (d > 0 ? step : -step);
    if (m_image) m_image->editMaterial().setFloat("_Size", m_blurValue);
}

bool BlurInteractive::onPointerEnter(engine::PointerEvent&) {
    m_blurTarget = kHoverBlur;
    return false;  // hover effects leave the event to the controls around them
}

bool BlurInteractive::onPointerExit(engine::PointerEvent&) {
    m_blurTarget = m_defaultBlur;
    return false;
}

void CanvasGroupFix::awake() { m_canvasGroup = getComponent<engine::CanvasGroup>(); }

void CanvasGroupFix::update(float) {
    if (!m_canvasGroup) return;
    const bool visible = m_canvasGroup->alpha() > 0.f;
    m_canvasGroup->interactable = visible;
    m_canvasGroup->blocksRaycasts = visible;
}

}  // namespace orvanel

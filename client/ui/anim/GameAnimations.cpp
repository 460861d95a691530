/*
 * Implements the entrance and idle animations of the game screens, each a single tween run through
 * the shared play(). Some start when their component is enabled, others when a layout handler
 * calls them and their start flag is set. Finishing leads to OnComplete(), which fires the
 * layout's callback.
 */
#include "client/ui/anim/GameAnimations.h"

#include "engine/core/App.h"
#include "engine/core/Node.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Image.h"

namespace orvanel {

engine::TweenHandle& GameAnimation::play(engine::TweenHandle tween) {
    // The old tween is killed before the handle is overwritten, because afterwards nothing here
    // could reach it. Callers get a reference to the stored handle and chain delay, ease and
    // completion onto it.
    tween_.kill();
    tween_ = tween;
    return tween_;
}

// --- AnswersAnimation ---

void AnswersAnimation::declare(engine::Fields<AnswersAnimation>& f) {
    declareCommon(f);
    f.value("startAnimLeft", &AnswersAnimation::startAnimLeft);
    f.value("startAnimRight", &AnswersAnimation::startAnimRight);
    f.component("Grid", &AnswersAnimation::Grid);
    f.node("box", &AnswersAnimation::box);
    f.handler("OnEnableAnimationLeft", &AnswersAnimation::OnEnableAnimationLeft);
    f.handler("OnEnableAnimationRight", &AnswersAnimation::OnEnableAnimationRight);
}

void AnswersAnimation::OnEnableAnimationLeft() {
    if (startAnimLeft) slideIn(-1.f);
}

void AnswersAnimation::OnEnableAnimationRight() {
    if (startAnimRight) slideIn(1.f);
}

// `side` is -1 for left and 1 for right: on a screen 1080 wide the box starts at x -1080 or 1080.
// The wait is kDelay, so the `delay` set in a layout has no effect on this slide.
void AnswersAnimation::slideIn(float side) {
    if (!box || !Grid) return;
    // The box is the cell's content, placed by its anchors: off screen by a whole screen width
    // on its side, then back to no offset, which is the place the grid gives the cell whatever
    // size the cell gets. (The cell itself belongs to the grid, which puts it back at every
    // layout pass.)
    const float screenWidth = engine::App::get().screenSize().x;
    box->rect().setAnchoredPosition({side * screenWidth, 0.f});
    play(engine::Tween::moveAnchored(*box, {0.f, 0.f}, duration))
        .setDelay(kDelay)
        .setEase(inType)
        .setOnComplete([this] { OnComplete(); });
}

void AnswersAnimation::OnComplete() {
    // The layout's callback runs first, so its listeners still see the grid with its old spacing.
    GameAnimation::OnComplete();
    if (Grid) {
        Grid->spacing = {10.f, 10.f};
        // `spacing` is assigned as a plain member, so the layout system is told separately that
        // the grid must be laid out again.
        if (auto* ui = engine::UiSystem::current()) ui->markLayoutDirty(Grid->node());
    }
}

// --- QuestionAnimation ---

void QuestionAnimation::declare(engine::Fields<QuestionAnimation>& f) {
    declareCommon(f);
    f.node("box", &QuestionAnimation::box);
}

void QuestionAnimation::onEnable() {
    // Scaled to nothing before the tween is made, so the card stays hidden through the delay, also
    // when it is shown again after an earlier run left it at full size.
    rect().setLocalScale({0.f, 0.f});
    play(engine::Tween::scale(node(), {1.f, 1.f}, duration)).setDelay(delay).setEase(inType).setOnComplete([this] {
        OnComplete();
    });
}

// --- PlayerInfoAnimation ---

void PlayerInfoAnimation::declare(engine::Fields<PlayerInfoAnimation>& f) {
    declareCommon(f);
    f.component("playerInfo_Background", &PlayerInfoAnimation::playerInfo_Background);
    f.value("startAnim", &PlayerInfoAnimation::startAnim);
    f.handler("OnEnableAnimation", &PlayerInfoAnimation::OnEnableAnimation);
}

void PlayerInfoAnimation::OnEnableAnimation() {
    if (!startAnim || !playerInfo_Background) return;
    // The setter captures the widget pointer itself and needs nothing else from this component.
    engine::Image* image = playerInfo_Background;
    play(engine::Tween::value(node(), kFrom, 1.f, duration, [image](float v) { image->setFillAmount(v); }))
        .setDelay(delay)
        .setEase(inType)
        .setOnComplete([this] { OnComplete(); });
}

// --- TextDisplayAnimations ---

void TextDisplayAnimations::declare(engine::Fields<TextDisplayAnimations>& f) {
    declareCommon(f);
    f.component("infoBackground", &TextDisplayAnimations::infoBackground);
    f.value("startAnim", &TextDisplayAnimations::startAnim);
    f.handler("DisplayTextAnimation", &TextDisplayAnimations::DisplayTextAnimation);
}

void TextDisplayAnimations::DisplayTextAnimation() {
    if (!startAnim || !infoBackground) return;
    engine::CanvasGroup* group = infoBackground;
    // Cleared at once rather than by the tween, so the background doesn't show during the delay.
    group->setAlpha(0.f);
    play(engine::Tween::value(node(), 0.f, 1.f, duration, [group](float a) { group->setAlpha(a); }))
        .setDelay(delay)
        .setEase(inType)
        .setOnComplete([this] { OnComplete(); });
}

// --- AvatarLeftAnimation, AvatarRightAnimation ---

void AvatarFadeAnimation::onEnable() {
    if (!background) return;
    engine::CanvasGroup* group = background;
    // An earlier showing ends with alpha 0, so it goes back to full before fading again.
    group->setAlpha(1.f);
    play(engine::Tween::value(node(), 1.f, 0.f, duration, [group](float a) { group->setAlpha(a); }))
        .setDelay(delay)
        .setEase(inType)
        .setOnComplete([this] { OnComplete(); });
}

// --- VersusSymbolAnimation ---

void VersusSymbolAnimation::declare(engine::Fields<VersusSymbolAnimation>& f) {
    declareCommon(f);
    f.value("scale", &VersusSymbolAnimation::scale);
}

void VersusSymbolAnimation::onEnable() {
    // Only the target scale is passed, the same for both axes.
    play(engine::Tween::scale(node(), {scale, scale}, duration))
        .setDelay(delay)
        .setEase(inType)
        .setPingPong()
        .setOnComplete([this] { OnComplete(); });
}

}  // namespace orvanel

/*
 * Opens popups over a screen and keeps a dimming panel beneath each one. openPopup starts a
 * routine that loads the layout, and place() then builds the panel and the popup and records them
 * in currentPanels and currentPopups. The two lists run in parallel: the same index means the same
 * popup, so entries must be added and removed in pairs. A PopupHandle shares its State with the
 * routine, which lets the caller cancel during loading or close the popup later.
 */
#include "client/ui/BaseScreen.h"

#include "client/ui/Popup.h"
#include "engine/core/Layout.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "engine/ui/widgets/CanvasGroup.h"
#include "engine/ui/widgets/Image.h"

namespace orvanel {

using engine::Log;

// Shared by the handle and the opening routine. popup stays null until place() succeeds; popupLife
// tells whether that raw pointer may still be used.
struct PopupHandle::State {
    std::string path;
    std::function<void(Popup&)> onOpened;
    bool loading = true;
    bool cancelled = false;
    Popup* popup = nullptr;
    std::weak_ptr<const engine::Lifetime> popupLife;
};

Popup* PopupHandle::get() const {
    if (!state_ || !state_->popup) return nullptr;
    auto life = state_->popupLife.lock();
    // Lifetime is tested before isClosing(), because calling it on a destroyed popup would read
    // freed memory.
    if (!life || !life->alive || state_->popup->isClosing()) return nullptr;
    return state_->popup;
}

bool PopupHandle::isLoading() const { return state_ && state_->loading && !state_->cancelled; }

void PopupHandle::Close() {
    if (!state_) return;
    if (state_->loading) {
        state_->cancelled = true;  // the opening routine stops before placing anything
        return;
    }
    if (Popup* p = get()) p->Close();
}

void BaseScreen::declare(engine::Fields<BaseScreen>& f) { f.node("Canvas", &BaseScreen::Canvas); }

void BaseScreen::awake() {
    if (!Canvas) Canvas = &node();
}

engine::Node& BaseScreen::canvasNode() { return Canvas ? *Canvas : node(); }

void BaseScreen::wrongPopupType(const std::string& path, const char* type) {
    Log::error("{}: the popup's controller is not a {}", path, type);
}

// Returns a handle even if the routine cannot start. In that case loading is cleared, so
// isLoading() gives false and Close() does nothing.
PopupHandle BaseScreen::openPopup(std::string popupName, std::function<void(Popup&)> onOpened) {
    auto state = std::make_shared<PopupHandle::State>();
    state->path = std::move(popupName);
    state->onOpened = std::move(onOpened);
    if (!startRoutine(openRoutine(state))) {
        Log::error("{}: cannot open popup {}: the screen is not active", node().path(), state->path);
        state->loading = false;
    }
    return PopupHandle(state);
}

engine::Routine BaseScreen::openRoutine(std::shared_ptr<PopupHandle::State> state) {
    auto request = engine::LayoutRequest::start(state->path);
    if (!request->isDone()) co_await std::shared_ptr<engine::AsyncOperation>(request);
    // Cleared before the cancel test, so that the handle stops reporting a load however the
    // routine ends from here.
    state->loading = false;
    if (state->cancelled) co_return;
    if (!request->succeeded() || !request->layout()) {
        // Nothing was pushed yet, so the stacks stay paired.
        Log::error("{}: no such popup layout", state->path);
        co_return;
    }
    place(*state, *request->layout());
}

void BaseScreen::place(PopupHandle::State& state, const engine::Layout& layout) {
    std::unique_ptr<engine::Node> tree = layout.build();
    // Checked before anything is added to the canvas, so a layout without a Popup at its root
    // leaves the screen and both lists unchanged.
    Popup* popupComponent = tree ? tree->getComponent<Popup>() : nullptr;
    if (!popupComponent) {
        Log::error("{}: the layout's root has no Popup controller", state.path);
        return;
    }
    engine::Node& canvas = canvasNode();

    engine::Node& panel = canvas.createChild("Panel");
    // Anchors at opposite corners with a zero size delta stretch the panel over the whole canvas.
    panel.rect().setAnchors({0.f, 0.f}, {1.f, 1.f});
    panel.rect().setPivot({0.5f, 0.5f});
    panel.rect().setAnchoredPosition({0.f, 0.f});
    panel.rect().setSizeDelta({0.f, 0.f});
    auto& image = panel.addComponent<engine::Image>();
    image.setColor(engine::Color(0.f, 0.f, 0.f, 0.f));
    // The image starts fully transparent but still takes raycasts, so the screen below is shielded
    // from taps before the fade has become visible.
    image.raycastTarget = true;
    auto& group = panel.addComponent<engine::CanvasGroup>();
    group.blocksRaycasts = true;
    currentPanels.push_back(&panel);
    startRoutine(FadeIn(image, kPanelFadeTime));

    // Added last, so it draws above its panel; its awake runs now.
    engine::Node& instance = canvas.addChild(std::move(tree));
    // The popup's awake has run inside addChild and may have closed it already. The panel's entry
    // is then the last one and has no partner in currentPopups, so it is taken off alone.
    if (popupComponent->isClosing() || instance.isDestroyed()) {
        // Closed itself while being created: it never had an entry.
        currentPanels.pop_back();
        dropPanel(&panel);
        return;
    }
    popupComponent->setParent(this);
    state.popup = popupComponent;
    state.popupLife = popupComponent->lifetime();
    // Pushed before onOpened runs, so that a callback closing the popup finds its entry.
    currentPopups.push_back(&instance);
    if (state.onOpened) state.onOpened(*popupComponent);
}

// Removes the newest entry and its panel. The popup's own node is not touched here.
void BaseScreen::ClosePopup() {
    if (currentPopups.empty()) return;
    removeEntry(currentPopups.size() - 1);
}

// Popups may close out of order, so the entry is searched by node from the newest down. A popup
// without an entry changes nothing.
void BaseScreen::ClosePopup(Popup& closing) {
    for (std::size_t i = currentPopups.size(); i-- > 0;) {
        if (currentPopups[i] == &closing.node()) {
            removeEntry(i);
            return;
        }
    }
}

void BaseScreen::removeEntry(std::size_t index) {
    currentPopups.erase(currentPopups.begin() + static_cast<std::ptrdiff_t>(index));
    // The index is the same in both lists; the bound covers a popup entry that has no panel.
    if (index < currentPanels.size()) {
        engine::Node* panel = currentPanels[index];
        currentPanels.erase(currentPanels.begin() + static_cast<std::ptrdiff_t>(index));
        dropPanel(panel);
    }
}

void BaseScreen::dropPanel(engine::Node* panel) {
    if (!panel || panel->isDestroyed()) return;
    auto* image = panel->getComponent<engine::Image>();
    // The fade needs a routine on this screen. If the screen is inactive or destroyed, or the
    // routine does not start, the panel is destroyed at once instead of being left to block input.
    if (image && isActiveAndEnabled() && !isDestroyed()) {
        if (startRoutine(FadeOut(*image, kPanelFadeTime, [panel] { panel->destroy(); }))) return;
    }
    panel->destroy();
}

namespace {

// Each frame: alpha := lerp(a0, target, t), wait a frame, t += frame time / time; it ends as
// soon as t reaches 1, without a last assignment. Stops quietly if the image goes away.
engine::Routine fade(engine::Image* image, std::weak_ptr<const engine::Lifetime> life, float target, float time,
                     std::function<void()> onComplete) {
    auto alive = [&life] {
        auto l = life.lock();
        return l && l->alive;
    };
    // Starts from the current alpha, so a panel closed halfway through its fade-in darkens no
    // further and does not jump. For example, 0 to 0.5 over 0.2 s with 0.05 s frames shows 0,
    // 0.125, 0.25 and 0.375, then ends.
    const float a0 = image->color().a;
    float t = 0.f;
    for (;;) {
        engine::Color c = image->color();
        c.a = a0 + (target - a0) * t;
        image->setColor(c);
        co_await engine::nextFrame();
        // The image may have been destroyed during the wait, so this test comes before the next
        // access. onComplete is skipped then.
        if (!alive()) co_return;
        // A time of zero or less finishes after a single frame and avoids the division.
        t += time > 0.f ? engine::Time::deltaTime() / time : 1.f;
        if (t >= 1.f) break;
    }
    if (onComplete) onComplete();
}

}  // namespace

engine::Routine BaseScreen::FadeIn(engine::Image& image, float time) {
    return fade(&image, image.lifetime(), kPanelAlpha, time, {});
}

// onComplete runs after the last step; dropPanel uses it to destroy the faded panel.
engine::Routine BaseScreen::FadeOut(engine::Image& image, float time, std::function<void()> onComplete) {
    return fade(&image, image.lifetime(), 0.f, time, std::move(onComplete));
}

}  // namespace orvanel

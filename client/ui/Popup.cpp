/*
 * Carries a popup from its first frame to its destruction and keeps the owning screen informed.
 * start() announces the opening and registers with the screen; Close() undoes that and destroys
 * the node, at once or after the closing animation. closing_ links the two paths out, so
 * onDestroy() takes the popup off the screen only when Close() has not done so.
 */
#include "client/ui/Popup.h"

#include "client/ui/BaseScreen.h"
#include "client/ui/UiSound.h"
#include "engine/core/Animator.h"
#include "engine/platform/Log.h"

namespace orvanel {

void Popup::declare(engine::Fields<Popup>& f) {
    f.event("OnOpen", &Popup::OnOpen);
    f.event("OnClose", &Popup::OnClose);
    f.handler("Close", &Popup::Close);
}

void Popup::awake() {
    animator = getComponent<engine::Animator>();
    if (animator && !animator->hasState("Close"))
        engine::Log::warning("{}: the popup's animator has no state \"Close\"", node().path());
}

void Popup::start() {
    if (closing_) return;  // closed before its first frame: it never opens
    OnOpen.invoke();
    if (parentAlive()) ParentScreen->popup = this;
}

BaseScreen* Popup::getParent() const { return parentAlive() ? ParentScreen : nullptr; }

void Popup::setParent(BaseScreen* screen) {
    ParentScreen = screen;
    parentLife_ = screen ? screen->lifetime() : std::weak_ptr<const engine::Lifetime>{};
}

// ParentScreen is a raw pointer and may outlive its screen, so it is followed only after the
// screen's lifetime object confirms that it is alive.
bool Popup::parentAlive() const {
    if (!ParentScreen) return false;
    auto life = parentLife_.lock();
    return life && life->alive;
}

void Popup::Close() {
    if (closing_) return;
    // Set before OnClose fires, so a listener that calls Close() again returns at once.
    closing_ = true;
    OnClose.invoke();
    if (parentAlive()) {
        ParentScreen->ClosePopup(*this);
        ParentScreen->popup = nullptr;
    }
    PlayUiSound("PopupClose");
    if (animator && animator->hasState("Close") && isActiveAndEnabled()) {
        animator->play("Close");
        // If the routine cannot start, control falls through and the node is destroyed now.
        if (startRoutine(destroyLater())) return;
    }
    node().destroy();
}

engine::Routine Popup::destroyLater() {
    co_await engine::waitSeconds(kCloseAnimationTime);
    node().destroy();
}

void Popup::onDestroy() {
    // Destroyed without Close (its screen's tree going away, or code destroying it): its entry
    // and panel must not outlive it.
    if (!parentAlive()) return;
    if (!closing_) ParentScreen->ClosePopup(*this);
    if (ParentScreen->popup == this) ParentScreen->popup = nullptr;
}

}  // namespace orvanel

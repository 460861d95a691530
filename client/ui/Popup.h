#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/Routine.h"

namespace engine {
class Animator;
}

namespace orvanel {

class BaseScreen;

// Base of every popup controller, on the root of the popup's layout. A subclass that overrides
// awake() or start() calls Popup's first:
//
//     void start() override { Popup::start(); fillRows(); }
//
// Layouts bind close buttons to "Popup.Close" (or a handler of the subclass that calls Close()).
class Popup : public engine::Component {
public:
    // The screen that opened it (set by OpenPopup right after the popup is placed).
    BaseScreen* ParentScreen = nullptr;
    engine::Event<> OnOpen;   // fired on the first frame
    engine::Event<> OnClose;  // fired first thing in Close()
    // The popup's own animation player, if any; it plays its state "Close" when closing.
    engine::Animator* animator = nullptr;

    static void declare(engine::Fields<Popup>& f);

    // Fires OnClose, takes the popup and its panel off the screen's stacks, plays "PopupClose",
    // and destroys the popup: at once, or 0.5 s later while an animator plays "Close". A second
    // call does nothing.
    void Close();
    BaseScreen* getParent() const;
    bool isClosing() const { return closing_; }

    static constexpr float kCloseAnimationTime = 0.5f;

    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    friend class BaseScreen;
    void setParent(BaseScreen* screen);
    bool parentAlive() const;
    engine::Routine destroyLater();

    std::weak_ptr<const engine::Lifetime> parentLife_;
    bool closing_ = false;
};

}  // namespace orvanel

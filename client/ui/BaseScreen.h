#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Routine.h"

namespace engine {
class Image;
class Layout;
}  // namespace engine

namespace orvanel {

class Popup;
class BaseScreen;

// What OpenPopup hands back: the popup while it loads, once placed and once started. Most callers
// ignore it and close their popup through BaseScreen::popup once it has started; Close() here also
// closes a popup that is still loading (it is then never placed) or not started yet.
class PopupHandle {
public:
    PopupHandle() = default;
    // The placed popup, or nullptr while it loads, after it failed to load or once it closed.
    Popup* get() const;
    bool isLoading() const;
    void Close();

private:
    friend class BaseScreen;
    struct State;
    explicit PopupHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

// Base of every screen controller. Opens popups by resource path over the screen's Canvas, each
// behind a dimming panel that swallows input; popups and panels are kept as two stacks in step.
//
//     class HomeController : public BaseScreen {
//         void AfterClose() override { refreshCounters(); }
//         void OpenDailyReward() { OpenPopup<DailyRewardPopup>("popup/DailyRewardPopup"); }
//     };
//
// A derived class declares its own fields after f.inherit<BaseScreen>().
class BaseScreen : public engine::Component {
public:
    // Parent of the panels and popups; the screen's own node when the layout leaves it unset.
    engine::Node* Canvas = nullptr;
    // The popup that most recently reached its first frame; cleared when any popup closes.
    Popup* popup = nullptr;
    // Open popups (their nodes) and their dimming panels, most recent last, index for index.
    std::vector<engine::Node*> currentPopups;
    std::vector<engine::Node*> currentPanels;

    static void declare(engine::Fields<BaseScreen>& f);

    // A popup that changed data the screen shows calls this right after closing.
    virtual void AfterClose() = 0;

    // Loads the layout at popupName asynchronously, then places a panel and the popup over the
    // Canvas and pushes both. When the layout is already loaded all of it happens in this call.
    // A missing layout, or one whose root has no Popup, pushes nothing (logged).
    template <typename T>
    PopupHandle OpenPopup(std::string popupName, std::function<void(T&)> onOpened = {}) {
        std::function<void(Popup&)> call;
        if (onOpened)
            call = [fn = std::move(onOpened), name = popupName](Popup& p) {
                if (T* t = dynamic_cast<T*>(&p)) fn(*t);
                else wrongPopupType(name, typeid(T).name());
            };
        return openPopup(std::move(popupName), std::move(call));
    }

    // Removes the topmost entry and fades its panel out. With no popup open it does nothing.
    void ClosePopup();
    // Removes this popup's own entry and panel wherever it lies in the stack (Popup::Close uses
    // it, so a popup closed under another one never takes the other one's panel).
    void ClosePopup(Popup& closing);

    // Alpha-only fades of an image's colour (see Fade in the .cpp for the frame rule).
    engine::Routine FadeIn(engine::Image& image, float time);
    engine::Routine FadeOut(engine::Image& image, float time, std::function<void()> onComplete = {});

    static constexpr float kPanelAlpha = 235.f / 256.f;
    static constexpr float kPanelFadeTime = 0.2f;

    void awake() override;

private:
    friend class Popup;
    PopupHandle openPopup(std::string popupName, std::function<void(Popup&)> onOpened);
    engine::Routine openRoutine(std::shared_ptr<PopupHandle::State> state);
    void place(PopupHandle::State& state, const engine::Layout& layout);
    void removeEntry(std::size_t index);
    void dropPanel(engine::Node* panel);
    engine::Node& canvasNode();
    static void wrongPopupType(const std::string& path, const char* type);
};

}  // namespace orvanel

#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Node.h"
#include "engine/core/SpriteRef.h"
#include "engine/ui/input/PointerHandler.h"

namespace engine {
class Image;
}  // namespace engine

namespace orvanel {

// The selection mechanics every tab bar of the game shares. Buttons subscribe to their bar on
// their first frame; entering a tab shows its hover sprite unless it is the selected one, and
// leaving resets the others; selecting a tab shows its page alone among `panels`. What a
// selected and an idle tab look like, and what showing a page means beyond that, is the bar's
// own (showSelected, showIdle, pageShown).
//
//     class TopNavBarTabGroup : public TabBar<TopNavBarTabButon> { ... };
//     class TopNavBarTabButon : public TabBarButton<TopNavBarTabButon, TopNavBarTabGroup> { ... };
template <class Button>
class TabBar : public engine::Component {
public:
    std::vector<Button*> tabButons;  // filled as buttons subscribe
    std::vector<engine::Node*> panels;
    Button* tabSelected = nullptr;

    void Subscribe(Button* button) {
        if (button && std::find(tabButons.begin(), tabButons.end(), button) == tabButons.end())
            tabButons.push_back(button);
    }
    // A button going away leaves no dangling pointer behind.
    void Unsubscribe(Button* button) {
        std::erase(tabButons, button);
        if (tabSelected == button) tabSelected = nullptr;
        forget(*button);
    }

    void OndTabEnter(Button* button) {
        ResetTabs();
        if (button && button->background && button != tabSelected) showHover(*button);
    }
    void OndTabExit(Button*) { ResetTabs(); }
    void OndTabSelected(Button* button) {
        if (!button || button == tabSelected) return;
        tabSelected = button;
        ResetTabs();
        showSelected(*button);
        NavigationClick(button->page);
    }
    void ResetTabs() {
        for (Button* b : tabButons)
            if (b && b != tabSelected) showIdle(*b);
    }
    void NavigationClick(engine::Node* page) {
        for (engine::Node* p : panels)
            if (p) p->setActive(false);
        if (!page) return;
        page->setActive(true);
        pageShown(*page);
    }

    void onDestroy() override {
        for (Button* b : tabButons)
            if (b && b->tabGroup == this) b->tabGroup = nullptr;
        tabButons.clear();
    }

protected:
    template <class Bar>
    static void declareBar(engine::Fields<Bar>& f) {
        f.components("tabButons", &TabBar::tabButons);
        f.nodes("panels", &TabBar::panels);
    }

    virtual void showHover(Button& button) = 0;
    virtual void showSelected(Button& button) = 0;
    virtual void showIdle(Button& button) = 0;
    virtual void pageShown(engine::Node&) {}
    virtual void forget(Button&) {}
};

// A tab of a TabBar: a page, its background image and the three sprites of its looks. Taps,
// hovers and its lifetime go to the bar.
template <class Self, class Bar>
class TabBarButton : public engine::Component, public engine::PointerHandler {
public:
    Bar* tabGroup = nullptr;
    engine::Image* background = nullptr;
    engine::SpriteRef tabIdle, tabHover, tabActive;
    engine::Node* page = nullptr;

    void start() override {
        if (tabGroup) tabGroup->Subscribe(self());
    }
    void onDestroy() override {
        if (tabGroup) tabGroup->Unsubscribe(self());
    }
    // Taking the press is what makes the release over the tab a click.
    bool onPointerDown(engine::PointerEvent&) override { return true; }
    bool onPointerClick(engine::PointerEvent&) override {
        if (tabGroup) tabGroup->OndTabSelected(self());
        return true;
    }
    bool onPointerEnter(engine::PointerEvent&) override {
        if (tabGroup) tabGroup->OndTabEnter(self());
        return true;
    }
    bool onPointerExit(engine::PointerEvent&) override {
        if (tabGroup) tabGroup->OndTabExit(self());
        return true;
    }

protected:
    template <class B>
    static void declareButton(engine::Fields<B>& f) {
        f.component("tabGroup", &TabBarButton::tabGroup);
        f.component("background", &TabBarButton::background);
        f.sprite("tabIdle", &TabBarButton::tabIdle);
        f.sprite("tabHover", &TabBarButton::tabHover);
        f.sprite("tabActive", &TabBarButton::tabActive);
        f.node("page", &TabBarButton::page);
    }

private:
    Self* self() { return static_cast<Self*>(this); }
};

}  // namespace orvanel

#pragma once

#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SpriteRef.h"
#include "engine/ui/input/PointerHandler.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace orvanel {

class TabButon;

// The home screen's bottom navigation bar: one page shown at a time; the selected tab's
// background grows and rises. Coming back to "HomePage" after visiting another page asks the
// home screen to reload.
class TabGroup : public engine::Component {
public:
    std::vector<TabButon*> tabButons;  // filled as buttons register
    std::vector<engine::Node*> panels;
    TabButon* tabSelected = nullptr;
    TabButon* homeTabButon = nullptr;
    int homeButtonCount = 0;

    static constexpr engine::Color kIdleLabelColor = engine::Color::rgba8(52, 72, 93, 255);

    static void declare(engine::Fields<TabGroup>& f);

    void Subscribe(TabButon* button);
    void OndTabEnter(TabButon* button);
    void OndTabExit(TabButon* button);
    void OndTabSelected(TabButon* button);
    void ResetTabs();
    void NavigationClick(engine::Node* page);

    void awake() override;
    void onDestroy() override;
};

ENGINE_COMPONENT(TabGroup);

class TabButon : public engine::Component, public engine::PointerHandler {
public:
    TabGroup* tabGroup = nullptr;
    engine::Image* background = nullptr;
    engine::SpriteRef tabIdle, tabHover, tabActive;
    engine::Node* page = nullptr;
    engine::Color pageNameTextColor = engine::Color::white();
    engine::Text* pageName = nullptr;

    static void declare(engine::Fields<TabButon>& f);

    void start() override;
    void onDestroy() override;
    // Taking the press is what makes the release over the tab a click.
    bool onPointerDown(engine::PointerEvent&) override { return true; }
    bool onPointerClick(engine::PointerEvent&) override;
    bool onPointerEnter(engine::PointerEvent&) override;
    bool onPointerExit(engine::PointerEvent&) override;
};

ENGINE_COMPONENT(TabButon);

class TopNavBarTabButon;

// A top tab bar that also shows the signed-in player's coins, lives and gems, refreshed every
// frame. Selecting shows the tab's active sprite and its active_background; nothing moves.
class TopNavBarTabGroup : public engine::Component {
public:
    std::vector<TopNavBarTabButon*> tabButons;
    std::vector<engine::Node*> panels;
    TopNavBarTabButon* tabSelected = nullptr;
    engine::Text* userCoins = nullptr;
    engine::Text* userLives = nullptr;
    engine::Text* userGems = nullptr;

    static void declare(engine::Fields<TopNavBarTabGroup>& f);

    void Subscribe(TopNavBarTabButon* button);
    void OndTabEnter(TopNavBarTabButon* button);
    void OndTabExit(TopNavBarTabButon* button);
    void OndTabSelected(TopNavBarTabButon* button);
    void ResetTabs();
    void NavigationClick(engine::Node* page);
    void UpdateToolbar();

    void update(float) override { UpdateToolbar(); }
    void onDestroy() override;

private:
    // Last values written, so that an unchanged counter costs no text layout.
    int shownCoins_ = -1, shownLives_ = -1, shownGems_ = -1;
};

ENGINE_COMPONENT(TopNavBarTabGroup);

class TopNavBarTabButon : public engine::Component, public engine::PointerHandler {
public:
    TopNavBarTabGroup* tabGroup = nullptr;
    engine::Image* background = nullptr;
    engine::Node* active_background = nullptr;
    engine::SpriteRef tabIdle, tabHover, tabActive;
    engine::Node* page = nullptr;

    static void declare(engine::Fields<TopNavBarTabButon>& f);

    void start() override;
    void onDestroy() override;
    // Taking the press is what makes the release over the tab a click.
    bool onPointerDown(engine::PointerEvent&) override { return true; }
    bool onPointerClick(engine::PointerEvent&) override;
    bool onPointerEnter(engine::PointerEvent&) override;
    bool onPointerExit(engine::PointerEvent&) override;
};

ENGINE_COMPONENT(TopNavBarTabButon);

}  // namespace orvanel

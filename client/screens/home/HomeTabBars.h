#pragma once

#include "client/ui/TabGroup.h"
#include "engine/core/Color.h"

namespace engine {
class Text;
}  // namespace engine

namespace orvanel {

class TabButon;

// The home screen's bottom navigation bar: the selected tab's background grows and rises and its
// label takes the tab's colour. Coming back to "HomePage" after visiting another page asks the
// home screen to reload.
class TabGroup : public TabBar<TabButon> {
public:
    TabButon* homeTabButon = nullptr;
    int homeButtonCount = 0;

    static constexpr engine::Color kIdleLabelColor = engine::Color::rgba8(52, 72, 93, 255);

    static void declare(engine::Fields<TabGroup>& f);

    void awake() override;

protected:
    void showHover(TabButon& button) override;
    void showSelected(TabButon& button) override;
    void showIdle(TabButon& button) override;
    void pageShown(engine::Node& page) override;
    void forget(TabButon& button) override;
};

class TabButon : public TabBarButton<TabButon, TabGroup> {
public:
    engine::Color pageNameTextColor = engine::Color::white();
    engine::Text* pageName = nullptr;

    static void declare(engine::Fields<TabButon>& f);
};

class TopNavBarTabButon;

// The home screen's top tab bar, which also shows the signed-in player's coins, lives and gems,
// refreshed every frame. Selecting shows the tab's active sprite and its active_background;
// nothing moves.
class TopNavBarTabGroup : public TabBar<TopNavBarTabButon> {
public:
    engine::Text* userCoins = nullptr;
    engine::Text* userLives = nullptr;
    engine::Text* userGems = nullptr;

    static void declare(engine::Fields<TopNavBarTabGroup>& f);

    void UpdateToolbar();
    void update(float) override { UpdateToolbar(); }

protected:
    void showHover(TopNavBarTabButon& button) override;
    void showSelected(TopNavBarTabButon& button) override;
    void showIdle(TopNavBarTabButon& button) override;

private:
    // Last values written, so that an unchanged counter costs no text layout.
    int shownCoins_ = -1, shownLives_ = -1, shownGems_ = -1;
};

class TopNavBarTabButon : public TabBarButton<TopNavBarTabButon, TopNavBarTabGroup> {
public:
    engine::Node* active_background = nullptr;

    static void declare(engine::Fields<TopNavBarTabButon>& f);
};

}  // namespace orvanel

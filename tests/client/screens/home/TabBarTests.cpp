// Selection rules of the home screen's two tab bars (the mechanics are client/ui/TabGroup.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/screens/home/HomeTabBars.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"
#include "tests/client/ui/UiTestSupport.h"

#include "client/player/PlayerManager.h"

namespace orvanel::test {
namespace {

// Three distinct sprites, so comparing a background's sprite with one of them tells which state a
// tab was last put in.
const engine::SpriteRef kIdle{"ui/card"}, kHover{"ui/card_raised"}, kActive{"ui/button_primary"};
const engine::Color kSelectedLabel = engine::Color::rgba8(255, 196, 0);

// A bottom bar with one tab per page, built detached so that the layout fields are set before
// the components wake up, as a layout would.
struct BottomBar : ScreenFixture {
    // Non-owning pointers into the node tree. The tree takes ownership when the bar is attached in
    // SetUp, and the nodes stay where they are in memory, so the pointers remain usable.
    TabGroup* group = nullptr;
    // tabs and pages run in the order of kPages: index 0 is home, 1 market, 2 award, 3 settings, 4
    // profile. The tests pick tabs by these indices.
    std::vector<TabButon*> tabs;
    std::vector<engine::Node*> pages;
    static constexpr const char* kPages[] = {"HomePage", "MarketPage", "AwardPage", "SettingsPage", "ProfilPage"};

    void SetUp() override {
        ScreenFixture::SetUp();
        auto bar = std::make_unique<engine::Node>("TabBar");
        group = &bar->addComponent<TabGroup>();
        int i = 0;
        for (const char* name : kPages) {
            engine::Node& page = screen->node().createChild(name);
            // Just the home page starts active, which matches the tab the group is expected to
            // start on.
            page.setActive(i == 0);
            pages.push_back(&page);
            engine::Node& tab = bar->createChild(std::string(name) + "Tab");
            // Tab centres lie 200 apart, at x = -400, -200, 0, 200 and 400. With a width of 180
            // that leaves a gap of 20 between neighbours, so a tap on one tab cannot also hit the
            // next.
            tab.rect().setAnchoredPosition({-400.f + 200.f * i, -800.f});
            tab.rect().setSizeDelta({180, 180});
            // The transparent image on the tab itself stays the tap target, as the visible
            // background below is taken out of raycasts.
            tab.addComponent<engine::Image>().setColor(engine::Color::clear());
            engine::Node& bg = tab.createChild("Background");
            auto& bgImage = bg.addComponent<engine::Image>();
            bgImage.raycastTarget = false;
            // Home starts at y = 40, which is the resting 25 plus the rise of 15 a selected tab
            // gets. The first selection of another tab lowers it again, and starting at 25 would
            // leave it at 10.
            bg.rect().setLocalPosition({0.f, i == 0 ? 40.f : 25.f});
            engine::Node& label = tab.createChild("PageName");
            auto& text = label.addComponent<engine::Text>();
            text.setText(name);
            auto& b = tab.addComponent<TabButon>();
            b.tabGroup = group;
            b.background = &bgImage;
            b.tabIdle = kIdle;
            b.tabHover = kHover;
            b.tabActive = kActive;
            b.page = &page;
            b.pageName = &text;
            b.pageNameTextColor = kSelectedLabel;
            tabs.push_back(&b);
            // Panels are added in tab order, so a tab, its page and its panel share one index.
            group->panels.push_back(&page);
            ++i;
        }
        // Set before the bar joins the screen, because the group picks its starting tab from it
        // once its components run.
        group->homeTabButon = tabs[0];
        screen->node().addChild(std::move(bar));
        app->step(1);  // buttons subscribe on their first frame
        // This flag is static and outlives a test. It is cleared after the first frame, so neither
        // an earlier test nor the start-up selection shows through.
        PlayerManager::reloadHome = false;
    }

    // Reads each page's own active flag and returns the names in page order, so one comparison
    // shows both a page that is missing and one that should have been hidden.
    std::vector<std::string> activePages() const {
        std::vector<std::string> out;
        for (auto* p : pages)
            if (p->activeSelf()) out.push_back(p->name());
        return out;
    }
};

// Comparing the sizes catches a button that did not subscribe as well as one that subscribed
// twice.
TEST_F(BottomBar, StartsOnHomeWithEveryButtonSubscribed) {
    EXPECT_EQ(group->tabSelected, tabs[0]);
    EXPECT_EQ(group->tabButons.size(), tabs.size());
}

TEST_F(BottomBar, SelectingATabRaisesItsBackgroundAndShowsOnlyItsPage) {
    // A real tap, so the path from input through the button to the group is covered too. The other
    // tests of this bar call the group directly.
    app->tap(tabs[1]->node());
    EXPECT_EQ(group->tabSelected, tabs[1]);
    EXPECT_EQ(activePages(), std::vector<std::string>{"MarketPage"});
    engine::Image* bg = tabs[1]->background;
    EXPECT_EQ(bg->sprite(), kActive);
    EXPECT_EQ(bg->rect().localScale(), (engine::Vec2{2.f, 2.f}));
    EXPECT_FLOAT_EQ(bg->rect().localPosition().y, 25.f + 15.f);
    EXPECT_EQ(tabs[1]->pageName->color(), kSelectedLabel);
    // Index 0 matters most here: home was selected before, so it has to come back down from 40 to
    // 25.
    for (std::size_t i : {0u, 2u, 3u, 4u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tabs[i]->background->sprite(), kIdle);
        EXPECT_EQ(tabs[i]->background->rect().localScale(), (engine::Vec2{1.f, 1.f}));
        EXPECT_FLOAT_EQ(tabs[i]->background->rect().localPosition().y, 25.f);
        EXPECT_EQ(tabs[i]->pageName->color(), TabGroup::kIdleLabelColor);
    }
}

TEST_F(BottomBar, SelectingTheSelectedTabChangesNothing) {
    // The first call moves from home to the market tab and counts one visit. The position saved
    // after it is what the repeated call must leave alone.
    group->OndTabSelected(tabs[1]);
    const auto y = tabs[1]->background->rect().localPosition().y;
    group->OndTabSelected(tabs[1]);
    EXPECT_FLOAT_EQ(tabs[1]->background->rect().localPosition().y, y);  // no second rise
    // Still 1: the repeated selection was not counted as another visit.
    EXPECT_EQ(group->homeButtonCount, 1);
}

TEST_F(BottomBar, HomeAfterOtherPagesAsksForOneReloadAndResetsTheCount) {
    // One selection and the state expected right after it. The steps build on each other, since
    // the count carries over from one to the next.
    struct Step {
        std::size_t tab;
        int countAfter;
        bool reloadAfter;
    };
    // Market, Award, Settings count as visits; the profile page does not.
    const std::vector<Step> steps{{1, 1, false}, {2, 2, false}, {3, 3, false}, {0, 0, true},
                                  {0, 0, false}, {4, 0, false}, {0, 0, false}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        // Cleared before every step, so a true value afterwards was set by this selection. Step 3
        // goes home with a count of 3 and asks for a reload, while step 6 comes home from the
        // profile page with a count of 0 and does not.
        PlayerManager::reloadHome = false;
        group->OndTabSelected(tabs[steps[i].tab]);
        EXPECT_EQ(group->homeButtonCount, steps[i].countAfter);
        EXPECT_EQ(PlayerManager::reloadHome, steps[i].reloadAfter);
    }
}

TEST_F(BottomBar, HoverShowsTheHoverSpriteExceptOnTheSelectedTabAndExitResets) {
    // Home is still the selected tab, so tab 2 is free to take the hover sprite.
    group->OndTabEnter(tabs[2]);
    EXPECT_EQ(tabs[2]->background->sprite(), kHover);
    group->OndTabEnter(tabs[0]);  // the selected one keeps its look
    EXPECT_NE(tabs[0]->background->sprite(), kHover);
    EXPECT_EQ(tabs[2]->background->sprite(), kIdle);  // entering another resets the rest
    group->OndTabEnter(tabs[3]);
    group->OndTabExit(tabs[3]);
    EXPECT_EQ(tabs[3]->background->sprite(), kIdle);
}

// Here the background image sits on the tab node itself, and the selected look is a separate child
// node that is switched on and off. No home tab is set on this group.
struct TopBar : ScreenFixture {
    TopNavBarTabGroup* group = nullptr;
    std::vector<TopNavBarTabButon*> tabs;
    std::vector<engine::Node*> pages, actives;

    void SetUp() override {
        ScreenFixture::SetUp();
        auto bar = std::make_unique<engine::Node>("TopBar");
        group = &bar->addComponent<TopNavBarTabGroup>();
        for (int i = 0; i < 3; ++i) {
            engine::Node& page = screen->node().createChild("Page" + std::to_string(i));
            pages.push_back(&page);
            engine::Node& tab = bar->createChild("Tab" + std::to_string(i));
            auto& bg = tab.addComponent<engine::Image>();
            engine::Node& active = tab.createChild("Active");
            // Off from the start, so a visible one can only come from a selection.
            active.setActive(false);
            actives.push_back(&active);
            auto& b = tab.addComponent<TopNavBarTabButon>();
            b.tabGroup = group;
            b.background = &bg;
            b.active_background = &active;
            b.tabIdle = kIdle;
            b.tabHover = kHover;
            b.tabActive = kActive;
            b.page = &page;
            tabs.push_back(&b);
            group->panels.push_back(&page);
        }
        for (const char* name : {"userCoins", "userLives", "userGems"}) {
            // The nested conditional yields the matching member itself, not a copy, so the address
            // of the new text lands in the right counter pointer of the group.
            auto& t = bar->createChild(name).addComponent<engine::Text>();
            (std::string(name) == "userCoins"   ? group->userCoins
             : std::string(name) == "userLives" ? group->userLives
                                                : group->userGems) = &t;
        }
        screen->node().addChild(std::move(bar));
        app->step(1);
    }
};

TEST_F(TopBar, SelectionShowsTheActiveBackgroundOfTheSelectedTabOnly) {
    // The group must know all three tabs before the loop, or unselected ones would not be reset.
    ASSERT_EQ(group->tabButons.size(), 3u);
    // The order ends on tab 0, which the repeat check after the loop relies on.
    for (std::size_t pick : {1u, 2u, 0u}) {
        SCOPED_TRACE(pick);
        group->OndTabSelected(tabs[pick]);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(actives[i]->activeSelf(), i == pick);
            EXPECT_EQ(pages[i]->activeSelf(), i == pick);
            EXPECT_EQ(tabs[i]->background->sprite(), i == pick ? kActive : kIdle);
            // Nothing moves or grows on the top bar.
            EXPECT_EQ(tabs[i]->background->rect().localScale(), (engine::Vec2{1.f, 1.f}));
        }
    }
    // The selected tab again: no change at all.
    actives[0]->setActive(false);
    // The active background was just hidden by hand. If selecting the current tab did its work
    // again, it would come back on.
    group->OndTabSelected(tabs[0]);
    EXPECT_FALSE(actives[0]->activeSelf());
}

TEST_F(TopBar, ToolbarShowsTheSignedInPlayersCountersEveryFrame) {
    // The service is added after the bar has already run a frame, so the toolbar has to find the
    // player later than its own start.
    auto& service = screen->node().createChild("Services").addComponent<PlayerManager>();
    Player p;
    p.coins = 1250;
    p.lives = 3;
    p.gems = 42;
    service.Player = p;
    app->step(1);
    EXPECT_EQ(group->userCoins->getText(), "1250");
    EXPECT_EQ(group->userLives->getText(), "3");
    EXPECT_EQ(group->userGems->getText(), "42");
    // Changed in place with no call to the toolbar. One frame is enough for 1250 to become 1000,
    // so the text follows the player's data without being told.
    service.Player->coins = 1000;
    app->step(1);
    EXPECT_EQ(group->userCoins->getText(), "1000");
}

}  // namespace
}  // namespace orvanel::test

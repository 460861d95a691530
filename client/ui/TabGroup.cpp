/*
 * Two tab bars built on the same pattern: buttons add themselves to their group in start(), pass
 * it their pointer events, and the group swaps sprites and shows the chosen button's page.
 * tabSelected is the shared state that decides which button ResetTabs() leaves alone, so it must
 * be set before that call. The first bar also enlarges the chosen tab and asks for a home reload
 * after visits to certain pages; the second also writes the player's coins, lives and gems.
 */
#include "client/ui/TabGroup.h"

#include <algorithm>
#include <string>

#include "client/foundation/Records.h"
#include "client/ui/ServiceLinks.h"
#include "engine/core/Fields.h"
#include "engine/core/Node.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

namespace {
template <typename B>
void unsubscribe(std::vector<B*>& list, B* button) {
    std::erase(list, button);
}
}  // namespace

// --- TabGroup ---

void TabGroup::declare(engine::Fields<TabGroup>& f) {
    f.components("tabButons", &TabGroup::tabButons);
    f.nodes("panels", &TabGroup::panels);
    f.component("homeTabButon", &TabGroup::homeTabButon);
    f.value("homeButtonCount", &TabGroup::homeButtonCount);
}

// The home tab counts as selected from the start, so clicking it first does nothing, and its page
// is not activated from here.
void TabGroup::awake() { tabSelected = homeTabButon; }

// Group and buttons point at each other, and either may be destroyed first. Each side clears the
// other's pointers; a button that has moved to another group keeps its link.
void TabGroup::onDestroy() {
    for (TabButon* b : tabButons)
        if (b && b->tabGroup == this) b->tabGroup = nullptr;
    tabButons.clear();
}

// The layout may already have listed the button, so a repeat is ignored.
void TabGroup::Subscribe(TabButon* button) {
    if (button && std::find(tabButons.begin(), tabButons.end(), button) == tabButons.end())
        tabButons.push_back(button);
}

void TabGroup::OndTabEnter(TabButon* button) {
    // Resetting first takes the hover sprite off the button the pointer was on before.
    ResetTabs();
    if (button && button->background && (!tabSelected || button != tabSelected))
        button->background->setSprite(button->tabHover);
}

void TabGroup::OndTabExit(TabButon*) { ResetTabs(); }

void TabGroup::OndTabSelected(TabButon* button) {
    if (!button || button == tabSelected) return;
    // Set before ResetTabs(), which then returns the old tab to idle and skips the new one.
    tabSelected = button;
    ResetTabs();
    if (engine::Image* bg = button->background) {
        bg->setSprite(button->tabActive);
        auto& r = bg->rect();
        r.setLocalScale({2.f, 2.f});
        // Raised from its present height: a tab that ResetTabs() left at 25 goes to 40. The early
        // return for the selected tab keeps a repeated click from raising it again.
        r.setLocalPosition({0.f, r.localPosition().y + 15.f});
    }
    if (button->pageName) button->pageName->setColor(button->pageNameTextColor);
    NavigationClick(button->page);
}

// Idle scale and position are fixed values, not the ones from the layout, so every tab in the list
// except the selected one ends at x 0, y 25.
void TabGroup::ResetTabs() {
    for (TabButon* b : tabButons) {
        if (!b || b == tabSelected) continue;
        if (engine::Image* bg = b->background) {
            bg->setSprite(b->tabIdle);
            bg->rect().setLocalScale({1.f, 1.f});
            bg->rect().setLocalPosition({0.f, 25.f});
        }
        if (b->pageName) b->pageName->setColor(kIdleLabelColor);
    }
}

// All panels go off before the page goes on, so the page may itself be in the list. A null page
// leaves them all off. The names compared below are node names in the layout; renaming a page node
// there breaks the counting.
void TabGroup::NavigationClick(engine::Node* page) {
    for (engine::Node* p : panels)
        if (p) p->setActive(false);
    if (!page) return;
    page->setActive(true);
    const std::string& name = page->name();
    if (name == "MarketPage") {
        ++homeButtonCount;
        links::Log(links::Analytics::PageMarketOpen);
    } else if (name == "AwardPage") {
        ++homeButtonCount;
        links::Log(links::Analytics::PageLeagueOpen);
    } else if (name == "SettingsPage") {
        ++homeButtonCount;
        links::Log(links::Analytics::PageSettingsOpen);
    } else if (name == "HomePage" && homeButtonCount > 0) {
        // Home is rebuilt only after a counted visit. Market, Award, Home raises the count to 2,
        // then clears it and asks for one reload; coming back from a page with another name asks
        // for none.
        homeButtonCount = 0;
        links::RequestHomeReload();
    }
}

// --- TabButon ---

void TabButon::declare(engine::Fields<TabButon>& f) {
    f.component("tabGroup", &TabButon::tabGroup);
    f.component("background", &TabButon::background);
    f.sprite("tabIdle", &TabButon::tabIdle);
    f.sprite("tabHover", &TabButon::tabHover);
    f.sprite("tabActive", &TabButon::tabActive);
    f.node("page", &TabButon::page);
    f.value("pageNameTextColor", &TabButon::pageNameTextColor);
    f.component("pageName", &TabButon::pageName);
}

void TabButon::start() {
    if (tabGroup) tabGroup->Subscribe(this);
}

// The group keeps raw pointers to its buttons, so all three places that may hold this one are
// cleared.
void TabButon::onDestroy() {
    if (tabGroup) {
        unsubscribe(tabGroup->tabButons, this);
        if (tabGroup->tabSelected == this) tabGroup->tabSelected = nullptr;
        if (tabGroup->homeTabButon == this) tabGroup->homeTabButon = nullptr;
    }
}

// The event is reported as handled even when the button has no group.
bool TabButon::onPointerClick(engine::PointerEvent&) {
    if (tabGroup) tabGroup->OndTabSelected(this);
    return true;
}
bool TabButon::onPointerEnter(engine::PointerEvent&) {
    if (tabGroup) tabGroup->OndTabEnter(this);
    return true;
}
bool TabButon::onPointerExit(engine::PointerEvent&) {
    if (tabGroup) tabGroup->OndTabExit(this);
    return true;
}

// --- TopNavBarTabGroup ---

void TopNavBarTabGroup::declare(engine::Fields<TopNavBarTabGroup>& f) {
    f.components("tabButons", &TopNavBarTabGroup::tabButons);
    f.nodes("panels", &TopNavBarTabGroup::panels);
    f.component("tabSelected", &TopNavBarTabGroup::tabSelected);
    f.component("userCoins", &TopNavBarTabGroup::userCoins);
    f.component("userLives", &TopNavBarTabGroup::userLives);
    f.component("userGems", &TopNavBarTabGroup::userGems);
}

void TopNavBarTabGroup::onDestroy() {
    for (TopNavBarTabButon* b : tabButons)
        if (b && b->tabGroup == this) b->tabGroup = nullptr;
    tabButons.clear();
}

void TopNavBarTabGroup::Subscribe(TopNavBarTabButon* button) {
    if (button && std::find(tabButons.begin(), tabButons.end(), button) == tabButons.end())
        tabButons.push_back(button);
}

void TopNavBarTabGroup::OndTabEnter(TopNavBarTabButon* button) {
    ResetTabs();
    if (button && button->background && (!tabSelected || button != tabSelected))
        button->background->setSprite(button->tabHover);
}

void TopNavBarTabGroup::OndTabExit(TopNavBarTabButon*) { ResetTabs(); }

// Same order as in TabGroup: the selection changes first, so ResetTabs() turns off the old tab's
// active background and leaves the new one for the lines below.
void TopNavBarTabGroup::OndTabSelected(TopNavBarTabButon* button) {
    if (!button || button == tabSelected) return;
    tabSelected = button;
    ResetTabs();
    if (button->background) button->background->setSprite(button->tabActive);
    if (button->active_background) button->active_background->setActive(true);
    NavigationClick(button->page);
}

void TopNavBarTabGroup::ResetTabs() {
    for (TopNavBarTabButon* b : tabButons) {
        if (!b || b == tabSelected) continue;
        if (b->background) b->background->setSprite(b->tabIdle);
        if (b->active_background) b->active_background->setActive(false);
    }
}

// Unlike TabGroup's version, this only switches pages: no visit is counted or logged.
void TopNavBarTabGroup::NavigationClick(engine::Node* page) {
    for (engine::Node* p : panels)
        if (p) p->setActive(false);
    if (page) page->setActive(true);
}

// Must be called again whenever the player's values change. With no signed-in player the labels
// keep their last text.
void TopNavBarTabGroup::UpdateToolbar() {
    const Player* player = links::SignedInPlayer();
    if (!player) return;
    // shown remembers the number last written, so a label's text is rebuilt only when its value
    // differs. A missing label leaves shown untouched, so the value is still written once the
    // label is there.
    auto write = [](engine::Text* label, int value, int& shown) {
        if (!label || value == shown) return;
        shown = value;
        label->setText(std::to_string(value));
    };
    write(userCoins, player->coins, shownCoins_);
    write(userLives, player->lives, shownLives_);
    write(userGems, player->gems, shownGems_);
}

// --- TopNavBarTabButon ---

void TopNavBarTabButon::declare(engine::Fields<TopNavBarTabButon>& f) {
    f.component("tabGroup", &TopNavBarTabButon::tabGroup);
    f.component("background", &TopNavBarTabButon::background);
    f.node("active_background", &TopNavBarTabButon::active_background);
    f.sprite("tabIdle", &TopNavBarTabButon::tabIdle);
    f.sprite("tabHover", &TopNavBarTabButon::tabHover);
    f.sprite("tabActive", &TopNavBarTabButon::tabActive);
    f.node("page", &TopNavBarTabButon::page);
}

void TopNavBarTabButon::start() {
    if (tabGroup) tabGroup->Subscribe(this);
}

// With tabSelected cleared, the next click on any remaining button counts as a new selection.
void TopNavBarTabButon::onDestroy() {
    if (tabGroup) {
        unsubscribe(tabGroup->tabButons, this);
        if (tabGroup->tabSelected == this) tabGroup->tabSelected = nullptr;
    }
}

bool TopNavBarTabButon::onPointerClick(engine::PointerEvent&) {
    if (tabGroup) tabGroup->OndTabSelected(this);
    return true;
}
bool TopNavBarTabButon::onPointerEnter(engine::PointerEvent&) {
    if (tabGroup) tabGroup->OndTabEnter(this);
    return true;
}
bool TopNavBarTabButon::onPointerExit(engine::PointerEvent&) {
    if (tabGroup) tabGroup->OndTabExit(this);
    return true;
}

}  // namespace orvanel

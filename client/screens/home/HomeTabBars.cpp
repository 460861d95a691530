/*
 * Draws the states of the two tab bars and reacts to the pages they show. The bottom bar enlarges
 * and lifts the selected tab, and counts visits to other pages so that the return home can request
 * a reload through PlayerManager::reloadHome, which HomeScreen::update picks up. The top bar swaps
 * sprites and toggles a background node, and checks the player's counters each frame, writing
 * those that differ from the last ones written. In both bars showIdle has to undo what
 * showSelected did.
 */
#include "client/screens/home/HomeTabBars.h"

#include <string>

#include "client/analytics/FirebaseManager.h"
#include "client/player/PlayerManager.h"
#include "engine/ui/widgets/Image.h"
#include "engine/ui/widgets/Text.h"

namespace orvanel {

// --- TabGroup ---

void TabGroup::declare(engine::Fields<TabGroup>& f) {
    declareBar(f);
    f.component("homeTabButon", &TabGroup::homeTabButon);
    f.value("homeButtonCount", &TabGroup::homeButtonCount);
}

// Copies the declared home tab, so the bar starts with it selected.
void TabGroup::awake() { tabSelected = homeTabButon; }

void TabGroup::showHover(TabButon& button) { button.background->setSprite(button.tabHover); }

void TabGroup::showSelected(TabButon& button) {
    if (engine::Image* bg = button.background) {
        bg->setSprite(button.tabActive);
        auto& r = bg->rect();
        r.setLocalScale({2.f, 2.f});
        // Relative to the current height: from the idle 25 it goes to 40, so a tab has to be idle
        // before it is selected.
        r.setLocalPosition({0.f, r.localPosition().y + 15.f});
    }
    if (button.pageName) button.pageName->setColor(button.pageNameTextColor);
}

void TabGroup::showIdle(TabButon& button) {
    if (engine::Image* bg = button.background) {
        bg->setSprite(button.tabIdle);
        bg->rect().setLocalScale({1.f, 1.f});
        // Absolute values, so the lift is undone wherever the tab stood.
        bg->rect().setLocalPosition({0.f, 25.f});
    }
    if (button.pageName) button.pageName->setColor(kIdleLabelColor);
}

void TabGroup::pageShown(engine::Node& page) {
    const std::string& name = page.name();
    if (name == "MarketPage") {
        ++homeButtonCount;
        FirebaseManager::LogPageMarketOpen();
    } else if (name == "AwardPage") {
        ++homeButtonCount;
        FirebaseManager::LogPageLeagueOpen();
    } else if (name == "SettingsPage") {
        ++homeButtonCount;
        FirebaseManager::LogPageSettingsOpen();
    } else if (name == "HomePage" && homeButtonCount > 0) {
        // Market then Award brings the count to 2; the return home clears it and asks for one
        // reload, while a HomePage shown with the count at 0 asks for none.
        homeButtonCount = 0;
        PlayerManager::reloadHome = true;
    }
}

void TabGroup::forget(TabButon& button) {
    if (homeTabButon == &button) homeTabButon = nullptr;
}

void TabButon::declare(engine::Fields<TabButon>& f) {
    declareButton(f);
    f.value("pageNameTextColor", &TabButon::pageNameTextColor);
    f.component("pageName", &TabButon::pageName);
}

// --- TopNavBarTabGroup ---

void TopNavBarTabGroup::declare(engine::Fields<TopNavBarTabGroup>& f) {
    declareBar(f);
    f.component("tabSelected", &TopNavBarTabGroup::tabSelected);
    f.component("userCoins", &TopNavBarTabGroup::userCoins);
    f.component("userLives", &TopNavBarTabGroup::userLives);
    f.component("userGems", &TopNavBarTabGroup::userGems);
}

void TopNavBarTabGroup::showHover(TopNavBarTabButon& button) { button.background->setSprite(button.tabHover); }

void TopNavBarTabGroup::showSelected(TopNavBarTabButon& button) {
    if (button.background) button.background->setSprite(button.tabActive);
    if (button.active_background) button.active_background->setActive(true);
}

void TopNavBarTabGroup::showIdle(TopNavBarTabButon& button) {
    if (button.background) button.background->setSprite(button.tabIdle);
    if (button.active_background) button.active_background->setActive(false);
}

void TopNavBarTabGroup::UpdateToolbar() {
    const Player* me = PlayerManager::signedIn();
    if (!me) return;
    const Player& player = *me;
    auto write = [](engine::Text* label, int value, int& shown) {
        // The stored values start at -1, so a first count of 0 is still written; without a label
        // nothing is recorded as shown.
        if (!label || value == shown) return;
        shown = value;
        label->setText(std::to_string(value));
    };
    write(userCoins, player.coins, shownCoins_);
    write(userLives, player.lives, shownLives_);
    write(userGems, player.gems, shownGems_);
}

void TopNavBarTabButon::declare(engine::Fields<TopNavBarTabButon>& f) {
    declareButton(f);
    f.node("active_background", &TopNavBarTabButon::active_background);
}

}  // namespace orvanel

/*
 * Shows one shop item at a time and lets the player step through, buy and select items and start
 * the game. currentItem indexes the children of listWeapons, the entries of pricesWeapons and the
 * unlock record, so all three must keep the same order. left() and right() end in visi(), which
 * sets the buttons from ownership; buying goes through buyButtonFunc(), which asks, and
 * buyButtonYes(), which pays. Cash and unlocks live in playerPrefz, and the cash label changes
 * only when refreshCash() runs.
 */
#include "menus/shop_script.h"

#include <limits>

#include "menus/levelSelection.h"
#include "platform/core/engine.h"
#include "progress/playerPrefz.h"

using namespace binrun;

void shop_script::onStart() {
    // Must precede visi(), which reads the unlock record and would otherwise offer item 0 for sale
    // on a fresh one.
    playerPrefz::unlockThisGun(0);  // the first truck is everyone's
    currentItem = playerPrefz::getCurrentSword();
    refreshCash();
    visi(currentItem);
}

int shop_script::itemCount() const {
    return static_cast<int>(listWeapons->childCount());
}

void shop_script::visi(int x) {
    const int count = itemCount();
    // An x outside 0 to count - 1 matches no child, so no item is visible until left() or right()
    // steps back into range.
    for (int k = 0; k < count; ++k) listWeapons->child(static_cast<size_t>(k))->setActive(k == x);
    const bool owned = playerPrefz::gunIsUnlocked(x);
    selected->setActive(false);
    selectButton->setActive(owned);
    buyButton->setActive(!owned);
    // These two references may be left unset; the ones above are used without a test.
    if (lockImage) lockImage->setActive(!owned);
    if (playButton) playButton->setActive(owned);
}

// With 5 items, 3 goes to 2, 0 wraps to 4, and a stored 9 also lands on 4.
void shop_script::left() {
    // The stored item may be any int: an item off the ring steps onto it, never past an int's limits.
    currentItem = currentItem <= 0 || currentItem >= itemCount() ? itemCount() - 1 : currentItem - 1;
    visi(currentItem);
}

void shop_script::right() {
    // With 5 items, 4 wraps to 0 and a stored -3 also becomes 0. The range test comes before the
    // addition, so the largest int is never incremented.
    currentItem = currentItem < 0 || currentItem >= itemCount() - 1 ? 0 : currentItem + 1;
    visi(currentItem);
}

// Writes `price` only when it returns true, so callers must test the result first. A price list
// shorter than the item list makes the extra items impossible to buy: a press is logged and
// nothing else happens.
bool shop_script::priceOfShown(int& price) const {
    if (currentItem < 0 || currentItem >= static_cast<int>(pricesWeapons.size())) {
        gameLog("shop_script on " + gameObject().path() + ": pricesWeapons has no price for item " +
                std::to_string(currentItem));
        return false;
    }
    price = pricesWeapons[static_cast<size_t>(currentItem)];
    return true;
}

// Only asks. Nothing is charged until buyButtonYes(), which looks the price up again from
// currentItem.
void shop_script::buyButtonFunc() {
    int price = 0;
    if (!priceOfShown(price)) return;
    buyPanel->setActive(true);
    buyMSG->text = "Do you want to purchase this item for " + std::to_string(price) + "$?";
}

void shop_script::buyButtonNo() {
    buyPanel->setActive(false);
    panelPurchaseAfter->setActive(false);
}

void shop_script::buyButtonYes() {
    int price = 0;
    if (!priceOfShown(price)) return;
    // On a failed deduction the item stays locked and the buy panel stays open along with the
    // message; buyButtonNo() closes both.
    if (!playerPrefz::deductCash(price)) {
        panelPurchaseAfter->setActive(true);
        return;
    }
    // Unlocking comes before SELECT_THIS(), because the visi() call in there reads ownership to
    // swap the buy button for the select button.
    playerPrefz::unlockThisGun(currentItem);
    buyPanel->setActive(false);
    SELECT_THIS();
    visi(currentItem);
    refreshCash();
}

void shop_script::SELECT_THIS() {
    // Both stored choices get the same index; onStart() reads back the sword one.
    playerPrefz::setCurrentSword(currentItem);
    playerPrefz::setCurrentGun(currentItem);
    visi(currentItem);
}

void shop_script::PLAY_BUTTON() {
    // Selecting first makes the item on display the stored one, even if the player never pressed
    // select.
    SELECT_THIS();
    levelSelection* selection = engine().findObjectOfType<levelSelection>();
    if (!selection) throw MissingReference("levelSelection in the scene");
    selection->realPlay();
}

// Hides what levelSelection::shopButton() shows, so both lists need the same objects for the
// overlay to close completely.
void shop_script::backButton() {
    for (const ObjectRef& o : listShop) o->setActive(false);
}

void shop_script::watchVideo() {
    giveReward();
}

void shop_script::giveReward() {
    // The balance tops out instead of wrapping round to a debt.
    const int cash = playerPrefz::getCash();
    // The limit is tested by subtraction because cash + videoReward could itself overflow before
    // being compared.
    playerPrefz::setCash(cash > std::numeric_limits<int>::max() - videoReward
                             ? std::numeric_limits<int>::max()
                             : cash + videoReward);
    refreshCash();
}

void shop_script::refreshCash() {
    myCash->text = std::to_string(playerPrefz::getCash()) + "$";
}

void shop_script::reflect(Reflect<shop_script>& r) {
    r.field("listWeapons", &shop_script::listWeapons);
    r.field("pricesWeapons", &shop_script::pricesWeapons);
    r.field("buyButton", &shop_script::buyButton);
    r.field("selectButton", &shop_script::selectButton);
    r.field("selected", &shop_script::selected);
    r.field("lockImage", &shop_script::lockImage);
    r.field("playButton", &shop_script::playButton);
    r.field("buyMSG", &shop_script::buyMSG);
    r.field("buyPanel", &shop_script::buyPanel);
    r.field("myCash", &shop_script::myCash);
    r.field("panelPurchaseAfter", &shop_script::panelPurchaseAfter);
    r.field("listShop", &shop_script::listShop);
    r.op("left", &shop_script::left);
    r.op("right", &shop_script::right);
    r.op("buyButtonFunc", &shop_script::buyButtonFunc);
    r.op("buyButtonNo", &shop_script::buyButtonNo);
    r.op("buyButtonYes", &shop_script::buyButtonYes);
    r.op("SELECT_THIS", &shop_script::SELECT_THIS);
    r.op("PLAY_BUTTON", &shop_script::PLAY_BUTTON);
    r.op("backButton", &shop_script::backButton);
    r.op("watchVideo", &shop_script::watchVideo);
    r.op("giveReward", &shop_script::giveReward);
    r.op("refreshCash", &shop_script::refreshCash);
}

/*
 * Checks the truck shop on a JSON scene with four trucks: stepping through them, buying,
 * selecting, rewards and the way in and out. Tests prepare progress through playerPrefz, load the
 * scene, call shop_script's handlers and compare what is visible with what is stored. The truck on
 * show and the truck selected are separate: stepping changes the first, while buying or playing
 * also changes the second. Values meant to be seen at start-up must be stored before the scene
 * loads.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "menu_world.h"
#include "menus/levelSelection.h"
#include "menus/shop_script.h"
#include "platform/ui/text.h"
#include "progress/playerPrefz.h"

using namespace binrun;
using binrun::test::MenuWorld;

namespace {

// Four trucks priced 0, 500, 1000, 2000 (or `prices`), the overlay open from the start.
std::string shopScene(const std::string& prices = "[0, 500, 1000, 2000]") {
    // `prices` is raw JSON and may be shorter than the row of trucks. The shop and levelSelection
    // both list /Shop, so what backButton hides is the same object that shopButton shows again.
    return R"({"objects": [
      {"name": "Sel", "components": [{"type": "levelSelection", "loadingPanel": "/Loading",
         "levelsParent": "/Levels", "listShop": ["/Shop"], "bgSound": "/Music", "buttonSound": "/Music",
         "M_LEVELS": "/Levels"}]},
      {"name": "Music", "components": [{"type": "AudioSource"}]},
      {"name": "Loading"},
      {"name": "Levels"},
      {"name": "Shop", "components": [{"type": "shop_script", "listWeapons": "/Shop/Items",
         "pricesWeapons": )" +
           prices + R"(, "buyButton": "/Shop/Buy", "selectButton": "/Shop/Select",
         "selected": "/Shop/Selected", "lockImage": "/Shop/Lock", "playButton": "/Shop/Play",
         "buyMSG": "/Shop/BuyPanel/Message", "buyPanel": "/Shop/BuyPanel", "myCash": "/Shop/Cash",
         "panelPurchaseAfter": "/Shop/NotEnough", "listShop": ["/Shop"]}],
       "children": [
         {"name": "Items", "children": [{"name": "T0"}, {"name": "T1"}, {"name": "T2"}, {"name": "T3"}]},
         {"name": "Buy"}, {"name": "Select"}, {"name": "Selected"}, {"name": "Lock"}, {"name": "Play"},
         {"name": "Cash", "components": [{"type": "Text"}]},
         {"name": "BuyPanel", "active": false, "children": [{"name": "Message", "components": [{"type": "Text"}]}]},
         {"name": "NotEnough", "active": false}]}
    ]})";
}

struct ShopTest : ::testing::Test {
    MenuWorld w;
    shop_script* shop = nullptr;
    void start(const std::string& scene = shopScene()) {
        // Tests that prepare unlocked trucks call this themselves beforehand; the second call then
        // leaves their values alone, which the test starting at truck 2 depends on.
        playerPrefz::onceInADevice();
        ASSERT_EQ(w.loadScene(scene), "");
        w.frames(1);
        shop = w.get<shop_script>("/Shop");
        ASSERT_NE(shop, nullptr);
    }
    // Which truck is on show: the one active child of Items (-1 when not exactly one).
    int onShow() const {
        // The count catches a truck left visible behind the next one: T0 and T1 together give -1
        // and not 1.
        int shown = -1, count = 0;
        for (int k = 0; k < 4; ++k)
            if (w.active("/Shop/Items/T" + std::to_string(k))) shown = k, ++count;
        return count == 1 ? shown : -1;
    }
    std::string cashText() const { return w.get<Text>("/Shop/Cash")->text; }
    // buy, select, lock, play: which are shown.
    std::array<bool, 4> controls() const {
        return {w.active("/Shop/Buy"), w.active("/Shop/Select"), w.active("/Shop/Lock"),
                w.active("/Shop/Play")};
    }
    // In the order of controls(): an owned truck offers select and play, a locked one buy and the
    // lock image, and the two sets have nothing in common.
    static constexpr std::array<bool, 4> owned{false, true, false, true};
    static constexpr std::array<bool, 4> locked{true, false, true, false};
};

TEST_F(ShopTest, AFreshDeviceOwnsAndShowsTheFirstTruck) {
    start();
    EXPECT_EQ(onShow(), 0);
    EXPECT_EQ(controls(), owned);
    EXPECT_FALSE(w.active("/Shop/Selected"));
    EXPECT_EQ(playerPrefz::getCurrentGun(), 0);
    EXPECT_EQ(playerPrefz::getCurrentSword(), 0);
    EXPECT_EQ(cashText(), "0$");
    // The first truck is already covered, so three steps to the right visit 1, 2 and 3 without
    // wrapping.
    for (int item = 1; item < 4; ++item) {
        shop->right();
        EXPECT_EQ(onShow(), item);
        EXPECT_EQ(controls(), locked) << item;
    }
}

TEST_F(ShopTest, TheRingWrapsAroundBothWays) {
    start();
    shop->left();
    EXPECT_EQ(onShow(), 3);
    EXPECT_EQ(shop->shownItem(), 3);
    shop->right();
    EXPECT_EQ(onShow(), 0);
    // Four steps from truck 0 make one full round of the ring.
    shop->right();
    shop->right();
    shop->right();
    shop->right();
    EXPECT_EQ(onShow(), 0);
}

TEST_F(ShopTest, PurchaseAtExactlyThePriceAndOneBelow) {
    struct Case {
        int cash;
        bool bought;
        int cashAfter;
    };
    // 500 against a price of 500 must succeed and leave 0; 499 must fail and leave the cash
    // untouched.
    for (Case c : {Case{500, true, 0}, Case{499, false, 499}}) {
        MenuWorld world;
        playerPrefz::onceInADevice();
        // Stored before the load so that the shop sees this amount from its first frame on.
        playerPrefz::setCash(c.cash);
        ASSERT_EQ(world.loadScene(shopScene()), "");
        world.frames(1);
        auto* s = world.get<shop_script>("/Shop");
        s->right();
        s->buyButtonFunc();
        EXPECT_TRUE(world.active("/Shop/BuyPanel"));
        EXPECT_EQ(world.get<Text>("/Shop/BuyPanel/Message")->text,
                  "Do you want to purchase this item for 500$?");
        s->buyButtonYes();
        EXPECT_EQ(playerPrefz::getCash(), c.cashAfter) << c.cash;
        EXPECT_EQ(playerPrefz::gunIsUnlocked(1), c.bought) << c.cash;
        // A refusal puts the message over the question and leaves both open; a purchase closes the
        // question and shows no message.
        EXPECT_EQ(world.active("/Shop/NotEnough"), !c.bought) << c.cash;
        EXPECT_EQ(world.active("/Shop/BuyPanel"), !c.bought) << c.cash;
        // Buying also selects: both stored choices move to truck 1, and after a refusal they stay
        // at 0.
        EXPECT_EQ(playerPrefz::getCurrentGun(), c.bought ? 1 : 0) << c.cash;
        EXPECT_EQ(playerPrefz::getCurrentSword(), c.bought ? 1 : 0) << c.cash;
        EXPECT_EQ(world.active("/Shop/Select"), c.bought) << c.cash;
        EXPECT_EQ(world.active("/Shop/Lock"), !c.bought) << c.cash;
        EXPECT_EQ(world.get<Text>("/Shop/Cash")->text, std::to_string(c.cashAfter) + "$") << c.cash;
        // Closes whatever is open: both panels after a refusal, none after a purchase, where the
        // call must do no harm.
        s->buyButtonNo();
        EXPECT_FALSE(world.active("/Shop/BuyPanel"));
        EXPECT_FALSE(world.active("/Shop/NotEnough"));
    }
}

// The stored item may hold any int (edited by hand, or written by an older game): stepping from it
// lands on the ring without wrapping past an int's limits.
TEST_F(ShopTest, StoredItemsAtTheLimitsStepOntoTheRing) {
    struct Case {
        int stored;
        bool toTheRight;
        int shown;
    };
    // Anything outside the ring enters it at an end: the first truck going right, the last going
    // left. Reducing modulo 4 would not do: the largest int leaves 3, and one step left of that is
    // 2, where 3 is expected; the smallest leaves 0, and one step right is 1, where 0 is expected.
    // Adding 1 to the largest int, or taking 1 from the smallest, would overflow.
    for (const Case c :
         {Case{std::numeric_limits<int>::max(), true, 0}, Case{std::numeric_limits<int>::min(), false, 3},
          Case{std::numeric_limits<int>::max(), false, 3}, Case{std::numeric_limits<int>::min(), true, 0}}) {
        MenuWorld world;
        playerPrefz::onceInADevice();
        playerPrefz::setCurrentSword(c.stored);
        ASSERT_EQ(world.loadScene(shopScene()), "");
        world.frames(1);
        auto* s = world.get<shop_script>("/Shop");
        c.toTheRight ? s->right() : s->left();
        EXPECT_EQ(s->shownItem(), c.shown) << c.stored;
    }
}

TEST_F(ShopTest, AVisitStartsAtTheLastSelectedTruck) {
    playerPrefz::onceInADevice();
    playerPrefz::unlockThisGun(2);
    // This value alone decides which truck is shown first. The unlock before it is what makes the
    // controls those of an owned truck.
    playerPrefz::setCurrentSword(2);
    start();
    EXPECT_EQ(onShow(), 2);
    EXPECT_EQ(controls(), owned);
}

TEST_F(ShopTest, VideoRewardsAddUpWithoutLimit) {
    start();
    for (int i = 0; i < 3; ++i) shop->watchVideo();
    // Three rewards of 150 each.
    EXPECT_EQ(playerPrefz::getCash(), 450);
    EXPECT_EQ(cashText(), "450$");
    // The next reward would end 50 above the largest int, so the sum has to be limited before it
    // is stored.
    playerPrefz::setCash(std::numeric_limits<int>::max() - 100);
    shop->watchVideo();
    EXPECT_EQ(playerPrefz::getCash(), std::numeric_limits<int>::max());  // tops out, never wraps
}

TEST_F(ShopTest, PlaySelectsTheTruckOnShowThenLoadsTheRun) {
    playerPrefz::onceInADevice();
    playerPrefz::unlockThisGun(3);
    start();
    // Left from truck 0 wraps to truck 3, which was unlocked above and so can be played.
    shop->left();
    EXPECT_EQ(playerPrefz::getCurrentGun(), 0);  // on show is not selected yet
    shop->PLAY_BUTTON();
    // Both stored choices must be in place when the run is requested, as the next scene has only
    // the stored progress to go by.
    EXPECT_EQ(playerPrefz::getCurrentGun(), 3);
    EXPECT_EQ(playerPrefz::getCurrentSword(), 3);
    EXPECT_TRUE(w.active("/Loading"));
    EXPECT_EQ(w.engine->scenes().requested(), 3);
}

TEST_F(ShopTest, BackHidesTheOverlayAndReopeningKeepsTheTruckOnShow) {
    start();
    shop->right();
    shop->backButton();
    EXPECT_FALSE(w.active("/Shop"));
    // Reopening goes through levelSelection, which merely shows the object again. The shop
    // component was not created anew, so it still holds truck 1.
    w.get<levelSelection>("/Sel")->shopButton();
    EXPECT_TRUE(w.active("/Shop"));
    EXPECT_EQ(onShow(), 1);
}

TEST_F(ShopTest, AMissingPriceIsReportedAndBuysNothing) {
    // 5000 is more than any price used in these tests, so a refusal cannot be put down to lack of
    // cash.
    playerPrefz::setCash(5000);
    start(shopScene("[0, 500]"));
    shop->left();  // truck 3 has no price
    shop->buyButtonFunc();
    // Called although the question did not open, so the answer handler has to cope with the
    // missing price on its own and may not rely on buyButtonFunc().
    shop->buyButtonYes();
    EXPECT_FALSE(w.active("/Shop/BuyPanel"));
    EXPECT_FALSE(playerPrefz::gunIsUnlocked(3));
    EXPECT_EQ(playerPrefz::getCash(), 5000);
    EXPECT_NE(w.logText().find("pricesWeapons has no price for item 3"), std::string::npos) << w.logText();
}

}  // namespace

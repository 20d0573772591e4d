#pragma once
// shop_script: the shop overlay of the level-selection scene. The player browses a ring of trucks
// (the children of `listWeapons`, exactly the one on show active), buys locked ones with cash, selects
// an owned one, earns cash from a rewarded video and starts the run from here.
//
// Item positions are the truck numbers the gameplay scene paints and tunes from: the shop writes the
// selection as both the current gun and the current sword, and starts each visit at the current sword.
// `pricesWeapons` holds a price per item position. `lockImage` and `playButton` are optional; every
// other reference is required.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/text.h"

class shop_script : public binrun::Component {
  public:
    static constexpr int videoReward = 150;

    binrun::ObjectRef listWeapons;
    std::vector<int> pricesWeapons;
    binrun::ObjectRef buyButton;
    binrun::ObjectRef selectButton;
    binrun::ObjectRef selected;
    binrun::ObjectRef lockImage;   // optional
    binrun::ObjectRef playButton;  // optional
    binrun::Ref<binrun::Text> buyMSG;
    binrun::ObjectRef buyPanel;
    binrun::Ref<binrun::Text> myCash;
    binrun::ObjectRef panelPurchaseAfter;
    std::vector<binrun::ObjectRef> listShop;

    void onStart() override;

    void left();
    void right();
    void buyButtonFunc();
    void buyButtonNo();
    void buyButtonYes();
    void SELECT_THIS();
    void PLAY_BUTTON();
    void backButton();
    // No ad network in this build: the reward is granted at once. A real video calls giveReward()
    // when it completes.
    void watchVideo();
    void giveReward();
    void refreshCash();

    int shownItem() const { return currentItem; }

    static void reflect(binrun::Reflect<shop_script>& r);

  private:
    void visi(int x);
    int itemCount() const;
    // The price of the item on show, or none (logged) when the scene lists no price for it.
    bool priceOfShown(int& price) const;

    int currentItem = 0;
};

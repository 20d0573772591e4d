/*
 * Builds small scenes as JSON text and checks what levelSelection makes of them: which level
 * buttons open, what a click stores and shows, and how modes, music and loading react. The text
 * helpers nest into one another (a button, a row of buttons, the whole scene), start() loads the
 * result and finds the component at /Sel, and the tests then click buttons or call the component
 * directly. Outcomes are read from the object tree and from the progress behind playerPrefz. That
 * progress must be initialised before the scene loads, which is why start() does both in that
 * order.
 */
#include <gtest/gtest.h>

#include "menu_world.h"
#include "menus/levelSelection.h"
#include "platform/ui/image.h"
#include "progress/playerPrefz.h"

using namespace binrun;
using binrun::test::MenuWorld;

namespace {

// A level button: Button + Image and a label child. `onClick` is its authored click list.
std::string levelButton(int n, const std::string& onClick = "[]") {
    // The number is spliced into the middle of the name, so 7 gives an object called "L7", the
    // name that at(7) looks up. `onClick` goes in as raw JSON and must itself be a valid array.
    return R"({"name": "L)" + std::to_string(n) +
           R"(", "components": [{"type": "Image", "sprite": "button_orange"},
               {"type": "Button", "onClick": )" +
           onClick + R"(}], "children": [{"name": "Label", "components": [{"type": "Text", "text": "n"}]}]})";
}

std::string selectionScene(const std::string& buttons, bool lock = true) {
    // With `lock` false the "lock2d" key is left out altogether instead of being set to an empty
    // name. Loading begins active and the list and shop objects inactive, so a test can tell that
    // the component hid the one and opened the others.
    return R"({"objects": [
      {"name": "Sel", "components": [{"type": "levelSelection", "loadingPanel": "/Loading",
         "levelsParent": "/Levels", "listShop": ["/Shop", "/ShopCamera"], "bgSound": "/Music",
         "buttonSound": "/Click", )" +
           std::string(lock ? R"("lock2d": "lock", )" : "") + R"("M_LEVELS": "/LevelList"}]},
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "menu_music", "output": "MainMixer/Music"}]},
      {"name": "Click", "components": [{"type": "AudioSource", "clip": "click", "output": "MainMixer/SFX"}]},
      {"name": "Loading"},
      {"name": "LevelList", "active": false},
      {"name": "Shop", "active": false},
      {"name": "ShopCamera", "active": false},
      {"name": "Levels", "children": [)" +
           buttons + R"(]}
    ]})";
}

std::string buttons(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        // The comma goes before an element, and not before the first, because JSON allows none at
        // the end of an array: buttons(2) gives L1,L2.
        if (i) s += ',';
        s += levelButton(i + 1);
    }
    return s;
}

struct LevelSelectionTest : ::testing::Test {
    MenuWorld w;
    levelSelection* sel = nullptr;
    // Returns void because gtest's ASSERT macros leave through a plain return.
    void start(const std::string& scene) {
        playerPrefz::onceInADevice();
        ASSERT_EQ(w.loadScene(scene), "");
        // One frame lets the component set up its buttons before a test looks at them.
        w.frames(1);
        sel = w.get<levelSelection>("/Sel");
        ASSERT_NE(sel, nullptr);
    }
    std::string at(int n) const { return std::string("/Levels/L").append(std::to_string(n)); }
    // Both entries of listShop must be visible, so a handler that opened just the first would not
    // count.
    bool shopOpen() const { return w.active("/Shop") && w.active("/ShopCamera"); }
};

TEST_F(LevelSelectionTest, TwentyOfTwentyFiveOpenAndTheRestShowTheLock) {
    playerPrefz::setOpenLevels(3);  // whatever was stored, the screen opens twenty
    start(selectionScene(buttons(25)));
    EXPECT_EQ(playerPrefz::getOpenLevels(), 20);
    for (int n = 1; n <= 25; ++n) {
        // The boundary is checked from both sides: 20 is the last open button and 21 the first
        // locked one.
        const bool open = n <= 20;
        EXPECT_EQ(w.get<Button>(at(n))->interactable, open) << n;
        EXPECT_EQ(w.get<Image>(at(n))->sprite.name, open ? "button_orange" : "lock") << n;
        EXPECT_EQ(w.active(at(n) + "/Label"), open) << n;
    }
    EXPECT_FALSE(w.click(at(21)));
    // Level 1 is what a fresh device holds, so the refused click on 21 stored nothing.
    EXPECT_EQ(playerPrefz::getCurrentLevel(1), 1);
    EXPECT_FALSE(shopOpen());
}

TEST_F(LevelSelectionTest, WithoutALockSpriteLockedButtonsAreOnlyRefused) {
    start(selectionScene(buttons(22), false));
    EXPECT_FALSE(w.get<Button>(at(21))->interactable);
    // The sprite swap and the hidden label belong to the lock sprite: without one, button 21 looks
    // like an open button and differs just in not being interactable.
    EXPECT_EQ(w.get<Image>(at(21))->sprite.name, "button_orange");
    EXPECT_TRUE(w.active(at(21) + "/Label"));
}

TEST_F(LevelSelectionTest, AnUnwiredButtonStoresItsLevelAndOpensTheShop) {
    start(selectionScene(buttons(2)));
    // Level 2 is clicked first because 1 is already stored on a fresh device; clicking 1
    // afterwards then shows that a lower level replaces a higher one.
    ASSERT_TRUE(w.click(at(2)));
    EXPECT_EQ(playerPrefz::getCurrentLevel(1), 2);
    EXPECT_TRUE(shopOpen());
    ASSERT_TRUE(w.click(at(1)));
    EXPECT_EQ(playerPrefz::getCurrentLevel(1), 1);
    EXPECT_FALSE(w.get<AudioSource>("/Click")->isPlaying());  // the handler has no click sound
}

TEST_F(LevelSelectionTest, AnAuthoredClickListStaysTheOnlyOne) {
    // The authored argument is 5 although the button is L1, so the stored level tells which
    // handler ran: 5 for the authored list, 1 for the one given to unwired buttons.
    const std::string wired =
        R"([{"target": "/Sel", "component": "levelSelection", "op": "playButtonSound"},
            {"target": "/Sel", "component": "levelSelection", "op": "levelPlay", "arg": 5}])";
    start(selectionScene(levelButton(1, wired)));
    // Two calls went in and two are left, so nothing was appended at start-up.
    EXPECT_EQ(w.get<Button>(at(1))->onClick.calls.size(), 2u);
    ASSERT_TRUE(w.click(at(1)));
    EXPECT_EQ(playerPrefz::getCurrentLevel(1), 5);
    EXPECT_TRUE(shopOpen());
    EXPECT_TRUE(w.get<AudioSource>("/Click")->isPlaying());
}

TEST_F(LevelSelectionTest, ModesOtherThanOneGoToTheShopWithTheStoredLevel) {
    start(selectionScene(buttons(2)));
    for (int mode : {0, 2}) {
        sel->M_mode(mode);
        EXPECT_TRUE(shopOpen()) << mode;
        EXPECT_FALSE(w.active("/LevelList")) << mode;
        EXPECT_EQ(playerPrefz::getCurrentLevel(1), 1) << mode;
        // Closing the shop by hand makes the second mode open it again by itself, and leaves it
        // closed for the check of mode 1 below.
        w.at("/Shop")->setActive(false);
        w.at("/ShopCamera")->setActive(false);
    }
    sel->M_mode(1);
    EXPECT_TRUE(w.active("/LevelList"));
    EXPECT_FALSE(shopOpen());
}

TEST_F(LevelSelectionTest, PlayShowsLoadingAndRequestsTheGameplayScene) {
    start(selectionScene(buttons(2)));
    EXPECT_FALSE(w.active("/Loading"));
    sel->realPlay();
    EXPECT_TRUE(w.active("/Loading"));
    // No frame follows realPlay(), so the check sees the pending request for scene 3 and not the
    // outcome of a load.
    EXPECT_EQ(w.engine->scenes().requested(), 3);
}

TEST_F(LevelSelectionTest, BackgroundMusicFollowsTheMusicSwitch) {
    start(selectionScene(buttons(1)));
    auto* music = w.get<AudioSource>("/Music");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->volume, 0.5f);

    MenuWorld quiet;
    // The switches are set after the second world is built, since building one puts them back to a
    // fresh launch, and before its scene loads, since the music is decided at start-up.
    statics_::music = false;
    statics_::sound = false;
    ASSERT_EQ(quiet.loadScene(selectionScene(buttons(1))), "");
    quiet.frames(1);
    auto* silent = quiet.get<AudioSource>("/Music");
    EXPECT_FALSE(silent->isPlaying());
    EXPECT_FLOAT_EQ(silent->volume, 0.0f);
    quiet.get<levelSelection>("/Sel")->playButtonSound();
    EXPECT_FALSE(quiet.get<AudioSource>("/Click")->isPlaying());
}

TEST_F(LevelSelectionTest, AButtonWithoutItsButtonStopsTheLayoutWithAMessage) {
    // The object without components comes first, ahead of a good button. The load itself still
    // succeeds, so the problem shows up in the log, under the path of the object concerned.
    start(selectionScene(R"({"name": "Broken"},)" + levelButton(2)));
    EXPECT_NE(w.logText().find("Button on the level button /Levels/Broken"), std::string::npos)
        << w.logText();
}

}  // namespace

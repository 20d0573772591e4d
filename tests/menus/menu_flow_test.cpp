// The menus as a player meets them, on the game's own scenes: launch, main menu, level selection, shop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/game_app.h"
#include "menus/adsController.h"
#include "platform/audio/audio_refs.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/playerPrefz.h"
#include "progress/statics_.h"
#include "support/taps.h"

using namespace binrun;

namespace {

// Progress stays in memory, so these tests neither read nor leave a record on disk; the exit test
// turns this off for an app of its own.
AppOptions freshLaunch() {
    AppOptions o;
    o.memoryStore = true;
    o.logToStderr = false;
    return o;
}

// `app` must be declared before `e`: members are initialised in declaration order, and the
// reference is taken from the finished app.
struct MenuFlowTest : ::testing::Test {
    GameApp app{freshLaunch()};
    Engine& e = app.engine();

    // A path that finds nothing counts as inactive, so this is usable for objects of a scene that
    // has been left.
    bool active(const std::string& path) {
        GameObject* o = e.findByPath(path);
        return o && o->activeInHierarchy();
    }
    // A finger's tap on the button, then a few frames (a load requested by it is done and started).
    void press(const std::string& path) {
        ASSERT_TAP(e, path);
        frames(3);
    }
    // The key stays down for a whole frame because the menus act on its release. The three frames
    // afterwards give a requested scene time to load and start.
    void backKey() {
        e.input().press("escape");
        app.frame();
        e.input().release("escape");
        frames(3);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app.frame();
    }
    // Counts game time and not frames, so waits can be written in the same seconds as the delays
    // they cover.
    void seconds(double s) {
        const double end = e.time().time + s;
        while (e.time().time < end) app.frame();
    }
    std::string text(const std::string& path) { return e.findByPath(path)->getComponent<Text>()->text; }
    // From launch to the level selection's mode panel.
    void toLevelSelection() {
        ASSERT_EQ(app.loadScene(0), "");
        // The start scene moves on after one second; the extra tenth leaves room for the load.
        seconds(1.1);
        ASSERT_EQ(e.scenes().activeIndex(), 1);
        press("/Canvas/ButtonPlay");
        ASSERT_EQ(e.scenes().activeIndex(), 2);
    }
};

TEST_F(MenuFlowTest, FromLaunchThroughTheShopToTheRunRequest) {
    ASSERT_EQ(app.loadScene(0), "");
    seconds(1.1);  // the start object moves on by itself
    EXPECT_EQ(e.scenes().activeIndex(), 1);
    // One load is the explicit one of scene 0, the other the start object's own move to scene 1.
    EXPECT_EQ(e.scenes().loadsDone(), 2);
    EXPECT_EQ(e.findObjectsOfType<adsController>().size(), 1u);
    EXPECT_EQ(e.store().get("initOnce"), 100);
    // Has to come after the start scene, which initialised the progress. 600 pays for the 500$
    // truck and leaves 100, so the later amounts differ from both the price and the starting sum.
    playerPrefz::setCash(600);  // earned in earlier runs

    press("/Canvas/ButtonPlay");
    EXPECT_EQ(e.scenes().activeIndex(), 2);
    EXPECT_FALSE(active("/Canvas/LoadingPanel"));
    EXPECT_EQ(playerPrefz::getOpenLevels(), 20);

    press("/Canvas/ModePanel/ButtonLevels");
    EXPECT_TRUE(active("/Canvas/LevelsPanel"));
    // tap() answers with a text saying why it was refused, so the check tells a locked button from
    // one that is missing.
    EXPECT_EQ(test::tap(e, "/Canvas/LevelsPanel/Levels/Level21"),
              "/Canvas/LevelsPanel/Levels/Level21 is not interactable");
    EXPECT_EQ(e.findByPath("/Canvas/LevelsPanel/Levels/Level21")->getComponent<Image>()->sprite.name,
              "button_locked");

    press("/Canvas/LevelsPanel/Levels/Level2");
    EXPECT_EQ(playerPrefz::getCurrentLevel(1), 2);
    ASSERT_TRUE(active("/Canvas/Shop"));
    EXPECT_TRUE(active("/Canvas/Shop/Items/Truck0"));
    EXPECT_EQ(text("/Canvas/Shop/Cash/Amount"), "600$");

    press("/Canvas/Shop/ButtonRight");
    EXPECT_TRUE(active("/Canvas/Shop/Items/Truck1"));
    // The truck on show is not owned yet, so the run cannot be started with it until it is bought.
    EXPECT_FALSE(active("/Canvas/Shop/ButtonPlay"));
    press("/Canvas/Shop/ButtonBuy");
    EXPECT_EQ(text("/Canvas/Shop/BuyPanel/Message"), "Do you want to purchase this item for 500$?");
    press("/Canvas/Shop/BuyPanel/ButtonYes");
    EXPECT_FALSE(active("/Canvas/Shop/BuyPanel"));
    EXPECT_EQ(text("/Canvas/Shop/Cash/Amount"), "100$");
    EXPECT_TRUE(playerPrefz::gunIsUnlocked(1));

    // A bare tap instead of press(): the frames press() adds would carry out the load, and the
    // pending request and the loading panel could no longer be seen.
    ASSERT_TAP(e, "/Canvas/Shop/ButtonPlay");
    EXPECT_EQ(e.scenes().requested(), 3);
    EXPECT_TRUE(active("/Canvas/LoadingPanel"));
    EXPECT_EQ(playerPrefz::getCurrentLevel(1), 2);
    EXPECT_EQ(playerPrefz::getCurrentGun(), 1);
    app.frame();
    // This frame carries out the request. Either the gameplay scene becomes active or the error
    // names build index 3; both show that the shop asked for the right scene.
    const bool gameplayLoaded = e.scenes().activeIndex() == 3;
    EXPECT_TRUE(gameplayLoaded || e.scenes().lastError().find("build index 3") != std::string::npos)
        << e.scenes().lastError();
}

TEST_F(MenuFlowTest, NotEnoughCashAsksAndTheBackKeyWalksBackOutOfEveryPanel) {
    toLevelSelection();
    press("/Canvas/ModePanel/ButtonLevels");
    press("/Canvas/LevelsPanel/Levels/Level1");
    // Stepping left from the first truck wraps round to the last one, whose price a fresh device
    // cannot pay.
    press("/Canvas/Shop/ButtonLeft");  // the red truck, 2000$
    press("/Canvas/Shop/ButtonBuy");
    press("/Canvas/Shop/BuyPanel/ButtonYes");
    EXPECT_TRUE(active("/Canvas/Shop/NotEnoughCash"));
    EXPECT_TRUE(active("/Canvas/Shop/BuyPanel"));

    // From here each back key undoes one layer: message and question together, then the shop, the
    // level list, the scene itself, and at the main menu it opens the exit question. The order
    // matters, because a handler acting too early would close two layers at once.
    backKey();
    EXPECT_FALSE(active("/Canvas/Shop/NotEnoughCash"));
    EXPECT_FALSE(active("/Canvas/Shop/BuyPanel"));
    EXPECT_TRUE(active("/Canvas/Shop"));
    backKey();
    EXPECT_FALSE(active("/Canvas/Shop"));
    EXPECT_TRUE(active("/Canvas/LevelsPanel"));
    backKey();
    EXPECT_FALSE(active("/Canvas/LevelsPanel"));
    EXPECT_EQ(e.scenes().activeIndex(), 2);
    backKey();
    EXPECT_EQ(e.scenes().activeIndex(), 1);
    backKey();
    EXPECT_TRUE(active("/Canvas/PanelExit"));  // the menu asks before leaving
}

TEST_F(MenuFlowTest, QuickRunGoesStraightToTheShopWithTheStoredLevel) {
    toLevelSelection();
    press("/Canvas/ModePanel/ButtonQuickRun");
    EXPECT_TRUE(active("/Canvas/Shop"));
    EXPECT_FALSE(active("/Canvas/LevelsPanel"));
    // Nobody chose a level on this route, so the shop opens with level 1, the value a fresh device
    // stores.
    EXPECT_EQ(playerPrefz::getCurrentLevel(1), 1);
    // The selection marker shows for the truck just chosen, and goes with the next one shown.
    EXPECT_FALSE(active("/Canvas/Shop/Selected"));
    press("/Canvas/Shop/ButtonSelect");
    // ButtonSelect turns the marker on for the truck on show; moving to another truck must clear
    // it, or it would claim a choice that was not made.
    EXPECT_TRUE(active("/Canvas/Shop/Selected"));
    press("/Canvas/Shop/ButtonRight");
    EXPECT_FALSE(active("/Canvas/Shop/Selected"));
}

TEST_F(MenuFlowTest, MusicSwitchedOffStaysOffAcrossScenes) {
    ASSERT_EQ(app.loadScene(1), "");
    press("/Canvas/ButtonMusic");
    EXPECT_FALSE(statics_::music);
    EXPECT_EQ(AudioMixerRef{"MainMixer"}.getFloat("vM"), -80.0f);
    press("/Canvas/ButtonPlay");
    ASSERT_EQ(e.scenes().activeIndex(), 2);
    // This scene has its own AudioSource, which has to consult the static switch when it starts.
    EXPECT_FALSE(e.findByPath("/LevelSelection/Music")->getComponent<AudioSource>()->isPlaying());
    backKey();  // to the main menu
    ASSERT_EQ(e.scenes().activeIndex(), 1);
    // The main menu was loaded anew, so its icon was rebuilt from the switch and not carried over
    // from the earlier visit.
    EXPECT_EQ(e.findByPath("/Canvas/ButtonMusic")->getComponent<Image>()->overrideSprite.name, "music_off");
    EXPECT_EQ(AudioMixerRef{"MainMixer"}.getFloat("vM"), -80.0f);
}

TEST_F(MenuFlowTest, ExitYesQuitsAndClosesTheProgressRecord) {
    // The process id keeps test runs going on at the same time out of each other's folder; the
    // removal below clears what an earlier process with the same id may have left.
    const auto dir =
        std::filesystem::temp_directory_path() / ("binrun_menus_exit_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    AppOptions o = freshLaunch();
    o.memoryStore = false;
    o.dataDir = dir.string();
    {
        // The inner block destroys this app before the record is opened again, so the value read
        // below comes from the file and not from a live app.
        GameApp onDisk(o);
        ASSERT_EQ(onDisk.loadScene(1), "");
        // The amount lands in onDisk's store although the fixture's own app is alive as well, as
        // the reopened record shows.
        playerPrefz::setCash(321);
        Engine& d = onDisk.engine();
        ASSERT_TAP(d, "/Canvas/ButtonExit");
        ASSERT_TAP(d, "/Canvas/PanelExit/ButtonYes");
        onDisk.frame();
        EXPECT_TRUE(d.device().quitRequested());
        // Checked while the app still exists: the frame that handled the quit has closed the
        // record, without waiting for the destructor.
        EXPECT_FALSE(onDisk.store().persistent());
    }
    ProgressStore reopened = ProgressStore::open((dir / "progress.db").string());
    EXPECT_EQ(reopened.get("CASH"), 321);
    std::filesystem::remove_all(dir);
}

}  // namespace

/*
 * Drives the mainMenu component in a small JSON scene and checks its switches, panels, back key
 * and links to the outside. The fixture loads the scene, runs a frame and keeps the component;
 * tests then click the icons, press keys or call the handlers directly. Effects are read from four
 * places: the object tree, the audio mixers, the pending scene request and the simulated device.
 * The music and sound switches are static and outlive a scene, so a test that wants them off at
 * start sets them after its MenuWorld exists and before the scene loads.
 */
#include <gtest/gtest.h>

#include "menu_world.h"
#include "menus/mainMenu.h"
#include "platform/ui/image.h"

using namespace binrun;
using binrun::test::MenuWorld;

namespace {

// The menu with two further mixers; `others` replaces that list.
std::string menuScene(const std::string& others = R"(["VehicleMixer", "AmbienceMixer"])") {
    // `others` is pasted in as a JSON array, so "[]" leaves the menu with its main mixer alone.
    // The two icons carry authored calls to music and soundFX, which lets w.click() take the whole
    // route from button to handler. Loading begins active and the two panels inactive, so hiding
    // and showing are both observable.
    return R"({"objects": [
      {"name": "Menu", "components": [{"type": "mainMenu",
         "loadingPanel": "/Loading", "PanelExit": "/Exit", "PanelMoreGames": "/More",
         "buttonSound": "/Click", "I_Music": "/MusicIcon", "I_Sound": "/SoundIcon",
         "S_MusicOff": "music_off", "S_SoundOff": "sound_off",
         "MainAudioMixer": "MainMixer", "otherMasterAudioMixers": )" +
           others + R"(}]},
      {"name": "Click", "components": [{"type": "AudioSource", "clip": "click", "output": "MainMixer/SFX"}]},
      {"name": "MusicIcon", "components": [{"type": "Image", "sprite": "music_on"},
         {"type": "Button", "onClick": [{"target": "/Menu", "component": "mainMenu", "op": "music"}]}]},
      {"name": "SoundIcon", "components": [{"type": "Image", "sprite": "sound_on"},
         {"type": "Button", "onClick": [{"target": "/Menu", "component": "mainMenu", "op": "soundFX"}]}]},
      {"name": "Loading"},
      {"name": "Exit", "active": false},
      {"name": "More", "active": false}
    ]})";
}

struct MainMenuTest : ::testing::Test {
    MenuWorld w;
    mainMenu* menu = nullptr;
    void start(const std::string& scene = menuScene()) {
        ASSERT_EQ(w.loadScene(scene), "");
        w.frames(1);
        menu = w.get<mainMenu>("/Menu");
        ASSERT_NE(menu, nullptr);
    }
    // The override lies over the authored sprite and is empty while the switch is on; tests
    // therefore check for the "on" icon with EXPECT_FALSE. The path must lead to an object with an
    // Image, as the result is dereferenced unchecked.
    const SpriteRef& override(const char* icon) { return w.get<Image>(icon)->overrideSprite; }
    bool clickPlaying() { return w.get<AudioSource>("/Click")->isPlaying(); }
};

TEST_F(MainMenuTest, StartRestoresSpeedHidesLoadingAndAppliesTheSwitches) {
    w.engine->setTimeScale(0.001f);  // as a finished run leaves it
    start();
    EXPECT_FLOAT_EQ(w.engine->time().timeScale, 1.0f);
    EXPECT_FALSE(w.active("/Loading"));
    // mixer() returns an optional, and an empty one equals no number, so a missing parameter fails
    // here instead of passing as 0.
    EXPECT_EQ(MenuWorld::mixer("MainMixer", "vM"), 0.0f);
    EXPECT_EQ(MenuWorld::mixer("MainMixer", "vFX"), 0.0f);
    // Further mixers sit at 5 when sound is on, while the main mixer's parameters sit at 0; both
    // go to -80 when switched off.
    EXPECT_EQ(MenuWorld::mixer("VehicleMixer", "Master"), 5.0f);
    EXPECT_EQ(MenuWorld::mixer("AmbienceMixer", "Master"), 5.0f);
    EXPECT_FALSE(override("/MusicIcon"));
}

TEST_F(MainMenuTest, MusicToggleSwapsTheIconAndTheMusicLevelOnly) {
    start();
    ASSERT_TRUE(w.click("/MusicIcon"));
    EXPECT_FALSE(statics_::music);
    EXPECT_EQ(override("/MusicIcon").name, "music_off");
    EXPECT_EQ(MenuWorld::mixer("MainMixer", "vM"), -80.0f);
    // Effects and the further mixers follow the sound switch, so the music toggle must leave them
    // where start-up put them.
    EXPECT_EQ(MenuWorld::mixer("MainMixer", "vFX"), 0.0f);
    EXPECT_EQ(MenuWorld::mixer("VehicleMixer", "Master"), 5.0f);

    ASSERT_TRUE(w.click("/MusicIcon"));
    EXPECT_TRUE(statics_::music);
    EXPECT_FALSE(override("/MusicIcon"));
    EXPECT_EQ(MenuWorld::mixer("MainMixer", "vM"), 0.0f);
}

TEST_F(MainMenuTest, SoundOffSilencesEffectsEveryFurtherMixerAndTheClick) {
    start();
    ASSERT_TRUE(w.click("/SoundIcon"));
    EXPECT_EQ(override("/SoundIcon").name, "sound_off");
    EXPECT_EQ(MenuWorld::mixer("MainMixer", "vFX"), -80.0f);
    EXPECT_EQ(MenuWorld::mixer("VehicleMixer", "Master"), -80.0f);
    EXPECT_EQ(MenuWorld::mixer("AmbienceMixer", "Master"), -80.0f);
    EXPECT_EQ(MenuWorld::mixer("MainMixer", "vM"), 0.0f);
    // The click is asked for directly because the icon's own call list holds soundFX and no click
    // sound. The same call after sound is back on does play, which shows that the silence here
    // comes from the switch.
    menu->playButtonSound();
    EXPECT_FALSE(clickPlaying());

    ASSERT_TRUE(w.click("/SoundIcon"));
    EXPECT_FALSE(override("/SoundIcon"));
    EXPECT_EQ(MenuWorld::mixer("MainMixer", "vFX"), 0.0f);
    EXPECT_EQ(MenuWorld::mixer("VehicleMixer", "Master"), 5.0f);
    EXPECT_EQ(MenuWorld::mixer("AmbienceMixer", "Master"), 5.0f);
    menu->playButtonSound();
    EXPECT_TRUE(clickPlaying());
}

TEST_F(MainMenuTest, SwitchesLeftOffInAnEarlierSceneAreAppliedAtStart) {
    // Set between the building of the fixture's world, which resets the switches, and start(),
    // whose first frame applies them.
    statics_::music = false;
    statics_::sound = false;
    start();
    EXPECT_EQ(override("/MusicIcon").name, "music_off");
    EXPECT_EQ(override("/SoundIcon").name, "sound_off");
    EXPECT_EQ(MenuWorld::mixer("MainMixer", "vM"), -80.0f);
    EXPECT_EQ(MenuWorld::mixer("MainMixer", "vFX"), -80.0f);
    EXPECT_EQ(MenuWorld::mixer("VehicleMixer", "Master"), -80.0f);
}

TEST_F(MainMenuTest, NoFurtherMixersChangesOnlyTheMainMixer) {
    MenuWorld::mixer("VehicleMixer", "Master");  // exists, at its authored level
    // -3 is neither of the two levels the menu writes to a further mixer, 5 and -80, so a write
    // from start-up or from soundFX() would be visible in the last check.
    AudioMixerRef{"VehicleMixer"}.setFloat("Master", -3);
    start(menuScene("[]"));
    menu->soundFX();
    EXPECT_EQ(MenuWorld::mixer("MainMixer", "vFX"), -80.0f);
    EXPECT_EQ(MenuWorld::mixer("VehicleMixer", "Master"), -3.0f);
}

TEST_F(MainMenuTest, BackKeyOpensTheExitQuestionAndNoClosesBothPanels) {
    start();
    w.engine->input().press("escape");
    w.frames(1);
    EXPECT_FALSE(w.active("/Exit"));  // on release, as the phone's back key arrives
    w.engine->input().release("escape");
    w.frames(1);
    EXPECT_TRUE(w.active("/Exit"));
    // Press and release fall within a single frame here, unlike above, and the key must still be
    // noticed.
    w.engine->input().press("escape");
    w.engine->input().release("escape");
    w.frames(1);
    EXPECT_TRUE(w.active("/Exit"));  // a second press leaves it open

    // The more-games panel is opened while the exit question is still showing, so ButtonNo_Exit
    // has two panels to close.
    menu->ButtonMoreGames();
    EXPECT_TRUE(w.active("/More"));
    menu->ButtonNo_Exit();
    EXPECT_FALSE(w.active("/Exit"));
    EXPECT_FALSE(w.active("/More"));

    // With the more-games question open, back closes it rather than asking to leave on top of it.
    menu->ButtonMoreGames();
    w.engine->input().press("escape");
    w.engine->input().release("escape");
    w.frames(1);
    EXPECT_FALSE(w.active("/More"));
    EXPECT_FALSE(w.active("/Exit"));
}

TEST_F(MainMenuTest, PlayRequestsLevelSelectionAndShowsLoading) {
    start();
    menu->playButton();
    // Scene 2 is requested but not loaded, since no frame runs after the call; the loading panel
    // is already visible by then.
    EXPECT_EQ(w.engine->scenes().requested(), 2);
    EXPECT_TRUE(w.active("/Loading"));
}

TEST_F(MainMenuTest, ExitYesAsksTheDeviceToQuit) {
    start();
    menu->ButtonExit();
    menu->ButtonYes_Exit();
    EXPECT_TRUE(w.engine->device().quitRequested());
}

TEST_F(MainMenuTest, MoreGamesOpensTheMakersPageForThePlatform) {
    struct Case {
        RuntimePlatform platform;
        std::vector<std::string> opened;
    };
    // The ids hold characters with a meaning in a URL. A space becomes %20, & becomes %26 and /
    // becomes %2F; left as it is, the & in "Bin Run & Co" would end the id after "Bin Run ". The
    // two desktop platforms expect no page.
    const Case cases[] = {
        {RuntimePlatform::Android, {"https://play.google.com/store/apps/developer?id=Bin%20Run%20%26%20Co"}},
        {RuntimePlatform::IPhonePlayer, {"https://play.google.com/store/apps/developer?id=BinRun%2FiOS"}},
        {RuntimePlatform::LinuxPlayer, {}},
        {RuntimePlatform::WindowsEditor, {}},
    };
    for (const Case& c : cases) {
        // A new world for each case gives a device whose list of opened pages is empty, so a page
        // from the previous platform cannot satisfy the comparison.
        MenuWorld world;
        Device& d = world.engine->device();
        d.platform = c.platform;
        d.developerIdAndroid = "Bin Run & Co";
        d.developerIdIOS = "BinRun/iOS";
        ASSERT_EQ(world.loadScene(menuScene()), "");
        world.frames(1);
        auto* m = world.get<mainMenu>("/Menu");
        m->ButtonMoreGames();
        m->ButtonYes_MoreGames();
        EXPECT_EQ(d.openedUrls(), c.opened) << platformName(c.platform);
        // The panel closes on the desktop platforms too, where no page was opened.
        EXPECT_FALSE(world.active("/More"));
    }
}

TEST_F(MainMenuTest, RateOpensTheDetailsPageOnAndroidOnly) {
    start();
    menu->ButtonRate();
    EXPECT_TRUE(w.engine->device().openedUrls().empty());
    // The platform changes while the scene is running, so ButtonRate must look at it on each call
    // and not remember it from start-up. Comparing the complete list afterwards also shows that
    // the first call added nothing.
    w.engine->device().platform = RuntimePlatform::Android;
    menu->ButtonRate();
    EXPECT_EQ(w.engine->device().openedUrls(),
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=org.binrun.game"});
}

}  // namespace

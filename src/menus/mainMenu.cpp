/*
 * Runs the main menu: buttons and the back key switch panels, load level selection or change the
 * two sound switches in statics_. Those switches are the source of truth: music() and soundFX()
 * flip one and call refreshSounds(), which rewrites the icons, mixer levels and listener volume
 * from both. onStart() calls it as well, so the screen matches whatever the switches held on
 * arrival. Leaving takes two steps: ButtonExit() opens the question and ButtonYes_Exit() asks the
 * device to quit.
 */
#include "menus/mainMenu.h"

#include "level_run/run_time_scale.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/engine.h"
#include "progress/statics_.h"

using namespace binrun;

void mainMenu::onStart() {
    // A finished run leaves game time nearly frozen; the menu runs at normal speed.
    engine().setTimeScale(run_time_scale::kPlaying);
    loadingPanel->setActive(false);
    refreshSounds();
}

void mainMenu::onUpdate() {
    // The phone's back key arrives as escape: it closes the more-games question first, else it asks
    // whether to leave (and leaves that question open).
    if (!engine().input().getKeyUp("escape")) return;
    if (PanelMoreGames->activeInHierarchy())
        PanelMoreGames->setActive(false);
    else
        ButtonExit();
}

void mainMenu::playButtonSound() {
    // The click is skipped outright when sound is off, so its silence does not depend on the mixer
    // level.
    if (!statics_::sound) return;
    buttonSound->stop();
    buttonSound->play();
}

void mainMenu::playButton() {
    engine().scenes().loadScene(statics_::scene_number_levelSelection);
    loadingPanel->setActive(true);
}

void mainMenu::music() {
    // The flip has to come before refreshSounds(), which reads the switch; the other way round the
    // icon and the mixer would show the old state.
    statics_::music = !statics_::music;
    refreshSounds();
}

void mainMenu::soundFX() {
    statics_::sound = !statics_::sound;
    refreshSounds();
}

// Changes the mixer alone and leaves the music switch as it is, so the next refreshSounds()
// replaces this value with 0 or -80.
void mainMenu::SetMusic(int vol) {
    MainAudioMixer.setFloat("vM", static_cast<float>(vol));
}

void mainMenu::SetFX(int vol) {
    MainAudioMixer.setFloat("vFX", static_cast<float>(vol));
}

void mainMenu::SetOtherMasterMixers(int vol) {
    for (const AudioMixerRef& m : otherMasterAudioMixers) m.setFloat("Master", static_cast<float>(vol));
}

void mainMenu::refreshSounds() {
    // A run with the music off leaves the game's listener silent; here the mixers do the muting, or
    // the menu's clicks (and its music, switched back on) would never be heard.
    AudioListener::setVolume(1);
    if (statics_::music) {
        // Clearing the override brings back the sprite set on the image itself, which is why only
        // the "off" picture needs a field.
        I_Music->overrideSprite = {};
        SetMusic(0);
    } else {
        I_Music->overrideSprite = S_MusicOff;
        SetMusic(-80);
    }
    // The two switches act independently: music off with sound on gives "vM" -80, "vFX" 0 and
    // "Master" 5.
    if (statics_::sound) {
        I_Sound->overrideSprite = {};
        SetFX(0);
        // As an amplitude, +5 dB is about 1.8 times the level, and the -80 dB used below is one
        // ten-thousandth of it.
        SetOtherMasterMixers(5);
    } else {
        I_Sound->overrideSprite = S_SoundOff;
        SetFX(-80);
        SetOtherMasterMixers(-80);
    }
}

void mainMenu::ButtonRate() {
    statics_::rateUsS();
}

void mainMenu::ButtonExit() {
    PanelExit->setActive(true);
}

void mainMenu::ButtonYes_Exit() {
    // The app closes the progress record when it sees the request; every value is already committed.
    engine().device().quit();
}

void mainMenu::ButtonNo_Exit() {
    // Both panels are closed, so this one operation can answer No to either question.
    PanelMoreGames->setActive(false);
    PanelExit->setActive(false);
}

void mainMenu::ButtonMoreGames() {
    PanelMoreGames->setActive(true);
}

std::string mainMenu::moreGamesUrl() {
    const Device& d = binrun::engine().device();
    std::string id;
    if (d.platform == RuntimePlatform::Android)
        id = d.developerIdAndroid;
    else if (d.platform == RuntimePlatform::IPhonePlayer)
        id = d.developerIdIOS;
    else
        return "";
    // The id becomes a query value, where a raw space or & would break the address;
    // percent-encoding turns "A B" into "A%20B".
    return "https://" + d.storeHost + "/store/apps/developer?id=" + percentEncode(id);
}

void mainMenu::ButtonYes_MoreGames() {
    // With an empty address nothing is opened and the press just closes the question.
    if (const std::string url = moreGamesUrl(); !url.empty()) engine().device().openURL(url);
    PanelMoreGames->setActive(false);
}

void mainMenu::reflect(Reflect<mainMenu>& r) {
    r.field("loadingPanel", &mainMenu::loadingPanel);
    r.field("PanelExit", &mainMenu::PanelExit);
    r.field("PanelMoreGames", &mainMenu::PanelMoreGames);
    r.field("buttonSound", &mainMenu::buttonSound);
    r.field("I_Music", &mainMenu::I_Music);
    r.field("I_Sound", &mainMenu::I_Sound);
    r.field("S_MusicOff", &mainMenu::S_MusicOff);
    r.field("S_SoundOff", &mainMenu::S_SoundOff);
    r.field("MainAudioMixer", &mainMenu::MainAudioMixer);
    r.field("otherMasterAudioMixers", &mainMenu::otherMasterAudioMixers);
    r.op("playButtonSound", &mainMenu::playButtonSound);
    r.op("playButton", &mainMenu::playButton);
    r.op("music", &mainMenu::music);
    r.op("soundFX", &mainMenu::soundFX);
    r.op("SetMusic", &mainMenu::SetMusic);
    r.op("SetFX", &mainMenu::SetFX);
    r.op("SetOtherMasterMixers", &mainMenu::SetOtherMasterMixers);
    r.op("ButtonRate", &mainMenu::ButtonRate);
    r.op("ButtonExit", &mainMenu::ButtonExit);
    r.op("ButtonYes_Exit", &mainMenu::ButtonYes_Exit);
    r.op("ButtonNo_Exit", &mainMenu::ButtonNo_Exit);
    r.op("ButtonMoreGames", &mainMenu::ButtonMoreGames);
    r.op("ButtonYes_MoreGames", &mainMenu::ButtonYes_MoreGames);
    // The operations from here to the end have empty bodies. Removing one would leave a button
    // that still names it without an operation to call.
    r.op("ButtonSettings", &mainMenu::ButtonSettings);
    r.op("settings1", &mainMenu::settings1);
    r.op("exit_and_ads1", &mainMenu::exit_and_ads1);
    r.op("buttonDeleteALL", &mainMenu::buttonDeleteALL);
    r.op("ShowIcon", &mainMenu::ShowIcon);
    r.op("HideIcon", &mainMenu::HideIcon);
    r.op("SetMusicVolume", &mainMenu::SetMusicVolume);
    r.op("SetSFXVolume", &mainMenu::SetSFXVolume);
}

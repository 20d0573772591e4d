#pragma once
// mainMenu: the main menu screen (build index 1). Play leads to level selection; the music and sound
// toggles flip the app-wide switches and apply them to the toggle icons and the audio mixers; exit and
// more-games each ask first; the back key opens the exit question.
//
// Mixer values are decibels: 0 leaves "vM"/"vFX" as authored, -80 silences any parameter, and the
// further mixers' "Master" runs at +5 while sound is on. Every reference is set in the scene.

#include <string>
#include <vector>

#include "platform/audio/audio_refs.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/image.h"
#include "platform/ui/sprite.h"

class mainMenu : public binrun::Component {
  public:
    binrun::ObjectRef loadingPanel;
    binrun::ObjectRef PanelExit;
    binrun::ObjectRef PanelMoreGames;
    binrun::Ref<binrun::AudioSource> buttonSound;
    binrun::Ref<binrun::Image> I_Music;
    binrun::Ref<binrun::Image> I_Sound;
    binrun::SpriteRef S_MusicOff;
    binrun::SpriteRef S_SoundOff;
    binrun::AudioMixerRef MainAudioMixer;
    std::vector<binrun::AudioMixerRef> otherMasterAudioMixers;

    void onStart() override;
    void onUpdate() override;

    void playButtonSound();
    void playButton();
    void music();
    void soundFX();
    void SetMusic(int vol);
    void SetFX(int vol);
    void SetOtherMasterMixers(int vol);
    void ButtonRate();
    void ButtonExit();
    void ButtonYes_Exit();
    void ButtonNo_Exit();
    void ButtonMoreGames();
    void ButtonYes_MoreGames();
    // Kept for the buttons that still name them; they do nothing.
    void ButtonSettings() {}
    void settings1() {}
    void exit_and_ads1() {}
    void buttonDeleteALL() {}
    void ShowIcon() {}
    void HideIcon() {}
    void SetMusicVolume(float) {}
    void SetSFXVolume(float) {}

    // The maker's page on the store for this platform: Android and iPhone each have their own
    // developer id; empty on any other platform.
    static std::string moreGamesUrl();

    static void reflect(binrun::Reflect<mainMenu>& r);

  private:
    void refreshSounds();
};

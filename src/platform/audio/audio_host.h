#pragma once
// AudioHost: the engine system that owns the game's AudioSystem, its clips by name and its mixers.
//
// Mixers live for the whole run (their settings carry across scene loads): "MainMixer" exposes "vM"
// (its "Music" group) and "vFX" (its "SFX" group); any other mixer a scene names is created on first
// use with one exposed parameter "Master" on its root group. Clips by name are synthesised
// (ClipSynth) or read from assets/audio/NAME.wav, once; a synthesised clip's samples are made only
// when the backend reads them (the silent one never does). Each frame's draw hook moves the listener to
// the AudioListener (or the main camera) and advances the sounds in real time.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_ids.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine_system.h"

#include "platform/core/handle.h"

namespace binrun {

class Log;
class AudioSource;
class AudioListener;

class AudioHost : public EngineSystem {
  public:
    explicit AudioHost(std::unique_ptr<AudioBackend> backend = nullptr, std::string assetsDir = "");
    AudioSystem& audio() { return audio_; }

    // The clip of that name, made or loaded on first use; invalid (and logged once) when unknown.
    AudioClipId clip(const std::string& name);
    AudioMixer* mixer(const std::string& name);  // created on first use as described above
    // The mixers made so far ("MainMixer" first, then in order of first use).
    const std::vector<std::string>& mixerNames() const { return mixerNames_; }
    // "Mixer/Group" or "Mixer" (its root group). None when empty.
    std::optional<AudioMixerGroupRef> group(const std::string& mixerSlashGroup);

    void setListenerVolume(float v) { audio_.setListenerVolume(v); }
    float listenerVolume() const { return audio_.listenerVolume(); }

    void draw(Engine& engine) override;
    // After a scene load: the clips of all its sources, shown or not, are made now, with the scene;
    // made when an object first shows, they would stall that frame of play. The long synthesised
    // clips no source has then (the last scene's music) let their samples go, made again when asked.
    void frameEnd(Engine& engine) override;

    // Enabled sources and listeners announce themselves, so a frame never scans the scene for them.
    void sourceEnabled(AudioSource& s);
    void sourceDisabled(AudioSource& s);
    void listenerEnabled(AudioListener& l);
    void listenerDisabled(AudioListener& l);

  private:
    AudioSystem audio_;
    std::string assetsDir_;
    std::map<std::string, AudioClipId> clips_;
    std::vector<Ref<AudioSource>> sources_;      // enabled sources, followed each frame when spatial
    std::vector<Ref<AudioListener>> listeners_;  // the last enabled one hears
    std::vector<std::string> mixerNames_;
    int clipsMadeForLoad_ = 0;                       // the scene load whose sources' clips are made
    static constexpr double kLongClipSeconds = 2.0;  // shorter clips are kept: little to gain
};

}  // namespace binrun

#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/clip_samples.h"

namespace binrun {

// The game's short sounds, synthesised in code (mono, 44.1 kHz, peak below 1). The same name always
// gives the same samples. Names:
//   "click"       soft button click                "pickup"      bright two-note chime
//   "fail"        descending jingle                "pass"        rising jingle
//   "extra_time"  upward blip                      "hiss"        hydraulic hiss of the pickup arm
//   "engine"      1 s engine hum, loops seamlessly; the caller varies its pitch with speed
//   "menu_music"  cheerful 4-bar tune, loops seamlessly (melody and bass)
//   "run_music"   quicker 4-bar tune for the run, loops seamlessly (melody, bass, light ticks)
//   "task_complete" quick bright three-note arpeggio for a finished task
//   "baby_happy"  two soft coos, loops seamlessly  "baby_giggle" a short giggle
//   "baby_cry"    two wails with a gasp between, loops seamlessly
class ClipSynth {
  public:
    static constexpr int kSampleRate = 44100;

    static const std::vector<std::string_view>& names();
    // The named clip, or nothing for a name not in names().
    static std::optional<AudioClip> make(std::string_view name);
    // The named clip's samples as a backend reads them (the same as make(name)'s, as 16-bit PCM),
    // made only when read; null for a name not in names().
    static std::unique_ptr<ClipSamples> samples(std::string_view name);
};

}  // namespace binrun

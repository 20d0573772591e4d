#pragma once
// soundManager: the gameplay scene's feedback sounds. It plays the task sound (never over itself: a
// request while it still plays is dropped, not queued) and the baby of the on-foot levels: a looping
// contented sound with an extra one at random intervals (the step sequence "happy2", 1-5 s, then the
// sound, then 4-12 s, then a fresh cycle), and crying on its own source.
//
// The last created one is `instance`. Every sound source is a required scene reference, as is
// taskClips[0], the task sound (the only clip ever played).

#include <vector>

#include "platform/audio/audio_refs.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

class soundManager : public binrun::Component {
  public:
    static inline binrun::Ref<soundManager> instance;

    std::vector<binrun::AudioClipRef> taskClips;
    binrun::Ref<binrun::AudioSource> taskCompAS;
    binrun::Ref<binrun::AudioSource> babyCry;
    binrun::Ref<binrun::AudioSource> babyHappy1;  // contented, looped
    binrun::Ref<binrun::AudioSource> babyHappy2;  // the extra contented sound of each cycle

    void onAwake() override;
    void onStart() override;

    void playTaskCompSound();
    // Always 0: the task sound is the first clip whatever the list.
    int getIndex(const std::vector<binrun::AudioClipRef>& arr) const;

    void happyLevel();
    void happyStop();
    void cryStart();
    void cryStop();
    binrun::Sequence happy2();
    static void reflect(binrun::Reflect<soundManager>& r);
};

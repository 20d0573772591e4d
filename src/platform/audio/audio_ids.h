#pragma once

#include <cstdint>

namespace binrun {

// A clip kept by the audio system; 0 is none. Clips live as long as the system.
struct AudioClipId {
    uint32_t value = 0;
    bool valid() const { return value != 0; }
    friend bool operator==(AudioClipId, AudioClipId) = default;
};

// A mixer kept by the audio system; 0 is none. Mixers live as long as the system, so their
// settings carry across scene loads.
struct AudioMixerId {
    uint32_t value = 0;
    bool valid() const { return value != 0; }
    friend bool operator==(AudioMixerId, AudioMixerId) = default;
};

// A group of a mixer that a source is routed to.
struct AudioMixerGroupRef {
    AudioMixerId mixer;
    int group = 0;
    friend bool operator==(AudioMixerGroupRef, AudioMixerGroupRef) = default;
};

// A source created by the caller. The generation makes a handle kept past destroySource read as
// dead instead of reaching whatever source reuses the slot. generation 0 is none.
struct AudioSourceId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool valid() const { return generation != 0; }
    friend bool operator==(AudioSourceId, AudioSourceId) = default;
};

}  // namespace binrun

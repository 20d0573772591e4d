/*
 * Adds the source and listener components to a registry, each under its class name.
 */
#include "platform/audio/audio_types.h"

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"

namespace binrun {

void registerAudioTypes(Registry& r) {
    r.add<AudioSource>("AudioSource");
    r.add<AudioListener>("AudioListener");
}

}  // namespace binrun

/*
 * Announces enabled listeners to the AudioHost and passes the global volume through to it. Without
 * an engine or host, announcing does nothing and the volume reads 1.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_host.h"
#include "platform/core/engine.h"

namespace binrun {

void AudioListener::onEnable() {
    if (AudioHost* h = Engine::current() ? Engine::current()->system<AudioHost>() : nullptr)
        h->listenerEnabled(*this);
}

void AudioListener::onDisable() {
    if (AudioHost* h = Engine::current() ? Engine::current()->system<AudioHost>() : nullptr)
        h->listenerDisabled(*this);
}

float AudioListener::volume() {
    Engine* e = Engine::current();
    AudioHost* h = e ? e->system<AudioHost>() : nullptr;
    return h ? h->listenerVolume() : 1.0f;
}

void AudioListener::setVolume(float v) {
    // A volume set while there is no host is dropped, not kept for later.
    Engine* e = Engine::current();
    if (AudioHost* h = e ? e->system<AudioHost>() : nullptr) h->setListenerVolume(v);
}

}  // namespace binrun

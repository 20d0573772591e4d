/*
 * Mirrors a scene component onto a source in the host's AudioSystem, held by the handle id_. The
 * component's fields keep the settings: play and playOneShot push them all, while a setter stores
 * one value and forwards it at once if a source exists. ensureSource makes the source on demand
 * and onDestroy gives it up. Without a host, the calls leave the audio system alone and isPlaying
 * is false.
 */
#include "platform/audio/audio_source.h"

#include "platform/audio/audio_host.h"
#include "platform/core/engine.h"

namespace binrun {

namespace {
AudioHost* host() {
    Engine* e = Engine::current();
    return e ? e->system<AudioHost>() : nullptr;
}
}  // namespace

// id_ is not copied: a copy makes its own source, else two components would drive and destroy the
// same one.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      spatial(o.spatial),
      output(o.output) {}

AudioSource::~AudioSource() {
    // Covers a component deleted without onDestroy, which clears id_ and so prevents a second
    // destroy.
    if (AudioHost* h = host(); h && id_.valid()) h->audio().destroySource(id_);
}

AudioSourceId AudioSource::ensureSource() {
    AudioHost* h = host();
    if (!h) return {};
    // Asks alive rather than valid, so a handle whose source is gone is replaced too. id_ must be
    // set before applySettings, which returns early without it.
    if (!h->audio().alive(id_)) {
        id_ = h->audio().createSource();
        applySettings();
    }
    return id_;
}

void AudioSource::applySettings() {
    AudioHost* h = host();
    if (!h || !id_.valid()) return;
    AudioSystem& a = h->audio();
    a.setClip(id_, h->clip(clip.name));
    a.setVolume(id_, volume);
    a.setPitch(id_, pitch);
    a.setLoop(id_, loop);
    a.setSpatial(id_, spatial);
    a.setGroup(id_, h->group(output));
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) return;
    AudioSourceId id = ensureSource();
    // Fields can be written directly, without the setters, so they are all pushed again before the
    // sound starts.
    applySettings();
    // Before play, so a spatial sound starts where the object is now, not where the last heard
    // draw left it.
    syncPosition();
    if (AudioHost* h = host()) h->audio().play(id);
}

void AudioSource::stop() {
    if (AudioHost* h = host(); h && id_.valid()) h->audio().stop(id_);
}

void AudioSource::pause() {
    if (AudioHost* h = host(); h && id_.valid()) h->audio().pause(id_);
}

void AudioSource::unPause() {
    if (AudioHost* h = host(); h && id_.valid()) h->audio().unPause(id_);
}

bool AudioSource::isPlaying() const {
    AudioHost* h = host();
    return h && id_.valid() && h->audio().isPlaying(id_);
}

void AudioSource::playOneShot(const AudioClipRef& c, float volumeScale) {
    if (!isActiveAndEnabled()) return;
    AudioSourceId id = ensureSource();
    applySettings();
    // The clip field stays as it is; `c` goes to this call alone.
    if (AudioHost* h = host()) h->audio().playOneShot(id, h->clip(c.name), volumeScale);
}

void AudioSource::setVolume(float v) {
    // Stored even when there is no source yet; applySettings hands it over later.
    volume = v;
    if (AudioHost* h = host(); h && id_.valid()) h->audio().setVolume(id_, v);
}

void AudioSource::setPitch(float p) {
    pitch = p;
    if (AudioHost* h = host(); h && id_.valid()) h->audio().setPitch(id_, p);
}

void AudioSource::setLoop(bool l) {
    loop = l;
    if (AudioHost* h = host(); h && id_.valid()) h->audio().setLoop(id_, l);
}

void AudioSource::setClip(const AudioClipRef& c) {
    clip = c;
    if (AudioHost* h = host(); h && id_.valid()) h->audio().setClip(id_, h->clip(c.name));
}

void AudioSource::playClipAtPoint(const AudioClipRef& c, const glm::vec3& position, float vol) {
    // Needs no component, and follows the "vFX" parameter through the SFX group.
    if (AudioHost* h = host())
        h->audio().playClipAtPoint(h->clip(c.name), position, vol, h->group("MainMixer/SFX"));
}

void AudioSource::onAwake() {
    ensureSource();
}

void AudioSource::onEnable() {
    if (AudioHost* h = host()) {
        h->sourceEnabled(*this);
        // Undoes the false set by onDisable, before play below.
        if (id_.valid()) h->audio().setEnabled(id_, true);
    }
    // Runs at each enabling, so the sound starts again whenever the component is switched back on.
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    if (AudioHost* h = host()) {
        h->sourceDisabled(*this);
        if (id_.valid()) h->audio().setEnabled(id_, false);
    }
}

void AudioSource::onDestroy() {
    if (AudioHost* h = host(); h && id_.valid()) h->audio().destroySource(id_);
    id_ = {};
}

void AudioSource::syncPosition() {
    // A source that is not spatial skips the update, as its position is not heard.
    if (AudioHost* h = host(); h && id_.valid() && spatial)
        h->audio().setPosition(id_, gameObject().position());
}

void AudioSource::reflect(Reflect<AudioSource>& r) {
    r.field("clip", &AudioSource::clip);
    r.field("volume", &AudioSource::volume);
    r.field("pitch", &AudioSource::pitch);
    r.field("loop", &AudioSource::loop);
    r.field("playOnAwake", &AudioSource::playOnAwake);
    r.field("spatial", &AudioSource::spatial);
    r.field("output", &AudioSource::output);
    r.op("Play", &AudioSource::play);
    r.op("Stop", &AudioSource::stop);
    r.op("isPlaying", &AudioSource::isPlaying);
}

}  // namespace binrun

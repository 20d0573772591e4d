/*
 * Keeps clips, mixers, the listener, sources and point sounds as plain data and turns them into
 * voices for the backend. Clip and mixer ids are one-based positions in vectors that only grow,
 * while source ids pair a slot with a generation because slots are reused. Play requests only add
 * voices at time zero; update() moves them on, removes the ended ones and renders the rest. Gains
 * are worked out afresh for each render, so a changed setting also reaches sounds already playing.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/audio/headless_audio_backend.h"

namespace binrun {

namespace {

// Staying above zero means any positive time step moves a voice forward, so a sound that does not
// loop does end.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 10.0f;

}  // namespace

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<HeadlessAudioBackend>();
}

AudioSystem::~AudioSystem() = default;

// --- clips and mixers -------------------------------------------------------------------------

AudioClipId AudioSystem::addClip(const AudioClip& clip) {
    // The adapter refers to the caller's clip and dies with this call, so the backend has to read
    // what it wants before its addClip returns.
    StoredClipSamples samples(clip);
    return addClip(clip.name, samples);
}

AudioClipId AudioSystem::addClip(std::string name, ClipSamples& samples) {
    clips_.push_back({std::move(name), samples.duration()});
    // Taken after the push, so the first clip gets id 1 and sits at index 0.
    AudioClipId id{uint32_t(clips_.size())};
    backend_->addClip(id, samples);
    return id;
}

AudioClipId AudioSystem::findClip(std::string_view name) const {
    for (std::size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i].name == name) return AudioClipId{uint32_t(i + 1)};
    }
    return {};
}

// The pointer leads into a vector that addClip() may reallocate, so do not hold it across that
// call. A released clip is still found, with its name and duration.
const HeldClip* AudioSystem::clip(AudioClipId id) const {
    return id.valid() && id.value <= clips_.size() ? &clips_[id.value - 1] : nullptr;
}

bool AudioSystem::releaseClip(AudioClipId id) {
    if (!clip(id)) return false;
    const auto plays = [id](const Voice& v) { return v.clip == id; };
    for (const Source& s : sources_) {
        if (!s.alive) continue;
        // A source that merely has the clip set also blocks the release, because play() could
        // start it without any call to restoreClip().
        if (s.settings.clip == id || (s.clipVoice && plays(*s.clipVoice)) ||
            std::ranges::any_of(s.oneShots, plays))
            return false;
    }
    if (std::ranges::any_of(pointVoices_, [&](const PointVoice& p) { return plays(p.voice); })) return false;
    // The entry stays in place, since erasing it would shift the id of every later clip.
    clips_[id.value - 1].released = true;
    backend_->dropClip(id);
    return true;
}

void AudioSystem::restoreClip(AudioClipId id, ClipSamples& samples) {
    if (!clip(id) || !clips_[id.value - 1].released) return;
    clips_[id.value - 1].released = false;
    backend_->addClip(id, samples);
}

AudioMixerId AudioSystem::addMixer(AudioMixer mixer) {
    // Each mixer has its own allocation, so growing the vector does not move it.
    mixers_.push_back(std::make_unique<AudioMixer>(std::move(mixer)));
    return AudioMixerId{uint32_t(mixers_.size())};
}

AudioMixerId AudioSystem::findMixer(std::string_view name) const {
    for (std::size_t i = 0; i < mixers_.size(); ++i) {
        if (mixers_[i]->name() == name) return AudioMixerId{uint32_t(i + 1)};
    }
    return {};
}

AudioMixer* AudioSystem::mixer(AudioMixerId id) {
    return id.valid() && id.value <= mixers_.size() ? mixers_[id.value - 1].get() : nullptr;
}

const AudioMixer* AudioSystem::mixer(AudioMixerId id) const {
    return id.valid() && id.value <= mixers_.size() ? mixers_[id.value - 1].get() : nullptr;
}

std::optional<AudioMixerGroupRef> AudioSystem::findGroup(std::string_view mixerName,
                                                         std::string_view groupName) const {
    AudioMixerId id = findMixer(mixerName);
    if (!id.valid()) return std::nullopt;
    std::optional<int> group = mixer(id)->findGroup(groupName);
    if (!group) return std::nullopt;
    return AudioMixerGroupRef{id, *group};
}

// --- listener ---------------------------------------------------------------------------------

void AudioSystem::setListenerVolume(float volume) {
    // NaN is tested first because std::clamp would let it through into every gain.
    listener_.volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioSystem::setListenerPose(glm::vec3 position, glm::vec3 forward, glm::vec3 up) {
    listener_.position = position;
    listener_.forward = forward;
    listener_.up = up;
}

// --- sources ----------------------------------------------------------------------------------

AudioSystem::Source* AudioSystem::find(AudioSourceId id) {
    // A handle works only while its slot is alive and has the same generation. The pointer is good
    // until createSource() grows the vector.
    if (!id.valid() || id.index >= sources_.size()) return nullptr;
    Source& s = sources_[id.index];
    return s.alive && s.generation == id.generation ? &s : nullptr;
}

const AudioSystem::Source* AudioSystem::find(AudioSourceId id) const {
    return const_cast<AudioSystem*>(this)->find(id);
}

AudioSourceId AudioSystem::createSource(const AudioSourceSettings& settings) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(sources_.size());
        sources_.emplace_back();
    }
    Source& s = sources_[index];
    // A slot's first source gets generation 1 and the next one 2, so handle {0, 1} stops matching
    // once {0, 2} exists.
    uint32_t generation = s.generation + 1;
    s = Source{};
    // The generation and the alive flag must be set before the setters below, which look the
    // source up with find() and would otherwise do nothing.
    s.generation = generation;
    s.alive = true;
    AudioSourceId id{index, generation};
    // Through the setters so the clamps hold for created sources too.
    s.settings = settings;
    setVolume(id, settings.volume);
    setPitch(id, settings.pitch);
    setDistances(id, settings.minDistance, settings.maxDistance);
    return id;
}

void AudioSystem::destroySource(AudioSourceId id) {
    Source* s = find(id);
    // A second destroy of the same handle ends here, which keeps its slot from entering freeSlots_
    // twice and being given to two sources.
    if (!s) return;
    uint32_t generation = s->generation;
    *s = Source{};
    s->generation = generation;  // kept so old handles stay dead after the slot is reused
    freeSlots_.push_back(id.index);
}

bool AudioSystem::alive(AudioSourceId id) const {
    return find(id) != nullptr;
}

AudioSourceSettings AudioSystem::settings(AudioSourceId id) const {
    const Source* s = find(id);
    return s ? s->settings : AudioSourceSettings{};
}

void AudioSystem::setClip(AudioSourceId id, AudioClipId clip) {
    Source* s = find(id);
    if (!s) return;
    // Setting the same clip again leaves it running. A different one only drops the voice: nothing
    // starts until play(), and one-shots carry on.
    if (s->settings.clip != clip) s->clipVoice.reset();
    s->settings.clip = clip;
}

void AudioSystem::setVolume(AudioSourceId id, float volume) {
    if (Source* s = find(id)) s->settings.volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

void AudioSystem::setPitch(AudioSourceId id, float pitch) {
    if (Source* s = find(id))
        s->settings.pitch = std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch);
}

void AudioSystem::setLoop(AudioSourceId id, bool loop) {
    if (Source* s = find(id)) s->settings.loop = loop;
}

void AudioSystem::setSpatial(AudioSourceId id, bool spatial) {
    if (Source* s = find(id)) s->settings.spatial = spatial;
}

void AudioSystem::setPosition(AudioSourceId id, glm::vec3 position) {
    if (Source* s = find(id)) s->settings.position = position;
}

void AudioSystem::setDistances(AudioSourceId id, float minDistance, float maxDistance) {
    Source* s = find(id);
    if (!s) return;
    // The minimum is settled first because the maximum is raised to it: (5, 2) is stored as 5 and
    // 5. voiceGain() needs this order for its clamp, and a positive minimum so that it does not
    // divide by zero.
    s->settings.minDistance = std::max(minDistance, 0.01f);
    s->settings.maxDistance = std::max(maxDistance, s->settings.minDistance);
}

void AudioSystem::setGroup(AudioSourceId id, std::optional<AudioMixerGroupRef> group) {
    if (Source* s = find(id)) s->settings.group = group;
}

void AudioSystem::setEnabled(AudioSourceId id, bool enabled) {
    Source* s = find(id);
    if (!s) return;
    s->settings.enabled = enabled;
    // Enabling only sets the flag; what disabling threw away does not come back.
    if (!enabled) {
        s->clipVoice.reset();
        s->oneShots.clear();
        s->paused = false;
    }
}

AudioSystem::Voice AudioSystem::startVoice(AudioClipId clip, float scale) {
    // Ids count up and are not reused, so a restarted clip reaches the backend as a new voice, not
    // as an old one that jumped back.
    return Voice{nextVoiceId_++, clip, 0.0, scale};
}

void AudioSystem::play(AudioSourceId id) {
    Source* s = find(id);
    if (!s || !s->settings.enabled) return;
    // The flag covers the whole source, so one-shots held by pause() resume as well.
    s->paused = false;
    if (clip(s->settings.clip))
        s->clipVoice = startVoice(s->settings.clip, 1.0f);
    else
        s->clipVoice.reset();
}

void AudioSystem::stop(AudioSourceId id) {
    Source* s = find(id);
    if (!s) return;
    s->clipVoice.reset();
    s->oneShots.clear();
    s->paused = false;
}

void AudioSystem::pause(AudioSourceId id) {
    Source* s = find(id);
    // A source with nothing to hold does not become paused.
    if (s && (s->clipVoice || !s->oneShots.empty())) s->paused = true;
}

void AudioSystem::unPause(AudioSourceId id) {
    if (Source* s = find(id)) s->paused = false;
}

bool AudioSystem::isPlaying(AudioSourceId id) const {
    const Source* s = find(id);
    return s && !s->paused && (s->clipVoice || !s->oneShots.empty());
}

bool AudioSystem::isPaused(AudioSourceId id) const {
    const Source* s = find(id);
    return s && s->paused;
}

double AudioSystem::time(AudioSourceId id) const {
    const Source* s = find(id);
    return s && s->clipVoice ? s->clipVoice->time : 0.0;
}

void AudioSystem::playOneShot(AudioSourceId id, AudioClipId clipId, float volumeScale) {
    Source* s = find(id);
    if (!s || !s->settings.enabled || !clip(clipId)) return;
    // There is no upper limit: scale 2 on a source at volume 0.5 gives 1 before group and
    // distance. On a paused source the one-shot waits at its start until the pause is lifted.
    float scale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
    s->oneShots.push_back(startVoice(clipId, scale));
}

void AudioSystem::playClipAtPoint(AudioClipId clipId, glm::vec3 position, float volume,
                                  std::optional<AudioMixerGroupRef> group) {
    if (!clip(clipId)) return;
    float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    pointVoices_.push_back({startVoice(clipId, v), position, group});
}

// --- time and gain ----------------------------------------------------------------------------

bool AudioSystem::advance(Voice& voice, double seconds, bool loop) const {
    const HeldClip* c = clip(voice.clip);
    double duration = c ? c->duration : 0.0;
    // A clip without length ends at its first step even when looped, which also spares fmod a zero
    // divisor.
    if (duration <= 0.0) return false;
    voice.time += seconds;
    if (voice.time < duration) return true;
    if (!loop) return false;
    // The overshoot is kept: 1.9 s into a 2 s clip, a step of 0.3 s lands at 0.2 s.
    voice.time = std::fmod(voice.time, duration);
    return true;
}

void AudioSystem::update(double dtSeconds, bool heard) {
    // A negative or NaN step counts as zero, so time does not run backwards.
    double dt = dtSeconds > 0.0 ? dtSeconds : 0.0;
    for (Source& s : sources_) {
        if (!s.alive || s.paused) continue;
        // At pitch 2 a step of 0.1 s moves the voice 0.2 s, so a 3 s clip ends after 1.5 s.
        double seconds = dt * s.settings.pitch;
        if (s.clipVoice && !advance(*s.clipVoice, seconds, s.settings.loop)) s.clipVoice.reset();
        std::erase_if(s.oneShots, [&](Voice& v) { return !advance(v, seconds, false); });
    }
    std::erase_if(pointVoices_, [&](PointVoice& p) { return !advance(p.voice, dt, false); });
    // Returning only now lets sounds move on and end on time while nobody listens.
    if (!heard) return;
    AudioListenerState listener = listener_;
    // Muting the copy leaves the listener's own volume intact for when the suspension ends.
    if (suspended_) listener.volume = 0;
    backend_->render(listener, backendVoices());
}

float AudioSystem::voiceGain(const std::optional<AudioMixerGroupRef>& group, float volume, bool spatial,
                             glm::vec3 position, float minDistance, float maxDistance) const {
    float gain = volume;
    if (group) {
        const AudioMixer* m = mixer(group->mixer);
        // A mixer or group index that does not resolve counts as no routing and leaves the gain as
        // it is.
        if (m && group->group >= 0 && group->group < m->groupCount()) gain *= m->groupGain(group->group);
    }
    if (spatial) {
        float d = glm::length(position - listener_.position);
        // With distances 1 and 500, a sound 0.5 away keeps its full gain, one 4 away gets a
        // quarter, and one 1000 away gets 1/500.
        gain *= minDistance / std::clamp(d, minDistance, maxDistance);
    }
    return gain;
}

std::vector<AudioVoice> AudioSystem::backendVoices() const {
    std::vector<AudioVoice> out;
    for (const Source& s : sources_) {
        if (!s.alive || (!s.clipVoice && s.oneShots.empty()))
            continue;  // a silent source has no gain to work out
        const AudioSourceSettings& st = s.settings;
        float gain = voiceGain(st.group, st.volume, st.spatial, st.position, st.minDistance, st.maxDistance);
        // Paused voices are listed too, with their flag, so the backend can tell a held sound from
        // one that is gone.
        auto add = [&](const Voice& v, bool loop) {
            out.push_back(
                {v.id, v.clip, v.time, gain * v.scale, st.pitch, loop, st.spatial, st.position, s.paused});
        };
        if (s.clipVoice) add(*s.clipVoice, st.loop);
        for (const Voice& v : s.oneShots) add(v, false);
    }
    AudioSourceSettings point;  // a sound at a point attenuates like a default source
    for (const PointVoice& p : pointVoices_) {
        // A point voice carries its volume in its scale, so that goes in as the volume and is not
        // multiplied in again below.
        float gain =
            voiceGain(p.group, p.voice.scale, true, p.position, point.minDistance, point.maxDistance);
        out.push_back({p.voice.id, p.voice.clip, p.voice.time, gain, 1.0f, false, true, p.position, false});
    }
    return out;
}

void AudioSystem::describeGroup(const std::optional<AudioMixerGroupRef>& group, AudioVoiceInfo& info) const {
    if (!group) return;
    const AudioMixer* m = mixer(group->mixer);
    // The same test as in voiceGain(), so a group that does not affect the gain is not named
    // either.
    if (!m || group->group < 0 || group->group >= m->groupCount()) return;
    info.mixer = m->name();
    info.group = m->groupName(group->group);
}

std::vector<AudioVoiceInfo> AudioSystem::snapshot() const {
    std::vector<AudioVoiceInfo> out;
    std::vector<AudioVoice> voices = backendVoices();
    std::size_t next = 0;  // backendVoices() lists sounds in the same order as the loops below
    auto info = [&](AudioVoiceKind kind, AudioSourceId source,
                    const std::optional<AudioMixerGroupRef>& group) {
        const AudioVoice& v = voices[next++];
        AudioVoiceInfo i;
        i.kind = kind;
        i.source = source;
        // Not null: voices start only with a known clip, and clips are never erased.
        i.clip = clip(v.clip)->name;
        describeGroup(group, i);
        i.loop = v.loop;
        i.spatial = v.spatial;
        i.position = v.position;
        i.pitch = v.pitch;
        i.time = v.offsetSeconds;
        i.gain = (suspended_ ? 0.0f : listener_.volume) * v.gain;
        // Paused voices are dropped only here, after `next` has moved past them; skipping them
        // sooner would pair later sounds with the wrong voice.
        if (!v.paused) out.push_back(std::move(i));
    };
    for (uint32_t index = 0; index < sources_.size(); ++index) {
        const Source& s = sources_[index];
        if (!s.alive) continue;
        AudioSourceId id{index, s.generation};
        if (s.clipVoice) info(AudioVoiceKind::Clip, id, s.settings.group);
        for (std::size_t k = 0; k < s.oneShots.size(); ++k)
            info(AudioVoiceKind::OneShot, id, s.settings.group);
    }
    for (const PointVoice& p : pointVoices_) info(AudioVoiceKind::AtPoint, {}, p.group);
    return out;
}

}  // namespace binrun

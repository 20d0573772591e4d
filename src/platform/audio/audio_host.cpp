/*
 * Turns the names scenes use for clips and mixers into ids of one AudioSystem, and steps that
 * system in each draw. Names are resolved on first use and remembered in clips_ or found again in
 * the system. After a scene load, frameEnd makes the clips its sources name and releases long ones
 * left unnamed; clip() brings a released one back when it is next asked for. Sources and listeners
 * register as Refs, and draw drops the dead ones before it follows any.
 */
#include "platform/audio/audio_host.h"

#include <algorithm>
#include <set>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_refs.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_synth.h"
#include "platform/audio/wav_file.h"
#include "platform/core/engine.h"
#include "platform/core/game_files.h"

namespace binrun {

AudioHost::AudioHost(std::unique_ptr<AudioBackend> backend, std::string assetsDir)
    : audio_(std::move(backend)), assetsDir_(std::move(assetsDir)) {
    AudioMixer main("MainMixer");
    main.exposeParameter("vM", main.addGroup("Music"));
    main.exposeParameter("vFX", main.addGroup("SFX"));
    audio_.addMixer(std::move(main));
    mixerNames_.push_back("MainMixer");
}

AudioClipId AudioHost::clip(const std::string& name) {
    if (name.empty()) return {};
    auto it = clips_.find(name);
    if (it != clips_.end()) {
        // A released clip keeps its id and only its samples are made again, so ids handed out
        // earlier still mean this clip.
        const HeldClip* held = audio_.clip(it->second);
        if (held && held->released)
            if (std::unique_ptr<ClipSamples> made = ClipSynth::samples(name))
                audio_.restoreClip(it->second, *made);
        return it->second;
    }
    AudioClipId id;
    // Synthesis comes first: a WAV file with the name of a synthesised clip is not read.
    if (std::unique_ptr<ClipSamples> made = ClipSynth::samples(name)) {
        id = audio_.addClip(name, *made);
    } else if (!assetsDir_.empty()) {
        AudioClipResult r = loadWav(assetsDir_ + "/audio/" + name + ".wav");
        if (r.clip) {
            r.clip->name = name;
            id = audio_.addClip(*r.clip);
        } else if (Engine* e = Engine::current()) {
            e->log().line("audio clip \"" + name + "\": " + r.error);
        }
    }
    clips_[name] = id;  // remembered either way: a missing clip is reported once
    return id;
}

AudioMixer* AudioHost::mixer(const std::string& name) {
    AudioMixerId id = audio_.findMixer(name);
    if (!id.valid()) {
        AudioMixer m(name);
        m.exposeParameter("Master", AudioMixer::kRootGroup);
        id = audio_.addMixer(std::move(m));
        mixerNames_.push_back(name);
    }
    return audio_.mixer(id);
}

std::optional<AudioMixerGroupRef> AudioHost::group(const std::string& route) {
    // "MainMixer/SFX" splits at index 9 into mixer "MainMixer" and group "SFX". Without a slash,
    // substr(0, npos) takes the whole route as the mixer name.
    if (route.empty()) return std::nullopt;
    const size_t slash = route.find('/');
    const std::string mixerName = route.substr(0, slash);
    // Called for its side effect: it creates the mixer if need be, so that the lookups below find
    // it.
    mixer(mixerName);
    if (slash == std::string::npos)
        return AudioMixerGroupRef{audio_.findMixer(mixerName), AudioMixer::kRootGroup};
    return audio_.findGroup(mixerName, route.substr(slash + 1));
}

void AudioHost::draw(Engine& engine) {
    // Unheard, the sounds still play on (a one-shot still ends when it would), but where the ear
    // and the sources stand and the mix for the speakers are nobody's concern.
    const bool heard = engine.shown();
    // Dead refs go first, since back() is dereferenced below. When the last listener leaves, the
    // one enabled before it hears again; with none left, the pose stays as last set.
    std::erase_if(listeners_, [](const Ref<AudioListener>& l) { return !l; });
    if (heard && !listeners_.empty()) {
        GameObject& ear = listeners_.back()->gameObject();
        audio_.setListenerPose(ear.position(), ear.forward(), ear.up());
    }
    std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s; });
    if (heard)
        for (const Ref<AudioSource>& s : sources_) s->syncPosition();
    // Unscaled time, so slowing or stopping game time does not hold the sounds back.
    audio_.update(engine.time().unscaledDeltaTime, heard);
}

void AudioHost::frameEnd(Engine& engine) {
    // Compared by inequality, so several loads between two calls cost one pass.
    if (engine.scenes().loadsDone() == clipsMadeForLoad_) return;
    clipsMadeForLoad_ = engine.scenes().loadsDone();
    // Gathered in full before the release loop, so that a clip still named by some source is kept.
    std::set<std::string> named;
    for (GameObject* o : engine.allObjects())
        for (AudioSource* s : o->getComponents<AudioSource>()) {
            clip(s->clip.name);
            named.insert(s->clip.name);
        }
    for (const auto& [name, id] : clips_) {
        const HeldClip* held = audio_.clip(id);
        // Only synthesised clips may go, because clip() restores samples through ClipSynth alone;
        // a released WAV clip would stay without them. A clip that code plays by name without a
        // source naming it can be released here too, and is remade on its next clip() call.
        if (held && !held->released && held->duration > kLongClipSeconds && !named.contains(name) &&
            std::ranges::count(ClipSynth::names(), name) > 0)
            audio_.releaseClip(id);
    }
}

void AudioHost::sourceEnabled(AudioSource& s) {
    sources_.push_back(Ref<AudioSource>(&s));
}
void AudioHost::sourceDisabled(AudioSource& s) {
    std::erase(sources_, Ref<AudioSource>(&s));
}
void AudioHost::listenerEnabled(AudioListener& l) {
    listeners_.push_back(Ref<AudioListener>(&l));
}
void AudioHost::listenerDisabled(AudioListener& l) {
    std::erase(listeners_, Ref<AudioListener>(&l));
}

namespace {
AudioHost* host() {
    Engine* e = Engine::current();
    return e ? e->system<AudioHost>() : nullptr;
}
}  // namespace

bool AudioMixerRef::setFloat(const std::string& parameter, float db) const {
    AudioHost* h = host();
    // Naming a mixer creates it, here and in getFloat. A mixer made this way exposes only
    // "Master", so setting "vM" on it returns false.
    AudioMixer* m = h && !name.empty() ? h->mixer(name) : nullptr;
    return m && m->setFloat(parameter, db);
}

std::optional<float> AudioMixerRef::getFloat(const std::string& parameter) const {
    AudioHost* h = host();
    AudioMixer* m = h && !name.empty() ? h->mixer(name) : nullptr;
    return m ? m->getFloat(parameter) : std::nullopt;
}

// Returns an empty string on success, else the error text, with `out` left as it was. Null counts
// as no asset and clears the name.
std::string loadAssetName(const json& v, std::string& out, const char* what) {
    if (v.is_null()) {
        out.clear();
        return "";
    }
    if (!v.is_string()) return std::string("expected ") + what + ", got " + jsonTypeName(v);
    const std::string n = v.get<std::string>();
    // Checked because AudioHost::clip builds a file path from the name.
    if (!n.empty() && !GameFiles::staysInside(n))
        return std::string("an asset name stays inside assets/: \"") + n + "\"";
    out = n;
    return "";
}

}  // namespace binrun

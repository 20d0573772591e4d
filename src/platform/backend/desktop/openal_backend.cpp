#include "platform/backend/desktop/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

#include <unistd.h>

#include <cstdio>
#include <unordered_set>

#include "platform/audio/headless_audio_backend.h"

namespace binrun {

namespace {

// A mixer group may amplify (+5 dB); OpenAL clamps source gain to 1 unless told otherwise.
constexpr float kMaxSourceGain = 8.0f;

}  // namespace

namespace {

// Runs `open` with standard error going to a temporary file and returns what was written there, a
// line each: ALSA and OpenAL Soft print their search for a sound card straight to file descriptor 2,
// which a player's terminal should not show. Start-up is single-threaded, so nothing else writes then.
template <class Open>
std::vector<std::string> withStderrCaptured(Open open) {
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    const int saved = capture ? dup(STDERR_FILENO) : -1;
    if (saved < 0 || dup2(fileno(capture), STDERR_FILENO) < 0) {
        if (saved >= 0) close(saved);
        if (capture) std::fclose(capture);
        open();
        return {};
    }
    open();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::vector<std::string> lines;
    std::rewind(capture);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, capture)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    std::fclose(capture);
    return lines;
}

}  // namespace

OpenAlBackend::Opened OpenAlBackend::openOrSilent() {
    std::string error;
    std::unique_ptr<OpenAlBackend> backend;
    std::vector<std::string> noise = withStderrCaptured([&] { backend = open(error); });
    if (backend) return {std::move(backend), {}, std::move(noise)};
    return {std::make_unique<HeadlessAudioBackend>(), "audio: " + error + "; the game runs without sound",
            std::move(noise)};
}

std::unique_ptr<OpenAlBackend> OpenAlBackend::open(std::string& error) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "no audio output device could be opened";
        return nullptr;
    }
    // The game uses no effect slots, and OpenAL Soft keeps each voice's state for every send it
    // offers (its 256 voices are made with the context: 0.75 MiB of the 8 for the default two sends).
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        error = "the audio device opened but gave no usable context";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    alDistanceModel(AL_NONE);
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(device, context));
}

OpenAlBackend::OpenAlBackend(ALCdevice_struct* device, ALCcontext_struct* context)
    : device_(device), context_(context) {
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    deviceName_ = name ? name : "";
}

OpenAlBackend::~OpenAlBackend() {
    for (auto& [id, source] : sources_) {
        alSourceStop(source);
        alDeleteSources(1, &source);
    }
    for (unsigned buffer : buffers_) {
        if (buffer) alDeleteBuffers(1, &buffer);
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void OpenAlBackend::addClip(AudioClipId id, ClipSamples& samples) {
    if (buffers_.size() < id.value) buffers_.resize(id.value, 0);
    // A clip brought back before its buffer could go keeps that buffer: the samples are the same.
    if (dropping_.erase(id.value) > 0) return;
    std::vector<int16_t> pcm(samples.frames() * std::size_t(samples.channels()));
    samples.read(pcm);
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return;  // that clip stays silent
    alBufferData(buffer, samples.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 ALsizei(pcm.size() * sizeof(int16_t)), samples.sampleRate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return;
    }
    buffers_[id.value - 1] = buffer;
}

void OpenAlBackend::dropClip(AudioClipId id) {
    if (id.value <= buffers_.size() && buffers_[id.value - 1]) dropping_.insert(id.value);
}

void OpenAlBackend::deleteDroppedBuffers() {
    for (auto it = dropping_.begin(); it != dropping_.end();) {
        alGetError();
        alDeleteBuffers(1, &buffers_[*it - 1]);
        if (alGetError() != AL_NO_ERROR) {  // a source still has it: tried again after the next render
            ++it;
            continue;
        }
        buffers_[*it - 1] = 0;
        it = dropping_.erase(it);
    }
}

void OpenAlBackend::applyVoice(unsigned source, const AudioVoice& voice) {
    alSourcef(source, AL_GAIN, voice.gain);
    alSourcef(source, AL_PITCH, voice.pitch);
    alSourcei(source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
    alSourcei(source, AL_SOURCE_RELATIVE, voice.spatial ? AL_FALSE : AL_TRUE);
    if (voice.spatial)
        alSource3f(source, AL_POSITION, voice.position.x, voice.position.y, voice.position.z);
    else
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
}

void OpenAlBackend::render(const AudioListenerState& listener, std::span<const AudioVoice> voices) {
    alListenerf(AL_GAIN, listener.volume);
    alListener3f(AL_POSITION, listener.position.x, listener.position.y, listener.position.z);
    const ALfloat orientation[6] = {listener.forward.x, listener.forward.y, listener.forward.z,
                                    listener.up.x,      listener.up.y,      listener.up.z};
    alListenerfv(AL_ORIENTATION, orientation);

    std::unordered_set<uint64_t> live;
    for (const AudioVoice& voice : voices) {
        live.insert(voice.id);
        auto found = sources_.find(voice.id);
        if (found == sources_.end()) {
            unsigned buffer = voice.clip.value <= buffers_.size() ? buffers_[voice.clip.value - 1] : 0;
            if (!buffer) continue;
            alGetError();
            ALuint source = 0;
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR) continue;  // out of sources: this sound is skipped
            alSourcei(source, AL_BUFFER, ALint(buffer));
            alSourcef(source, AL_MAX_GAIN, kMaxSourceGain);
            applyVoice(source, voice);
            if (voice.offsetSeconds > 0.0) alSourcef(source, AL_SEC_OFFSET, float(voice.offsetSeconds));
            if (!voice.paused) alSourcePlay(source);
            sources_.emplace(voice.id, source);
            continue;
        }
        unsigned source = found->second;
        applyVoice(source, voice);
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (voice.paused && state == AL_PLAYING) alSourcePause(source);
        if (!voice.paused && state == AL_PAUSED) alSourcePlay(source);
    }
    for (auto it = sources_.begin(); it != sources_.end();) {
        if (live.contains(it->first)) {
            ++it;
            continue;
        }
        alSourceStop(it->second);
        alDeleteSources(1, &it->second);
        it = sources_.erase(it);
    }
    deleteDroppedBuffers();  // the sounds that ended have let go of them now
}

}  // namespace binrun

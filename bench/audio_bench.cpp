#include <benchmark/benchmark.h>

#include "platform/audio/audio_system.h"
#include "platform/audio/clip_synth.h"

namespace {

// What synthesising every game clip at start costs.
void BM_SynthesiseAllClips(benchmark::State& state) {
    for (auto _ : state) {
        for (std::string_view name : binrun::ClipSynth::names())
            benchmark::DoNotOptimize(binrun::ClipSynth::make(name));
    }
}
BENCHMARK(BM_SynthesiseAllClips)->Unit(benchmark::kMillisecond);

// What a sound device pays for them: each clip read through as 16-bit PCM, a block at a time (made
// twice over: once to find its loudest sample, once for the samples).
void BM_SynthesiseAllClipsForTheDevice(benchmark::State& state) {
    for (auto _ : state) {
        for (std::string_view name : binrun::ClipSynth::names()) {
            std::unique_ptr<binrun::ClipSamples> samples = binrun::ClipSynth::samples(name);
            std::vector<int16_t> pcm(samples->frames() * std::size_t(samples->channels()));
            samples->read(pcm);
            benchmark::DoNotOptimize(pcm.data());
        }
    }
}
BENCHMARK(BM_SynthesiseAllClipsForTheDevice)->Unit(benchmark::kMillisecond);

// One frame of the audio system with N playing sources (half spatial, all routed to a mixer group).
void BM_AudioFrame(benchmark::State& state) {
    binrun::AudioSystem audio;
    binrun::AudioClip tone{"tone", 1000, 1, std::vector<float>(2000, 0.0f)};
    binrun::AudioSourceSettings s;
    s.clip = audio.addClip(tone);
    s.loop = true;
    binrun::AudioMixer mixer("MainAudioMixer");
    mixer.exposeParameter("vFX", mixer.addGroup("SFX"));
    audio.addMixer(std::move(mixer));
    s.group = audio.findGroup("MainAudioMixer", "SFX");
    for (int i = 0; i < state.range(0); ++i) {
        s.spatial = i % 2 == 0;
        s.position = {float(i), 0.0f, 3.0f};
        audio.play(audio.createSource(s));
    }
    for (auto _ : state) {
        audio.update(1.0 / 60.0);
        benchmark::DoNotOptimize(audio.snapshot());
    }
}
BENCHMARK(BM_AudioFrame)->Arg(16)->Arg(128);

}  // namespace

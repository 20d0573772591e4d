#include "platform/audio/clip_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace binrun {
namespace {

TEST(ClipSynth, EveryNamedClipIsAudibleUnclippedAndTheSameEachTime) {
    for (std::string_view name : ClipSynth::names()) {
        SCOPED_TRACE(std::string(name));
        std::optional<AudioClip> clip = ClipSynth::make(name);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, name);
        EXPECT_EQ(clip->channels, 1);
        EXPECT_GT(clip->duration(), 0.03);
        EXPECT_LT(clip->duration(), 12.0);
        float peak = 0.0f;
        for (float s : clip->samples) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(peak, 1.0f);
        EXPECT_EQ(ClipSynth::make(name)->samples, clip->samples);
    }
    EXPECT_FALSE(ClipSynth::make("Click").has_value());
}

// FNV-1a of 16-bit samples, low byte first.
uint64_t hashOf(const std::vector<int16_t>& pcm) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (int16_t v : pcm)
        for (int byte : {uint16_t(v) & 0xff, uint16_t(v) >> 8}) h = (h ^ uint64_t(byte)) * 0x100000001b3ull;
    return h;
}

// What a backend reads, in blocks of any size, is the made clip as 16-bit PCM, to the bit; the
// length is known before anything is read. The PCM is pinned: a change to how a clip is made that
// changes what is heard shows here (taken with Debian 12's libm; another libm may round differently).
TEST(ClipSynth, SamplesReadInBlocksAreTheClipAsPcm16) {
    const std::map<std::string_view, uint64_t> heard = {
        {"click", 0xc2da38ef8744887full},      {"pickup", 0xb16ce62ab4ec24f9ull},
        {"fail", 0x84aa27501eae56beull},       {"pass", 0x424cee676308ff1bull},
        {"extra_time", 0xe7ad8138df5c9f51ull}, {"hiss", 0x34b941090fe2e878ull},
        {"engine", 0x85a745e4e240e82cull},     {"menu_music", 0x48ac3ed50a7d6997ull},
        {"run_music", 0xf84214462e66338full},  {"task_complete", 0x90252c48644c601eull},
        {"baby_happy", 0xa017ae39b5d54b88ull}, {"baby_giggle", 0xd85d4e00a2a3b610ull},
        {"baby_cry", 0xc8c7455bd8983015ull},
    };
    EXPECT_EQ(heard.size(), ClipSynth::names().size());
    for (std::string_view name : ClipSynth::names()) {
        SCOPED_TRACE(std::string(name));
        const AudioClip clip = *ClipSynth::make(name);
        std::unique_ptr<ClipSamples> samples = ClipSynth::samples(name);
        ASSERT_TRUE(samples);
        EXPECT_EQ(samples->frames(), clip.frameCount());
        EXPECT_EQ(samples->channels(), clip.channels);
        EXPECT_EQ(samples->sampleRate(), clip.sampleRate);
        EXPECT_EQ(samples->duration(), clip.duration());
        std::vector<int16_t> pcm(samples->frames());
        for (std::size_t at = 0, block = 1; at < pcm.size(); at += block, block = block * 3 + 7)
            samples->read(std::span(pcm).subspan(at, std::min(block, pcm.size() - at)));
        EXPECT_EQ(pcm, clip.toPcm16());
        EXPECT_EQ(hashOf(pcm), heard.at(name)) << std::hex << hashOf(pcm);
    }
    EXPECT_FALSE(ClipSynth::samples("Click"));
}

// A loop is seamless when the jump from its last sample back to its first is no bigger than the
// steps inside it.
TEST(ClipSynth, LoopsHaveNoSeam) {
    for (std::string_view name : {"engine", "menu_music", "run_music", "baby_happy", "baby_cry"}) {
        AudioClip clip = *ClipSynth::make(name);
        const std::vector<float>& s = clip.samples;
        float biggestStep = 0.0f;
        for (std::size_t i = 1; i < s.size(); ++i)
            biggestStep = std::max(biggestStep, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), biggestStep) << name;
        EXPECT_GT(clip.duration(), 0.9) << name;
    }
}

}  // namespace
}  // namespace binrun

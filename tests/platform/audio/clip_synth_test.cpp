#include "platform/audio/clip_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

// What a backend reads, in blocks of any size, is the made clip as 16-bit PCM, to the bit; the
// length is known before anything is read.
TEST(ClipSynth, SamplesReadInBlocksAreTheClipAsPcm16) {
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

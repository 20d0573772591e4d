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

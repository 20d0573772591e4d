/*
 * Checks decibel conversion and a small group tree built by hand. Levels set through exposed
 * parameters become linear factors that multiply from parent to child, so one parameter governs a
 * whole branch. Lookups need the exact name and report a miss in their return value.
 */
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

namespace binrun {
namespace {

TEST(AudioMixer, DecibelsToGain) {
    // Gain is 10^(dB/20), so -6 gives 0.501187. From -80 down it is cut to 0 instead of 0.0001, a
    // gap the 1e-5 tolerance can see.
    const float cases[][2] = {{0, 1.0f},           {-6, 0.501187f}, {5, 1.778279f}, {-20, 0.1f},
                              {-79.9f, 0.000101f}, {-80, 0.0f},     {-200, 0.0f}};
    for (const auto& c : cases) EXPECT_NEAR(AudioMixer::dbToLinear(c[0]), c[1], 1e-5f) << c[0] << " dB";
}

TEST(AudioMixer, ParametersDriveTheirGroupAndItsChildren) {
    AudioMixer main("MainAudioMixer");
    int music = main.addGroup("Music");
    int effects = main.addGroup("SFX");
    int engine = main.addGroup("Engine", effects, -6.0f);
    main.exposeParameter("vM", music);
    main.exposeParameter("vFX", effects);

    EXPECT_TRUE(main.setFloat("vFX", -80));
    EXPECT_EQ(main.getFloat("vFX"), -80.0f);
    EXPECT_EQ(main.groupGain(effects), 0.0f);
    EXPECT_EQ(main.groupGain(engine), 0.0f);  // silenced through its parent
    EXPECT_EQ(main.groupGain(music), 1.0f);

    EXPECT_TRUE(main.setFloat("vFX", 0));
    EXPECT_NEAR(main.groupGain(engine), 0.501187f, 1e-5f);

    // A name the mixer does not expose changes nothing and says so.
    EXPECT_FALSE(main.setFloat("Master", 5));
    EXPECT_FALSE(main.setFloat("vm", 5));  // names are exact
    EXPECT_FALSE(main.getFloat("Master").has_value());
    EXPECT_EQ(main.groupGain(AudioMixer::kRootGroup), 1.0f);
    EXPECT_EQ(main.findGroup("Engine"), engine);
    EXPECT_FALSE(main.findGroup("engine").has_value());
}

}  // namespace
}  // namespace binrun

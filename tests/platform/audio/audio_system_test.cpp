/*
 * Drives the audio system without a sound device and checks what it reports as playing, how loud,
 * and for how long. Clips and mixers are registered first, sources are created from settings that
 * refer to them, and sounds then start on a source or at a bare point. Time moves on only through
 * the seconds given to update, so the tests choose exact moments on either side of a sound's end.
 * Gains are read from the snapshot, and in one test also from the voices handed to the backend.
 */
#include "platform/audio/audio_system.h"

#include <gtest/gtest.h>

#include "platform/audio/headless_audio_backend.h"

namespace binrun {
namespace {

// A clip of `seconds` of silence at 1 kHz: the system only needs its length.
AudioClip blank(const char* name, double seconds) {
    return AudioClip{name, 1000, 1, std::vector<float>(std::size_t(seconds * 1000), 0.0f)};
}

// Gives each test a fresh system with a 4 s and a 0.5 s clip, and a mixer whose two groups each
// have a level parameter. The long clip outlasts the short one, so a test can see one end while
// the other plays on.
struct AudioSystemTest : ::testing::Test {
    AudioSystemTest() {
        music = audio.addClip(blank("music", 4.0));
        click = audio.addClip(blank("click", 0.5));
        AudioMixer main("MainAudioMixer");
        main.exposeParameter("vM", main.addGroup("Music"));
        main.exposeParameter("vFX", main.addGroup("SFX"));
        // The mixer is moved into the system here, so its groups and parameters are set up
        // beforehand and later changes go through audio.mixer(mainMixer).
        mainMixer = audio.addMixer(std::move(main));
        musicGroup = *audio.findGroup("MainAudioMixer", "Music");
        fxGroup = *audio.findGroup("MainAudioMixer", "SFX");
    }
    // The kind is needed beside the name because the same clip can sound as a source's clip, a
    // one-shot and a point sound at once. The first match wins; with none, the test fails and gets
    // -1, which no expected gain equals.
    float gainOf(const std::string& clip, AudioVoiceKind kind) {
        for (const AudioVoiceInfo& v : audio.snapshot())
            if (v.clip == clip && v.kind == kind) return v.gain;
        ADD_FAILURE() << clip << " is not playing";
        return -1.0f;
    }

    AudioSystem audio;
    AudioClipId music, click;
    AudioMixerId mainMixer;
    AudioMixerGroupRef musicGroup, fxGroup;
};

TEST_F(AudioSystemTest, EffectiveGainIsListenerTimesGroupTimesVolumeTimesDistance) {
    AudioSourceSettings bg;
    bg.clip = music;
    bg.loop = true;
    bg.volume = 0.5f;
    bg.group = musicGroup;
    AudioSourceId bgm = audio.createSource(bg);
    AudioSourceSettings horn;
    horn.clip = click;
    horn.spatial = true;
    // Distance gain here is minDistance / distance, with the distance held between minDistance and
    // maxDistance: 1/4 = 0.25 at this spot. The one-shot below adds its own factor of 0.5, giving
    // 0.125, and the point sound 2 away from the listener gets 1/2.
    horn.position = {0, 0, 4};
    horn.minDistance = 1;
    horn.maxDistance = 10;
    horn.group = fxGroup;
    AudioSourceId fx = audio.createSource(horn);
    audio.play(bgm);
    audio.play(fx);
    audio.playOneShot(fx, click, 0.5f);
    audio.playClipAtPoint(click, {0, 2, 0});

    struct Row {
        float listener, vM, vFX, fxDistance;
        float music, fxClip, fxOneShot, atPoint;
    };
    // Each row changes one input from the first row. At distance 40, for example, the clamp to 10
    // gives 1/10 = 0.1 for the clip and 0.05 for the one-shot.
    const Row rows[] = {
        {1, 0, 0, 4, 0.5f, 0.25f, 0.125f, 0.5f},
        {0.5f, 0, 0, 4, 0.25f, 0.125f, 0.0625f, 0.25f},
        {1, -80, 0, 4, 0.0f, 0.25f, 0.125f, 0.5f},            // music group off
        {1, 0, -80, 4, 0.5f, 0.0f, 0.0f, 0.5f},               // effects off; the point sound has no group
        {1, 0, 0, 0.5f, 0.5f, 1.0f, 0.5f, 0.5f},              // inside minDistance: full volume
        {1, 0, 0, 40, 0.5f, 0.1f, 0.05f, 0.5f},               // beyond maxDistance: clamped
        {1, 5, 0, 4, 0.5f * 1.778279f, 0.25f, 0.125f, 0.5f},  // a positive level amplifies
        {0, 0, 0, 4, 0, 0, 0, 0},                             // listener 0 silences everything
    };
    // No update runs inside this loop, so the half-second sounds cannot end between rows, and each
    // snapshot has to reflect the new settings at once.
    for (const Row& r : rows) {
        audio.setListenerVolume(r.listener);
        audio.mixer(mainMixer)->setFloat("vM", r.vM);
        audio.mixer(mainMixer)->setFloat("vFX", r.vFX);
        audio.setPosition(fx, {0, 0, r.fxDistance});
        SCOPED_TRACE(testing::Message() << "listener " << r.listener << " vM " << r.vM << " vFX " << r.vFX
                                        << " distance " << r.fxDistance);
        EXPECT_NEAR(gainOf("music", AudioVoiceKind::Clip), r.music, 1e-5f);
        EXPECT_NEAR(gainOf("click", AudioVoiceKind::Clip), r.fxClip, 1e-5f);
        EXPECT_NEAR(gainOf("click", AudioVoiceKind::OneShot), r.fxOneShot, 1e-5f);
        EXPECT_NEAR(gainOf("click", AudioVoiceKind::AtPoint), r.atPoint, 1e-5f);
    }
    // The backend gets the same sounds, with the listener's volume kept apart.
    audio.setListenerVolume(0.25f);
    // A step of zero hands the voices to the backend without ageing them. The music's gain there
    // stays 0.5 although the listener is at 0.25, so a backend has to apply the listener's volume
    // itself.
    audio.update(0.0);
    auto& backend = static_cast<HeadlessAudioBackend&>(audio.backend());
    EXPECT_EQ(backend.clipCount(), 2);
    EXPECT_EQ(backend.listener().volume, 0.25f);
    ASSERT_EQ(backend.voices().size(), 4u);
    EXPECT_NEAR(backend.voices()[0].gain, 0.5f, 1e-5f);
    EXPECT_TRUE(backend.voices()[0].loop);
    EXPECT_EQ(audio.listenerVolume(), 0.25f);
    // Volumes above 1 are clamped to 1, unlike mixer levels, which may amplify.
    audio.setListenerVolume(3.0f);
    EXPECT_EQ(audio.listenerVolume(), 1.0f);
}

// Samples that count their reads: the silent backend never asks for them, so a made clip is never
// made; its length is all the system keeps.
struct CountedSamples : ClipSamples {
    // 2500 frames at 1000 a second make the 2.5 s expected below.
    CountedSamples() : ClipSamples(1000, 1, 2500) {}
    void read(std::span<int16_t> out) override { reads += int(out.size()); }
    int reads = 0;
};

TEST(AudioSystem, TheSilentBackendReadsNoSamplesAndTheLengthStillEndsTheSound) {
    AudioSystem audio;
    CountedSamples samples;
    AudioSourceSettings s;
    s.clip = audio.addClip("hum", samples);
    EXPECT_EQ(samples.reads, 0);
    ASSERT_TRUE(audio.clip(s.clip));
    EXPECT_EQ(audio.clip(s.clip)->name, "hum");
    EXPECT_EQ(audio.clip(s.clip)->duration, 2.5);
    AudioSourceId source = audio.createSource(s);
    audio.play(source);
    audio.update(2.4);
    EXPECT_TRUE(audio.isPlaying(source));
    audio.update(0.2);
    EXPECT_FALSE(audio.isPlaying(source));
}

TEST_F(AudioSystemTest, SoundsThatDoNotLoopEndAfterTheirLengthOverPitch) {
    AudioSourceSettings s;
    s.clip = click;  // 0.5 s
    s.pitch = 2.0f;  // so 0.25 s of real time
    AudioSourceId id = audio.createSource(s);
    audio.play(id);
    // Position in the clip advances at pitch times real time: 0.2 s puts it at 0.4 s, and the next
    // 0.06 s takes it to 0.52 s, past the 0.5 s end.
    audio.update(0.2);
    EXPECT_TRUE(audio.isPlaying(id));
    EXPECT_NEAR(audio.time(id), 0.4, 1e-9);
    audio.update(0.06);
    EXPECT_FALSE(audio.isPlaying(id));
    EXPECT_TRUE(audio.snapshot().empty());

    // Looping wraps; pausing holds time; a paused sound is not listed as playing.
    audio.setLoop(id, true);
    audio.play(id);
    // Played afresh from the start, 0.3 s at double pitch is 0.6 s of clip, which wraps to 0.1 s.
    audio.update(0.3);
    EXPECT_NEAR(audio.time(id), 0.1, 1e-9);
    audio.pause(id);
    audio.update(5.0);
    EXPECT_FALSE(audio.isPlaying(id));
    EXPECT_TRUE(audio.isPaused(id));
    EXPECT_TRUE(audio.snapshot().empty());
    audio.unPause(id);
    EXPECT_TRUE(audio.isPlaying(id));
    EXPECT_NEAR(audio.time(id), 0.1, 1e-9);
}

TEST_F(AudioSystemTest, OneShotsPlayOverTheClipAndCountAsPlaying) {
    AudioSourceSettings s;
    s.clip = music;
    AudioSourceId id = audio.createSource(s);
    audio.playOneShot(id, click);
    EXPECT_TRUE(audio.isPlaying(id));  // a task sound waits until this one has ended
    audio.play(id);
    // Both sounds are now 0.4 s in. The next step brings them to 0.6 s, past the click's end but
    // well inside the 4 s music.
    audio.update(0.4);
    ASSERT_EQ(audio.snapshot().size(), 2u);
    audio.update(0.2);  // the one-shot ends, the clip plays on
    ASSERT_EQ(audio.snapshot().size(), 1u);
    EXPECT_EQ(audio.snapshot()[0].kind, AudioVoiceKind::Clip);
    audio.playOneShot(id, click);
    audio.stop(id);  // stops one-shots too
    EXPECT_FALSE(audio.isPlaying(id));

    // A disabled source plays nothing and ignores requests until enabled.
    audio.play(id);
    // Disabling stops what is already sounding, and the two requests made while disabled must not
    // start anything either.
    audio.setEnabled(id, false);
    EXPECT_FALSE(audio.isPlaying(id));
    audio.play(id);
    audio.playOneShot(id, click);
    EXPECT_FALSE(audio.isPlaying(id));
    audio.setEnabled(id, true);
    audio.play(id);
    EXPECT_TRUE(audio.isPlaying(id));
}

TEST_F(AudioSystemTest, OneShotAtAPointIsSpatialAndEndsOnItsOwn) {
    // With the listener moved to x = 10 the sound is 5 away, so its gain is 1/5 = 0.2. Measured
    // from the origin it would be smaller, which shows that the pose is used.
    audio.setListenerPose({10, 0, 0});
    audio.playClipAtPoint(click, {10, 0, 5}, 1.0f);
    std::vector<AudioVoiceInfo> playing = audio.snapshot();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].kind, AudioVoiceKind::AtPoint);
    // No source owns a point sound, so its handle is invalid and its end comes from the clip's
    // length alone: still there at 0.49 s, gone at 0.51 s.
    EXPECT_FALSE(playing[0].source.valid());
    EXPECT_TRUE(playing[0].spatial);
    EXPECT_EQ(playing[0].position, glm::vec3(10, 0, 5));
    EXPECT_NEAR(playing[0].gain, 0.2f, 1e-6f);
    audio.update(0.49);
    EXPECT_EQ(audio.snapshot().size(), 1u);
    audio.update(0.02);
    EXPECT_TRUE(audio.snapshot().empty());
    audio.playClipAtPoint(AudioClipId{}, {0, 0, 0});  // no clip: nothing
    EXPECT_TRUE(audio.snapshot().empty());
}

TEST_F(AudioSystemTest, DestroyedHandlesStayDeadWhenTheSlotIsReused) {
    AudioSourceSettings s;
    s.clip = music;
    AudioSourceId old = audio.createSource(s);
    audio.play(old);
    audio.destroySource(old);
    EXPECT_TRUE(audio.snapshot().empty());
    AudioSourceId fresh = audio.createSource(s);
    // Both handles share an index, so the index alone cannot tell them apart; the old one must
    // still be refused, or its holder would control the new source.
    EXPECT_EQ(fresh.index, old.index);
    EXPECT_FALSE(audio.alive(old));
    audio.play(old);  // reaches nothing
    EXPECT_FALSE(audio.isPlaying(fresh));
    // A default-made handle refers to no source, even while slots are in use.
    EXPECT_FALSE(audio.alive(AudioSourceId{}));
}

}  // namespace
}  // namespace binrun

#include "platform/backend/desktop/openal_backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "platform/audio/audio_system.h"
#include "platform/audio/clip_synth.h"
#include "platform/audio/wav_file.h"
#include "support/wave_file_play.h"

namespace binrun {
namespace {

namespace fs = std::filesystem;

// OpenAL Soft's "wave" driver mixes in real time into a file instead of a sound card, so these
// tests hear what the game would. OpenAL reads its configuration once per process: when it was
// set up otherwise before (or cannot open even the file device), the tests skip.
class OpenAlWaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("binrun_openal_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        out_ = dir_ / "out.wav";
        fs::path conf = dir_ / "alsoft.conf";
        std::ofstream(conf) << "drivers = wave\nsample-type = int16\nchannels = stereo\nfrequency = 44100\n"
                               "dither = false\n[wave]\nfile = "
                            << out_.string() << "\n";
        ::setenv("ALSOFT_CONF", conf.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    void TearDown() override {
        ::unsetenv("ALSOFT_CONF");
        ::unsetenv("ALSOFT_DRIVERS");
        fs::remove_all(dir_);
    }

    // Plays a click through OpenAL after `setup`, closes the device and returns the file's RMS,
    // or a negative value when the file device was not available.
    double playClick(const std::function<void(AudioSystem&, AudioSourceId)>& setup) {
        fs::remove(out_);
        {
            std::string error;
            std::unique_ptr<OpenAlBackend> backend = OpenAlBackend::open(error);
            if (!backend) return -1.0;
            AudioSystem audio(std::move(backend));
            AudioMixer main("MainAudioMixer");
            main.exposeParameter("vFX", main.addGroup("SFX"));
            audio.addMixer(std::move(main));
            AudioSourceSettings s;
            s.clip = audio.addClip(*ClipSynth::make("click"));
            s.group = audio.findGroup("MainAudioMixer", "SFX");
            AudioSourceId source = audio.createSource(s);
            setup(audio, source);
            audio.play(source);
            // 0.3 s, longer than the click, written to the file before the device closes.
            test::playUntilWritten(out_, 0.3, 20, 0.015, [&] { audio.update(0.015); });
        }  // closing the device finishes the file
        if (!fs::exists(out_)) return -1.0;
        AudioClipResult heard = loadWav(out_);
        EXPECT_TRUE(heard.ok()) << heard.error;
        if (!heard.ok()) return 0.0;
        EXPECT_GT(heard.clip->duration(), 0.2);  // the file covers the whole play, silent or not
        double sum = 0.0;
        for (float v : heard.clip->samples) sum += double(v) * v;
        return std::sqrt(sum / double(heard.clip->samples.size()));
    }

    fs::path dir_, out_;
};

TEST_F(OpenAlWaveTest, ClickIsHeardAndListenerOrMixerSilenceIt) {
    double loud = playClick([](AudioSystem&, AudioSourceId) {});
    if (loud < 0) GTEST_SKIP() << "OpenAL could not open its wave file device here";
    EXPECT_GT(loud, 1e-4);  // a 50 ms click in 0.3 s of file

    double listenerOff = playClick([](AudioSystem& audio, AudioSourceId) { audio.setListenerVolume(0); });
    double mixerOff = playClick([](AudioSystem& audio, AudioSourceId) {
        audio.mixer(audio.findMixer("MainAudioMixer"))->setFloat("vFX", -80);
    });
    EXPECT_GE(listenerOff, 0.0);
    EXPECT_LT(listenerOff, 1e-5);
    EXPECT_GE(mixerOff, 0.0);
    EXPECT_LT(mixerOff, 1e-5);
}

// A clip let go and brought back plays as before: brought back once its buffer went (after a
// render), and brought back before that (its buffer kept).
TEST_F(OpenAlWaveTest, AClipDroppedAndBroughtBackIsHeard) {
    const AudioClip click = *ClipSynth::make("click");
    for (bool renderBetween : {true, false}) {
        SCOPED_TRACE(renderBetween ? "brought back after its buffer went" : "brought back at once");
        double loud = playClick([&](AudioSystem& audio, AudioSourceId source) {
            const AudioClipId id = audio.settings(source).clip;
            audio.backend().dropClip(id);
            if (renderBetween) audio.update(0.015);
            StoredClipSamples samples(click);
            audio.backend().addClip(id, samples);
            audio.update(0.015);  // a render with nothing playing: a buffer still marked to go would go now
        });
        if (loud < 0) GTEST_SKIP() << "OpenAL could not open its wave file device here";
        EXPECT_GT(loud, 1e-4);
    }
}

TEST(OpenAlBackend, OpenOrSilentAlwaysGivesABackend) {
    OpenAlBackend::Opened opened = OpenAlBackend::openOrSilent();
    ASSERT_TRUE(opened.backend);
    if (opened.backend->name() == "headless") {
        EXPECT_NE(opened.message.find("audio: "), std::string::npos) << opened.message;
    } else {
        EXPECT_EQ(opened.message, "");
    }
}

}  // namespace
}  // namespace binrun

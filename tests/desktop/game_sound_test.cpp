// The game's sound as a player hears it, through OpenAL Soft's wave driver (a file instead of a
// sound card, set by ALSOFT_CONF): in the main menu with the music switched off, a button click is
// heard with sound on and silent with sound off. OpenAL reads its configuration once per process;
// where the file device cannot be opened the test skips.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/console.h"
#include "app/game_app.h"
#include "platform/audio/audio_host.h"
#include "platform/audio/wav_file.h"
#include "progress/statics_.h"
#include "support/wave_file_play.h"

namespace binrun {
namespace {

namespace fs = std::filesystem;

class GameSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("binrun_game_sound_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        out_ = dir_ / "heard.wav";
        const fs::path conf = dir_ / "alsoft.conf";
        std::ofstream(conf) << "drivers = wave\nsample-type = int16\nchannels = stereo\nfrequency = 44100\n"
                               "[wave]\nfile = "
                            << out_.string() << "\n";
        ::setenv("ALSOFT_CONF", conf.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    void TearDown() override {
        ::unsetenv("ALSOFT_CONF");
        ::unsetenv("ALSOFT_DRIVERS");
        fs::remove_all(dir_);
    }

    // Opens the main menu with the music off and sound as given, clicks "More games", plays until the
    // wave file holds 0.5 s after the click, and returns the RMS of the loudest 20 ms heard (negative when
    // OpenAL did not open the file).
    double clickInMenu(bool soundOn) {
        fs::remove(out_);
        {
            AppOptions o;
            o.headless = false;  // the window's audio: OpenAL
            o.memoryStore = true;
            o.logToStderr = false;
            GameApp app(o);
            statics_::music = false;  // after the launch, which starts every static afresh
            statics_::sound = soundOn;
            AudioHost* host = app.engine().system<AudioHost>();
            if (!host || host->audio().backend().name() != "openal") return -1.0;
            EXPECT_EQ(app.loadScene(1), "");
            Console console(app);
            const json pressed = console.run("press /Canvas/ButtonMoreGames");
            EXPECT_FALSE(pressed.contains("error")) << pressed.dump();
            test::playUntilWritten(out_, 0.5, 30, 1.0 / 60.0, [&] { app.frame(1.0 / 60.0); });
        }  // the device closes with the game, finishing the file
        AudioClipResult heard = loadWav(out_);
        EXPECT_TRUE(heard.ok()) << heard.error;
        if (!heard.ok() || heard.clip->samples.empty()) return 0.0;
        // The loudest 20 ms: the file also holds the silence before and after the click.
        const std::vector<float>& samples = heard.clip->samples;
        const size_t window = 882 * 2;  // 20 ms of stereo at 44.1 kHz
        double loudest = 0.0, sum = 0.0;
        for (size_t i = 0; i < samples.size(); ++i) {
            sum += double(samples[i]) * samples[i];
            if (i >= window) sum -= double(samples[i - window]) * samples[i - window];
            if (i + 1 >= window) loudest = std::max(loudest, std::sqrt(std::max(0.0, sum) / double(window)));
        }
        return loudest;
    }

    fs::path dir_, out_;
};

TEST_F(GameSoundTest, AClickIsHeardWithSoundOnAndSilentWithSoundOff) {
    const double on = clickInMenu(true);
    if (on < 0) GTEST_SKIP() << "OpenAL's wave driver is not available here";
    const double off = clickInMenu(false);
    EXPECT_GT(on, 0.001) << "the click with sound on";
    EXPECT_LT(off, on * 0.01) << "sound off: the effects group is muted (" << off << " against " << on << ")";
}

}  // namespace
}  // namespace binrun

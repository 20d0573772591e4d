#include "platform/audio/audio_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/audio/audio_types.h"
#include "support/test_world.h"

namespace binrun {
namespace {

namespace fs = std::filesystem;

// A sound device's side of the clips: what it was given (each read through) and what it let go.
struct KeptClips : AudioBackend {
    std::string_view name() const override { return "kept"; }
    void addClip(AudioClipId id, ClipSamples& samples) override {
        std::vector<int16_t> pcm(samples.frames() * std::size_t(samples.channels()));
        samples.read(pcm);
        held[id.value] = std::move(pcm);
        ++adds[id.value];
    }
    void dropClip(AudioClipId id) override { held.erase(id.value); }
    void render(const AudioListenerState&, std::span<const AudioVoice>) override {}

    std::map<uint32_t, std::vector<int16_t>> held;
    std::map<uint32_t, int> adds;
};

// The menu's music is let go in a scene that has no source for it, and made again, the same to
// the bit, when a scene wants it back; a scene's hidden source keeps its clip, and short clips stay.
TEST(AudioHost, ALongClipNoSourceOfTheNewSceneHasLetsItsSamplesGoUntilAskedAgain) {
    const fs::path dir = fs::temp_directory_path() / ("binrun_audio_host_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "build.json") << R"({"scenes": ["menu.json", "run.json"]})";
    std::ofstream(dir / "menu.json") << R"({"objects": [
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "menu_music", "loop": true}]},
        {"name": "Click", "components": [{"type": "AudioSource", "clip": "click"}]}]})";
    std::ofstream(dir / "run.json") << R"({"objects": [
        {"name": "Click", "components": [{"type": "AudioSource", "clip": "click"}]},
        {"name": "Baby", "active": false, "components": [{"type": "AudioSource", "clip": "baby_cry"}]}]})";

    test::TestWorld w{registerAudioTypes};
    auto kept = std::make_unique<KeptClips>();
    KeptClips& device = *kept;
    AudioHost& host = w.engine->addSystem(std::make_unique<AudioHost>(std::move(kept)));
    w.engine->scenes().setFolder(dir.string());
    ASSERT_EQ(w.engine->scenes().readBuildList(), "");

    w.engine->scenes().loadScene(0);
    w.frames(1);
    const AudioClipId music = host.clip("menu_music"), click = host.clip("click");
    ASSERT_TRUE(device.held.contains(music.value));
    const std::vector<int16_t> heard = device.held[music.value];

    w.engine->scenes().loadScene(1);
    w.frames(1);
    const AudioClipId baby = host.clip("baby_cry");
    EXPECT_FALSE(device.held.contains(music.value)) << "the run has no source for the menu's music";
    EXPECT_TRUE(device.held.contains(baby.value)) << "a hidden source's clip is kept for when it shows";
    EXPECT_TRUE(device.held.contains(click.value)) << "short clips stay";

    w.engine->scenes().loadScene(0);
    w.frames(1);
    EXPECT_EQ(host.clip("menu_music"), music);
    ASSERT_TRUE(device.held.contains(music.value));
    EXPECT_EQ(device.held[music.value], heard);
    EXPECT_EQ(device.adds[music.value], 2);
    EXPECT_FALSE(device.held.contains(baby.value));
    EXPECT_EQ(device.adds[click.value], 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace binrun

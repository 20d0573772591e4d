// The one way the game reads its own files: scenes, sprites, materials and clips all come through
// GameFiles, under its base folder, so a phone's package reader can stand in for the file system.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/wav_file.h"
#include "platform/core/game_files.h"
#include "platform/core/scene_file.h"
#include "platform/render/material_library.h"
#include "platform/render/png_file.h"

namespace binrun {
namespace {

std::vector<std::string> opened;

// A package reader: records what is asked and serves the repository's own files.
FileRead recordingReader(const std::string& fullPath) {
    opened.push_back(fullPath);
    return GameFiles::readPlainFile(fullPath);
}

struct GameFilesTest : ::testing::Test {
    void SetUp() override {
        opened.clear();
        GameFiles::setBase(BINRUN_SOURCE_DIR);
        GameFiles::setReader(recordingReader);
    }
    void TearDown() override {
        GameFiles::setBase("");
        GameFiles::setReader(nullptr);
    }
};

TEST_F(GameFilesTest, EveryKindOfGameFileIsReadThroughTheLayerUnderItsBase) {
    nlohmann::json scene;
    EXPECT_EQ(SceneFile::read("scenes/1_mainmenu.json", scene), "");
    EXPECT_TRUE(scene.contains("objects"));
    EXPECT_TRUE(readPng("assets/sprites/pause.png").ok());
    MaterialLibrary materials("assets");
    EXPECT_FALSE(materials.names().empty());
    const std::string root = BINRUN_SOURCE_DIR;
    ASSERT_GE(opened.size(), 3u);
    EXPECT_EQ(opened[0], root + "/scenes/1_mainmenu.json");
    EXPECT_EQ(opened[1], root + "/assets/sprites/pause.png");
    EXPECT_EQ(opened[2], root + "/assets/materials.json");
    for (const std::string& path : opened) EXPECT_EQ(path.rfind(root + "/", 0), 0u) << path;

    opened.clear();
    EXPECT_FALSE(loadWav("assets/no_such_clip.wav").clip) << "a clip file goes the same way";
    EXPECT_EQ(opened, std::vector<std::string>{root + "/assets/no_such_clip.wav"});
}

TEST_F(GameFilesTest, AbsolutePathsStandAndAMissingFileIsNamed) {
    EXPECT_EQ(GameFiles::resolve("/tmp/x.json"), "/tmp/x.json");
    GameFiles::setBase("/data/app/pkg/");
    EXPECT_EQ(GameFiles::resolve("scenes/0_start.json"), "/data/app/pkg/scenes/0_start.json");
    const FileRead missing = GameFiles::read("scenes/none.json");
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error.find("/data/app/pkg/scenes/none.json"), std::string::npos) << missing.error;
    nlohmann::json doc;
    EXPECT_NE(SceneFile::read("scenes/none.json", doc).find("scenes/none.json: cannot open the scene file"),
              std::string::npos);
}

}  // namespace
}  // namespace binrun

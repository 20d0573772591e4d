// The game drawn through its components, offscreen (SDL's offscreen driver, Mesa's llvmpipe): the
// committed city seen from a street, through the console's camera and screenshot commands. Skipped
// where no GLES 3.0 context can be made. The picture is saved beside the test program for a look.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/console.h"
#include "app/game_app.h"
#include "platform/core/scene_file.h"
#include "platform/render/png_file.h"
#include "support/test_paths.h"

namespace binrun {
namespace {

namespace fs = std::filesystem;

using test::besideTestProgram;

std::size_t distinctColours(const PixelImage& img) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3) {
            const Rgba8 p = img.at(x, y);
            colours.insert((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3));
        }
    return colours.size();
}

TEST(RenderGame, CityIsDrawnFromItsSceneComponents) {
    const std::string cityFile = std::string(BINRUN_SOURCE_DIR) + "/scenes/city/city_content.json";
    if (!fs::exists(cityFile)) GTEST_SKIP() << "no city in this checkout";
    AppOptions o;
    o.memoryStore = true;
    o.logToStderr = false;
    GameApp app(o);
    Engine& e = app.engine();
    json doc;
    ASSERT_EQ(SceneFile::read(cityFile, doc), "");
    SceneBuild city = SceneFile::build(e, doc, cityFile);
    ASSERT_EQ(city.error, "");
    for (GameObject* root : city.roots) e.enterScene(root);
    app.frame();

    Console console(app);
    const fs::path shot = besideTestProgram("city_street.png");
    ASSERT_FALSE(console.run("camera -204 7 -80 -213 1 -40").contains("error"));
    const json answer = console.run("screenshot " + shot.string() + " 640 360");
    if (answer.contains("error") && answer["error"].get<std::string>().find("offscreen") != std::string::npos)
        GTEST_SKIP() << answer["error"];
    ASSERT_FALSE(answer.contains("error")) << answer.dump();
    PngRead read = readPng(shot.string());
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.image.width(), 640);
    EXPECT_GT(distinctColours(read.image), 150u) << "a street of pastel buildings, not a flat sky";
    // The lower half is street and pavement, not sky or fog.
    const Rgba8 sky = read.image.at(320, 5);
    int unlikeSky = 0;
    for (int x = 0; x < 640; x += 8) {
        const Rgba8 p = read.image.at(x, 300);
        unlikeSky += std::abs(p.r - sky.r) + std::abs(p.g - sky.g) + std::abs(p.b - sky.b) > 60;
    }
    EXPECT_GT(unlikeSky, 40);
}

}  // namespace
}  // namespace binrun

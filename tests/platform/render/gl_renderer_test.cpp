// Draws the preview city through SDL's offscreen driver and checks the picture; skipped where no
// GLES 3.0 context can be made. The picture is saved beside the test program for a look.

#include "platform/render/gl/gl_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <set>

#include "platform/backend/desktop/window.h"
#include "platform/render/mesh_builders.h"
#include "platform/render/png_file.h"
#include "platform/render/preview_city.h"
#include "support/test_paths.h"

namespace binrun {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

using binrun::test::besideTestProgram;

class GlRendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowOpen opened = DesktopWindow::openOffscreen(kWidth, kHeight);
        if (!opened.window) GTEST_SKIP() << "no GL context: " << opened.error;
        window_ = std::move(opened.window);
        GlRendererCreate created = GlRenderer::create();
        ASSERT_TRUE(created.renderer) << created.error;
        renderer_ = std::move(created.renderer);
    }
    void TearDown() override {
        renderer_.reset();
        window_.reset();
    }

    PixelImage draw(const RenderScene& scene, const RenderSettings& settings = {}) {
        const PixelSize size = window_->drawableSize();
        renderer_->render(scene, settings, size.width, size.height);
        PixelImage shot = GlRenderer::screenshot(size.width, size.height);
        window_->present();
        return shot;
    }

    std::unique_ptr<DesktopWindow> window_;
    std::unique_ptr<GlRenderer> renderer_;
};

// Colours quantised to 4 bits a channel, so noise does not count as variety.
std::size_t distinctColours(const PixelImage& img) {
    std::set<int> colours;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            const Rgba8 c = img.at(x, y);
            colours.insert((c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4));
        }
    return colours.size();
}

TEST_F(GlRendererTest, CityIsDrawnAndTruckPaintChangesWithItsSharedMaterial) {
    PreviewCity city(2, 2, true);
    RenderScene scene;
    scene.camera = city.chaseCamera();
    city.submit(scene);

    const PixelImage green = draw(scene);
    ASSERT_EQ(green.width(), kWidth);
    ASSERT_EQ(green.height(), kHeight);
    EXPECT_GT(distinctColours(green), 40u) << "the city should not be a flat picture";
    EXPECT_EQ(writePng(besideTestProgram("render_city.png").string(), green), "");

    // The truck's paint is one material shared by its cab and body: repaint it orange.
    city.truckPaint()->color = {0.95f, 0.55f, 0.15f, 1.0f};
    const PixelImage orange = draw(scene);
    EXPECT_EQ(writePng(besideTestProgram("render_city_orange.png").string(), orange), "");

    int changed = 0, orangeish = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgba8 a = green.at(x, y), b = orange.at(x, y);
            if (!(a == b)) ++changed;
            if (b.r > b.g + 40 && b.r > b.b + 60) ++orangeish;
        }
    // The truck fills a good part of the chase view; nothing else changed colour.
    EXPECT_GT(changed, kWidth * kHeight / 50);
    EXPECT_GT(orangeish, changed / 2);
}

TEST_F(GlRendererTest, ShadowsDarkenTheGroundAndCanBeSwitchedOff) {
    // The game lets the shader compiler go once its first programs are built; the shadows' programs
    // are built after that, the first frame that draws shadows.
    GlProgram::releaseCompiler();
    PreviewCity city(2, 2, true);
    RenderScene scene;
    scene.camera = city.chaseCamera();
    city.submit(scene);
    RenderSettings on, off;
    off.shadows = false;
    const PixelImage lit = draw(scene, on);
    const PixelImage flat = draw(scene, off);
    long darker = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgba8 a = lit.at(x, y), b = flat.at(x, y);
            if (a.r + a.g + a.b + 30 < b.r + b.g + b.b) ++darker;
        }
    EXPECT_GT(darker, kWidth * kHeight / 50) << "shadows should cover part of the street";
}

// Each material is drawn by the shader variant it needs: a picture on a textured one, its plain colour
// on an untextured one, glowing ones unlit, with the sun's shadows on and off.
TEST_F(GlRendererTest, EachMaterialGetsItsShaderVariantWithShadowsOnAndOff) {
    PixelImage checker(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) checker.set(x, y, (x + y) % 2 ? Rgba8{230, 20, 20} : Rgba8{20, 20, 230});
    TextureHandle picture = makeTexture(checker, "checker");
    picture->smooth = false;
    std::vector<MaterialHandle> floor{makeMaterial({1, 1, 1, 1}, picture)};
    std::vector<MaterialHandle> plain{makeMaterial({0.9f, 0.9f, 0.1f, 1})};
    std::vector<MaterialHandle> glow{makeMaterial({0.1f, 0.6f, 0.6f, 1})};
    glow[0]->emission = 1.0f;
    RenderScene scene;
    scene.camera.lookAt({0, 6, -6}, {0, 0, 0});
    scene.draw(std::make_shared<Mesh>(makePlane(8, 8)), floor, glm::mat4(1.0f));
    scene.draw(std::make_shared<Mesh>(makeBox({1, 1, 1})), plain,
               glm::translate(glm::mat4(1.0f), {-1.5f, 0.5f, 0}));
    scene.draw(std::make_shared<Mesh>(makeBox({1, 1, 1})), glow,
               glm::translate(glm::mat4(1.0f), {1.5f, 0.5f, 0}));
    for (bool shadows : {false, true}) {
        RenderSettings settings;
        settings.shadows = shadows;
        const PixelImage shot = draw(scene, settings);
        EXPECT_EQ(
            writePng(
                besideTestProgram(shadows ? "render_variants_shadows.png" : "render_variants.png").string(),
                shot),
            "");
        int red = 0, blue = 0, yellow = 0, cyan = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const Rgba8 c = shot.at(x, y);
                red += c.r > 120 && c.g < 60 && c.b < 60;
                blue += c.b > 120 && c.r < 60 && c.g < 60;
                yellow += c.r > 100 && c.g > 100 && c.b < 60;
                // Fully glowing: its own colour whichever way a face is turned.
                cyan += c.r < 40 && std::abs(c.g - 153) < 4 && std::abs(c.b - 153) < 4;
            }
        SCOPED_TRACE(shadows ? "shadows on" : "shadows off");
        EXPECT_GT(red, 5000);
        EXPECT_GT(blue, 5000);
        EXPECT_GT(yellow, 1000);
        EXPECT_GT(cyan, 1000);
    }
}

// Buildings share the unit box and the shader repeats their picture by their size: the same picture as
// a box built at its size, on every face (sides of both widths, the top) and on a scaled plane.
TEST_F(GlRendererTest, PicturesRepeatedByTheShaderMatchMeshesBuiltAtTheirSize) {
    PixelImage checker(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            checker.set(x, y, (x / 2 + y / 2) % 2 ? Rgba8{230, 20, 20} : Rgba8{20, 20, 230});
    TextureHandle picture = makeTexture(checker, "checker");
    picture->smooth = false;
    std::vector<MaterialHandle> walls{makeMaterial({1, 1, 1, 1}, picture)};
    const glm::vec3 size(4, 3, 2);
    const glm::vec2 tile(1.5f, 1.0f);
    const glm::mat4 place =
        glm::rotate(glm::translate(glm::mat4(1.0f), {0, 1.5f, 0}), 0.6f, glm::vec3(0, 1, 0));
    const glm::mat4 ground = glm::translate(glm::mat4(1.0f), {0, 0, 5});
    RenderScene built, repeated;
    for (RenderScene* s : {&built, &repeated}) s->camera.lookAt({3, 6, -7}, {0, 1, 1});
    built.draw(std::make_shared<Mesh>(makeBox(size, tile)), walls, place);
    built.draw(std::make_shared<Mesh>(makePlane(9, 5, tile)), walls, ground);
    repeated.draw(std::make_shared<Mesh>(makeBox(glm::vec3(1))), walls, glm::scale(place, size), true, false,
                  tile);
    repeated.draw(std::make_shared<Mesh>(makePlane(1, 1)), walls, glm::scale(ground, {9, 1, 5}), true, false,
                  tile);
    RenderSettings settings;
    settings.shadows = false;
    const PixelImage a = draw(built, settings), b = draw(repeated, settings);
    EXPECT_EQ(writePng(besideTestProgram("render_repeated_pictures.png").string(), b), "");
    int differing = 0, red = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Rgba8 p = a.at(x, y), q = b.at(x, y);
            differing += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60;
            red += q.r > 120 && q.g < 60 && q.b < 60;
        }
    EXPECT_GT(red, 5000) << "the checker is drawn";
    EXPECT_LT(differing, a.width() * a.height() / 200) << "texel edges may fall a pixel apart, no more";
}

// The still casters' shadow map is drawn once and reused; moving things' shadows are drawn over a copy
// each frame, so the picture is the one a renderer drawing everything afresh makes.
TEST_F(GlRendererTest, StillShadowsAreReusedAndMovingOnesFollowTheirCaster) {
    std::vector<MaterialHandle> grey{makeMaterial({0.8f, 0.8f, 0.8f, 1})};
    auto box = std::make_shared<Mesh>(makeBox({1, 3, 1}));
    RenderScene scene;
    scene.camera.lookAt({0, 8, -10}, {0, 0, 2});
    scene.draw(std::make_shared<Mesh>(makePlane(30, 30)), grey, glm::mat4(1.0f));
    scene.draw(box, grey, glm::translate(glm::mat4(1.0f), {-3, 1.5f, 0}));
    scene.draw(box, grey, glm::translate(glm::mat4(1.0f), {2, 1.5f, 0}), true, true);
    DrawItem& tower = scene.items[1];
    DrawItem& mover = scene.items[2];

    draw(scene);
    EXPECT_TRUE(renderer_->stats().stillShadowsDrawn);
    const PixelImage before = draw(scene);
    EXPECT_FALSE(renderer_->stats().stillShadowsDrawn) << "nothing changed: the still shadows are kept";

    mover.model = glm::translate(glm::mat4(1.0f), {3.5f, 1.5f, 1});
    const PixelImage moved = draw(scene);
    EXPECT_FALSE(renderer_->stats().stillShadowsDrawn) << "only a moving thing moved";
    GlRendererCreate fresh = GlRenderer::create();
    ASSERT_TRUE(fresh.renderer) << fresh.error;
    const PixelSize size = window_->drawableSize();
    fresh.renderer->render(scene, {}, size.width, size.height);
    const PixelImage afresh = GlRenderer::screenshot(size.width, size.height);
    window_->present();
    auto differing = [](const PixelImage& a, const PixelImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const Rgba8 p = a.at(x, y), q = b.at(x, y);
                n += std::abs(p.r + p.g + p.b - q.r - q.g - q.b) > 40;
            }
        return n;
    };
    EXPECT_GT(differing(before, moved), 2000) << "the box and its shadow moved";
    EXPECT_LT(differing(moved, afresh), 200) << "the kept map shows what a fresh one does";

    // A still thing that starts moving leaves the still map: it is drawn anew once.
    tower.moving = true;
    draw(scene);
    EXPECT_TRUE(renderer_->stats().stillShadowsDrawn);
    draw(scene);
    EXPECT_FALSE(renderer_->stats().stillShadowsDrawn);

    // The sun's box stays while the camera goes a little way, and follows it farther.
    scene.camera.lookAt({1, 8, -10}, {1, 0, 2});
    draw(scene);
    EXPECT_FALSE(renderer_->stats().stillShadowsDrawn);
    scene.camera.lookAt({0, 8, 10}, {0, 0, 22});
    draw(scene);
    EXPECT_TRUE(renderer_->stats().stillShadowsDrawn);
}

TEST_F(GlRendererTest, DebugLinesAndGizmosShowOnlyWhenSwitchedOn) {
    RenderScene scene;
    scene.camera.lookAt({0, 2, -6}, {0, 1, 0});
    scene.drawDebugLine({-2, 1, 0}, {2, 1, 0}, {1, 0, 0, 1});
    scene.drawGizmoCube({0, 1, 0}, glm::vec3(1.0f), {0, 0, 1, 1});
    auto count = [](const PixelImage& img, auto pred) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += pred(img.at(x, y)) ? 1 : 0;
        return n;
    };
    auto red = [](Rgba8 c) { return c.r > 200 && c.g < 60 && c.b < 60; };
    auto blue = [](Rgba8 c) { return c.b > 200 && c.r < 60 && c.g < 60; };
    RenderSettings settings;
    const PixelImage hidden = draw(scene, settings);
    EXPECT_EQ(count(hidden, red), 0);
    EXPECT_EQ(count(hidden, blue), 0);
    settings.showDebugLines = true;
    settings.showGizmos = true;
    const PixelImage shown = draw(scene, settings);
    EXPECT_GT(count(shown, red), 20);
    EXPECT_GT(count(shown, blue), 1000);
}

TEST_F(GlRendererTest, ParticlesAreDrawnWhilePlaying) {
    RenderScene scene;
    scene.camera.lookAt({0, 2, -6}, {0, 1.5f, 0});
    ParticleSettings ps;
    ps.color = {1.0f, 0.1f, 0.9f, 1.0f};
    ps.size = 0.4f;
    ParticleEffect effect(ps);
    scene.drawParticles(effect);
    auto magenta = [](const PixelImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const Rgba8 c = img.at(x, y);
                n += (c.r > 150 && c.b > 130 && c.g < 90) ? 1 : 0;
            }
        return n;
    };
    EXPECT_EQ(magenta(draw(scene)), 0);
    effect.play({0, 1, 0});
    effect.update(0.1f);
    EXPECT_GT(magenta(draw(scene)), 100);
}

}  // namespace
}  // namespace binrun

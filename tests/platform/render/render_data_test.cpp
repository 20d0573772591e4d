// Materials, textures, images, particles and batching: the renderer's data, without a GL context.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <tuple>

#include "platform/render/draw_batcher.h"
#include "platform/render/mesh_builders.h"
#include "platform/render/mesh_library.h"
#include "platform/render/particle_effect.h"
#include "platform/render/png_file.h"
#include "platform/render/renderer_materials.h"
#include "platform/render/texture_painter.h"

namespace binrun {
namespace {

TEST(RendererMaterials, SharedMaterialChangesEveryUserOwnInstancesOnlyTheirRenderer) {
    MaterialHandle paint = makeMaterial({0, 1, 0, 1});
    RendererMaterials cab({paint}), body({paint}), rider({paint});
    paint->color = {1, 0.5f, 0, 1};  // the shop repaints the truck
    EXPECT_EQ(cab.drawn()[0]->color, glm::vec4(1, 0.5f, 0, 1));
    EXPECT_EQ(body.drawn()[0]->color, glm::vec4(1, 0.5f, 0, 1));

    // Reading the materials gives this renderer its own copies, once: later reads give the same ones.
    const MaterialHandle own = rider.materials()[0];
    EXPECT_NE(own, paint);
    EXPECT_EQ(rider.materials()[0], own);
    own->color = {0, 0, 1, 1};
    EXPECT_EQ(paint->color, glm::vec4(1, 0.5f, 0, 1));
    EXPECT_EQ(rider.drawn()[0]->color, glm::vec4(0, 0, 1, 1));
    paint->color = {1, 1, 1, 1};
    EXPECT_EQ(rider.drawn()[0]->color, glm::vec4(0, 0, 1, 1))
        << "own instances no longer follow the shared one";

    // Assigning the array back keeps exactly the given handles.
    rider.setMaterials({paint, nullptr});
    EXPECT_EQ(rider.drawn()[0], paint);
    EXPECT_EQ(rider.materials()[0], paint);
    EXPECT_EQ(rider.drawn()[1], nullptr);
}

TEST(TexturePainter, FacadesHaveWhiteFramesOnThePastelWall) {
    const PixelImage facade = TexturePainter::facade(palette::mint, 64);
    const PixelImage door = TexturePainter::facadeWithDoor(palette::brick, 64);
    EXPECT_EQ(door.width(), 128);
    for (const PixelImage* img : {&facade, &door}) {
        int white = 0, wall = 0;
        for (int y = 0; y < img->height(); ++y)
            for (int x = 0; x < img->width(); ++x) {
                const Rgba8 c = img->at(x, y);
                if (c.r > 240 && c.g > 240 && c.b > 235) ++white;
                if (c.a == 255 && std::abs(c.g - (img == &facade ? 214 : 140)) < 12) ++wall;
            }
        EXPECT_GT(white, img->width() * img->height() / 40);
        EXPECT_GT(wall, img->width() * img->height() / 3);
    }
    EXPECT_EQ(TexturePainter::road().pixels(), TexturePainter::road().pixels()) << "painting is repeatable";
}

TEST(PngFile, RoundTripsAndReportsBadFiles) {
    const auto dir = std::filesystem::temp_directory_path() / "binrun_png_test";
    std::filesystem::create_directories(dir);
    PixelImage img(5, 3, {10, 20, 30, 255});
    img.set(4, 2, {200, 100, 50, 128});
    const std::string path = (dir / "tiny.png").string();
    ASSERT_EQ(writePng(path, img), "");
    const PngRead back = readPng(path);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.image.pixels(), img.pixels());

    const PngRead missing = readPng((dir / "missing.png").string());
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error.find("missing.png"), std::string::npos) << missing.error;

    const std::string broken = (dir / "broken.png").string();
    std::ofstream(broken) << "not a picture";
    const PngRead bad = readPng(broken);
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.error.find("broken.png"), std::string::npos) << bad.error;
    EXPECT_TRUE(bad.image.empty());

    // A failed write leaves the file that was there untouched.
    EXPECT_NE(writePng(path, PixelImage()), "");
    EXPECT_TRUE(readPng(path).ok());
    EXPECT_NE(writePng((dir / "no_such_dir" / "x.png").string(), img), "");
    std::filesystem::remove_all(dir);
}

TEST(PixelImage, ShrinksByAveragingTheAreaEachPixelCovers) {
    // Two opaque pixels and one clear one: a clear pixel lends no colour, only its lack of cover.
    PixelImage row(3, 1);
    row.set(0, 0, {255, 0, 0, 255});
    row.set(1, 0, {0, 0, 255, 255});
    row.set(2, 0, {0, 0, 0, 0});
    const PixelImage half = row.shrunkTo(2, 1);  // each covers a pixel and a half
    EXPECT_EQ(half.at(0, 0), (Rgba8{170, 0, 85, 255}));
    EXPECT_EQ(half.at(1, 0), (Rgba8{0, 0, 255, 85})) << "blue at a third's cover, not darkened";
    EXPECT_EQ(row.shrunkTo(3, 1).pixels(), row.pixels()) << "the same size is the same picture";

    // Down both ways at once: a 4x2 checker of black and white is grey.
    PixelImage checker(4, 2, {0, 0, 0, 255});
    for (int y = 0; y < 2; ++y)
        for (int x = (y & 1); x < 4; x += 2) checker.set(x, y, {255, 255, 255, 255});
    const PixelImage grey = checker.shrunkTo(2, 1);
    EXPECT_EQ(grey.at(0, 0), (Rgba8{128, 128, 128, 255}));
    EXPECT_EQ(grey.at(1, 0), (Rgba8{128, 128, 128, 255}));
}

TEST(ParticleEffect, BurstRestartsAndAgesOut) {
    ParticleSettings s;
    s.count = 12;
    s.lifetime = 0.5f;
    ParticleEffect effect(s);
    EXPECT_FALSE(effect.playing());
    effect.play({1, 2, 3});
    ASSERT_EQ(effect.particles().size(), 12u);
    for (const Particle& p : effect.particles()) {
        EXPECT_EQ(p.position, glm::vec3(1, 2, 3));
        EXPECT_GT(p.velocity.y, 0.0f) << "a burst goes up and out";
    }
    effect.update(0.2f);
    effect.play({0, 0, 0});  // restart while running: a fresh burst, not an added one
    EXPECT_EQ(effect.particles().size(), 12u);
    EXPECT_EQ(effect.particles()[0].age, 0.0f);
    effect.update(-1.0f);
    EXPECT_EQ(effect.particles()[0].age, 0.0f);
    effect.update(0.6f);
    EXPECT_FALSE(effect.playing());
}

TEST(DrawBatcher, GroupsRepeatedMeshesCullsAndSortsTranslucent) {
    auto box = std::make_shared<Mesh>(makeBox({1, 1, 1}, {}, true));
    std::vector<MaterialHandle> wallAndRoof{makeMaterial({1, 1, 1, 1}), makeMaterial({0.5f, 0.5f, 0.5f, 1})};
    std::vector<MaterialHandle> glass{makeMaterial({1, 1, 1, 0.5f})};
    RenderScene scene;
    scene.camera.lookAt({0, 0, -10}, {0, 0, 0});
    for (int i = 0; i < 100; ++i)
        scene.draw(box, wallAndRoof, glm::translate(glm::mat4(1.0f), {float(i % 10) - 5, 0, float(i / 10)}));
    scene.draw(box, wallAndRoof, glm::translate(glm::mat4(1.0f), {0, 0, -50}));  // behind the camera
    scene.draw(box, wallAndRoof, glm::translate(glm::mat4(1.0f), {0, 0, 900}));  // beyond the draw distance
    scene.draw(box, glass, glm::translate(glm::mat4(1.0f), {0, 0, 2}));
    scene.draw(box, glass, glm::translate(glm::mat4(1.0f), {0, 0, 20}));

    DrawBatcher batcher;
    RenderSettings settings;
    const glm::mat4 vp = scene.camera.projection(16.0f / 9.0f) * scene.camera.view();
    const FrameBatches& b = batcher.build(scene, settings, Frustum(vp), std::nullopt);
    ASSERT_EQ(b.opaque.size(), 2u);  // one batch for the walls, one for the roofs
    EXPECT_EQ(b.opaque[0].instanceCount, 100u);
    EXPECT_EQ(b.opaque[1].instanceCount, 100u);
    EXPECT_TRUE(b.shadowCasters.empty());
    // One batch per translucent item; glass has one material, so only submesh 0 of each is drawn.
    ASSERT_EQ(b.translucent.size(), 2u);
    EXPECT_EQ(b.translucent[0].submesh, 0u);
    scene.draw(box, glass, glm::translate(glm::mat4(1.0f), {0, 0, 40}));
    batcher.build(scene, settings, Frustum(vp), std::nullopt);
    ASSERT_EQ(b.translucent.size(), 3u);
    const auto& inst = batcher.instances();
    EXPECT_GT(inst[b.translucent[0].firstInstance].model[3].z,
              inst[b.translucent[1].firstInstance].model[3].z);
    EXPECT_GT(inst[b.translucent[1].firstInstance].model[3].z,
              inst[b.translucent[2].firstInstance].model[3].z);

    // The shadow box catches casters the camera cannot see (the one behind it), not translucent ones.
    const glm::mat4 sunBox = glm::orthoLH_NO(-100.0f, 100.0f, -100.0f, 100.0f, -100.0f, 100.0f) *
                             glm::lookAtLH(glm::vec3(0, 50, 0), glm::vec3(0), glm::vec3(0, 0, 1));
    batcher.build(scene, settings, Frustum(vp), Frustum(sunBox));
    ASSERT_EQ(b.shadowCasters.size(), 2u);
    EXPECT_EQ(b.shadowCasters[0].instanceCount, 101u);
}

// Opaque things are drawn near to far so the depth test hides what is behind before it is shaded; the
// ground, whose bounds reach far beyond everything, comes after what stands on it.
TEST(DrawBatcher, OpaqueDrawsRunNearToFarWithTheGroundLast) {
    auto box = std::make_shared<Mesh>(makeBox({1, 1, 1}));
    auto ground = std::make_shared<Mesh>(makePlane(1, 1));
    std::vector<MaterialHandle> near{makeMaterial({1, 0, 0, 1})}, far{makeMaterial({0, 0, 1, 1})},
        grass{makeMaterial({0, 1, 0, 1})};
    RenderScene scene;
    scene.camera.lookAt({0, 1, -10}, {0, 1, 0});
    scene.draw(ground, grass, glm::scale(glm::mat4(1.0f), {600, 1, 600}));
    for (float z : {30.0f, 50.0f, 40.0f}) scene.draw(box, far, glm::translate(glm::mat4(1.0f), {0, 0.5f, z}));
    for (float z : {6.0f, 2.0f, 4.0f}) scene.draw(box, near, glm::translate(glm::mat4(1.0f), {1, 0.5f, z}));

    DrawBatcher batcher;
    const glm::mat4 vp = scene.camera.projection(16.0f / 9.0f) * scene.camera.view();
    const FrameBatches& b = batcher.build(scene, RenderSettings{}, Frustum(vp), std::nullopt);
    ASSERT_EQ(b.opaque.size(), 3u);
    EXPECT_EQ(b.opaque[0].material, near[0].get());
    EXPECT_EQ(b.opaque[1].material, far[0].get());
    EXPECT_EQ(b.opaque[2].material, grass[0].get());
    const auto& inst = batcher.instances();
    for (int batch = 0; batch < 2; ++batch) {
        std::vector<float> z;
        for (std::uint32_t i = 0; i < b.opaque[batch].instanceCount; ++i)
            z.push_back(inst[b.opaque[batch].firstInstance + i].model[3].z);
        EXPECT_TRUE(std::is_sorted(z.begin(), z.end())) << "batch " << batch;
    }
}

// Far thin things draw their coarse mesh: a lamp pole (six sides), a lane mark (its top and bottom);
// up close, or as wide as a fountain or as tall as a house at the same distance, the full one. The
// shadow pass picks the same.
TEST(DrawBatcher, FarThinThingsDrawTheirCoarseMesh) {
    MeshLibrary meshes;
    const MeshHandle cylinder = meshes.find("cylinder"), box = meshes.find("box");
    for (const MeshHandle& m : {cylinder, box}) {
        ASSERT_TRUE(m->coarse);
        EXPECT_LT(m->coarse->indices.size(), m->indices.size());
    }
    EXPECT_EQ(box->coarse->bounds().size(), glm::vec3(1.0f)) << "the same shape";
    std::vector<MaterialHandle> metal{makeMaterial({0.4f, 0.4f, 0.4f, 1})},
        stone{makeMaterial({0.7f, 0.7f, 0.7f, 1})}, paint{makeMaterial({1, 1, 1, 1})},
        wall{makeMaterial({0.8f, 0.6f, 0.5f, 1})};
    RenderScene scene;
    scene.camera.lookAt({0, 2, -10}, {0, 2, 0});
    auto at = [](float z, glm::vec3 size) {
        return glm::scale(glm::translate(glm::mat4(1.0f), {0, 3, z}), size);
    };
    scene.draw(cylinder, metal, at(-7.0f, {0.18f, 6, 0.18f}));  // 3 m away: 33 widths
    scene.draw(cylinder, metal, at(10.0f, {0.18f, 6, 0.18f}));  // 20 m away: 222 widths
    scene.draw(cylinder, stone, at(10.0f, {7, 0.6f, 7}));       // 20 m away: 6 widths
    scene.draw(box, paint, at(-6.0f, {0.15f, 0.01f, 3}));       // 4 m away: 800 heights
    scene.draw(box, paint, at(40.0f, {0.15f, 0.01f, 3}));       // 50 m away: 10,000 heights
    scene.draw(box, wall, at(40.0f, {10, 12, 10}));             // 50 m away: 8 heights
    DrawBatcher batcher;
    const glm::mat4 vp = scene.camera.projection(16.0f / 9.0f) * scene.camera.view();
    const Frustum sunBox(glm::orthoLH_NO(-80.0f, 80.0f, -80.0f, 80.0f, -100.0f, 100.0f));
    const FrameBatches& b = batcher.build(scene, RenderSettings{}, Frustum(vp), sunBox);
    std::map<std::pair<const Mesh*, const Material*>, std::uint32_t> drawn;
    for (const DrawBatch& d : b.opaque) drawn[{d.mesh->get(), d.material}] += d.instanceCount;
    EXPECT_EQ((drawn[{cylinder.get(), metal[0].get()}]), 1u) << "the near pole";
    EXPECT_EQ((drawn[{cylinder->coarse.get(), metal[0].get()}]), 1u) << "the far pole";
    EXPECT_EQ((drawn[{cylinder.get(), stone[0].get()}]), 1u) << "the fountain";
    EXPECT_EQ((drawn[{box.get(), paint[0].get()}]), 1u) << "the near lane mark";
    EXPECT_EQ((drawn[{box->coarse.get(), paint[0].get()}]), 1u) << "the far lane mark";
    EXPECT_EQ((drawn[{box.get(), wall[0].get()}]), 1u) << "the house";
    std::uint32_t coarseCasters = 0;
    for (const DrawBatch& d : b.shadowCasters)
        if (d.mesh->get() == cylinder->coarse.get() || d.mesh->get() == box->coarse.get())
            coarseCasters += d.instanceCount;
    EXPECT_EQ(coarseCasters, 2u);

    // Driving up to the far pole and lane mark turns them full again; the sun's map of still casters
    // is the same, so it is kept.
    const std::uint64_t stillKey = b.stillCastersKey;
    scene.camera.lookAt({0, 2, 37}, {0, 2, 40});
    const glm::mat4 closer = scene.camera.projection(16.0f / 9.0f) * scene.camera.view();
    const FrameBatches& again = batcher.build(scene, RenderSettings{}, Frustum(closer), sunBox);
    for (const DrawBatch& d : again.opaque)
        EXPECT_NE(d.mesh->get(), cylinder->coarse.get()) << "the pole is near now";
    EXPECT_EQ(again.stillCastersKey, stillKey);
}

// What a frame draws, as a sorted list of (mesh, material, position) per kind of batch.
using Drawn = std::vector<std::tuple<const Mesh*, const Material*, float, float, float>>;
Drawn drawnOf(const DrawBatcher& batcher, const std::vector<DrawBatch>& batches) {
    Drawn out;
    for (const DrawBatch& b : batches)
        for (std::uint32_t i = 0; i < b.instanceCount; ++i) {
            const glm::vec4 at = batcher.instances()[b.firstInstance + i].model[3];
            out.emplace_back(b.mesh->get(), b.material, at.x, at.y, at.z);
        }
    std::sort(out.begin(), out.end());
    return out;
}

// The city standing still is kept grouped from frame to frame: whatever the camera does, a frame draws
// exactly what it would draw of the same things handed in one by one, and a change regroups only the
// cells it touched.
TEST(DrawBatcher, StillThingsDrawAsTheSameThingsTakenOneByOne) {
    MeshLibrary meshes;
    const MeshHandle box = meshes.find("box"), pole = meshes.find("cylinder");
    std::vector<MaterialHandle> wall{makeMaterial({0.8f, 0.6f, 0.5f, 1})},
        metal{makeMaterial({0.4f, 0.4f, 0.4f, 1})}, paint{makeMaterial({1, 1, 1, 1})},
        glass{makeMaterial({1, 1, 1, 0.5f})}, grass{makeMaterial({0, 1, 0, 1})};
    std::vector<DrawItem> city;
    auto at = [](glm::vec3 p, glm::vec3 size) {
        return glm::scale(glm::translate(glm::mat4(1.0f), p), size);
    };
    for (int x = -12; x <= 12; ++x)
        for (int z = -12; z <= 12; ++z) {
            const glm::vec3 p(x * 23.0f, 0, z * 23.0f);
            city.push_back({box, wall, at(p + glm::vec3(0, 6, 0), {10, 12, 10})});
            city.push_back({pole, metal, at(p + glm::vec3(7, 3, 7), {0.18f, 6, 0.18f})});
            city.push_back({box, paint, at(p + glm::vec3(-7, 0.005f, 0), {0.15f, 0.01f, 3})});
            if ((x + z) % 5 == 0) city.push_back({box, glass, at(p + glm::vec3(0, 13, 0), {4, 2, 4})});
        }
    city.push_back({box, grass, at({0, -0.5f, 0}, {600, 1, 600})});  // too big for a cell
    city.back().castShadows = false;

    RenderScene still, oneByOne;
    std::vector<StillItems::Slot> slots;
    for (const DrawItem& item : city) {
        slots.push_back(still.still.add(item));
        oneByOne.items.push_back(item);
    }
    DrawBatcher kept, fresh;
    RenderSettings settings;
    settings.drawDistance = 250.0f;
    const Frustum sunBox(glm::orthoLH_NO(-90.0f, 90.0f, -90.0f, 90.0f, -100.0f, 100.0f) *
                         glm::lookAtLH(glm::vec3(30, 50, 0), glm::vec3(30, 0, 0), glm::vec3(0, 0, 1)));
    auto compare = [&](glm::vec3 eye, glm::vec3 target, const char* where) {
        still.camera.lookAt(eye, target);
        oneByOne.camera = still.camera;
        const Frustum view(still.camera.projection(16.0f / 9.0f) * still.camera.view());
        const FrameBatches& a = kept.build(still, settings, view, sunBox);
        const FrameBatches& b = fresh.build(oneByOne, settings, view, sunBox);
        EXPECT_EQ(drawnOf(kept, a.opaque), drawnOf(fresh, b.opaque)) << where;
        EXPECT_EQ(drawnOf(kept, a.translucent), drawnOf(fresh, b.translucent)) << where;
        EXPECT_EQ(drawnOf(kept, a.shadowCasters), drawnOf(fresh, b.shadowCasters)) << where;
        EXPECT_EQ(a.stillCastersKey, b.stillCastersKey) << where;
        EXPECT_EQ(a.opaque.size(), b.opaque.size()) << where << ": one batch per mesh and material";
    };
    compare({0, 2, -100}, {0, 2, 0}, "in a street");
    EXPECT_GT(kept.batches().opaque.size(), 3u);
    EXPECT_EQ(kept.stillStats().regroupedCells, kept.stillStats().cells) << "the first frame groups them all";
    EXPECT_EQ(kept.stillStats().loose, 1u) << "the ground";
    EXPECT_GT(kept.stillStats().culledCells, 0u);
    compare({30, 2, -40}, {60, 2, 0}, "turning");
    EXPECT_EQ(kept.stillStats().regroupedCells, 0u) << "nothing changed, nothing regrouped";
    EXPECT_LT(kept.stillStats().testedOneByOne, city.size() / 2);
    compare({-200, 150, -200}, {0, 0, 0}, "high over the city");
    compare({3, 1.5f, 3}, {3, 1.5f, 20}, "by a pole");

    // A building taken away (it started moving), another added: two cells regrouped.
    still.still.remove(slots[0]);
    oneByOne.items.erase(oneByOne.items.begin());
    const DrawItem added{box, wall, at({5, 6, 40}, {4, 12, 4})};
    still.still.add(added);
    oneByOne.items.push_back(added);
    compare({0, 2, -100}, {0, 2, 0}, "after a change");
    EXPECT_EQ(kept.stillStats().regroupedCells, 2u);

    // The glass turns opaque: read each frame, so it joins the opaque walls' batch at once.
    glass[0]->color.a = 1.0f;
    compare({0, 2, -100}, {0, 2, 0}, "glass made opaque");
    // Another list in the same scene's place is read afresh.
    still.still.clear();
    oneByOne.items.clear();
    compare({0, 2, -100}, {0, 2, 0}, "emptied");
}

}  // namespace
}  // namespace binrun

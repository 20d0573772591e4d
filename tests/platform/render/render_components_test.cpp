// The render components in a headless engine: shared and own materials, the material file, the scene
// the RenderSystem fills from the components, particles and the debug drawing API.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/render/camera.h"
#include "platform/render/debug.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_system.h"
#include "platform/render/render_types.h"
#include "support/test_world.h"

namespace binrun {
namespace {

namespace fs = std::filesystem;

// Draws a debug line and a gizmo cube every frame, as game code would.
class lineDrawer : public Component {
  public:
    // Each update records one line and one cube. The frame-lifetime test relies on this fixed
    // amount to tell a list that is renewed from one that keeps growing.
    void onUpdate() override {
        Debug::drawLine({0, 0, 0}, {0, 1, 0}, {0, 1, 0, 1});
        // The colour goes in before the cube because drawCube takes no colour of its own. The test
        // then expects a red cube.
        Gizmos::setColor({1, 0, 0, 1});
        Gizmos::drawCube(gameObject().position(), {1, 1, 1});
    }
    // Nothing to reflect, so a scene entry needs only the type name.
    static void reflect(Reflect<lineDrawer>&) {}
};

// The tests read exact values from these entries: the green byte 0x99 of "paint", and the alpha of
// 1 that "glow" is given although it is transparent.
const char* kMaterials = R"({
  "paint": {"color": "#3a9950"},
  "road": {"color": [1, 1, 1], "texture": "lane_marks"},
  "glow": {"color": [0.3, 1, 0.5, 1], "transparent": true, "emissive": true},
  "facade": {"texture": "facade_mint"},
  "roof": {"texture": "roof"}
})";

class RenderComponentsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        // Tests within one process reuse the name, which works because TearDown removes the
        // folder.
        dir_ = fs::temp_directory_path() / ("binrun_render_components_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        // The file has to be in place before the RenderSystem is made with this folder below.
        writeMaterials(kMaterials);
        world_ = std::make_unique<test::TestWorld>([](Registry& r) {
            registerRenderTypes(r);
            // This string is what a scene writes as "type" to get the component.
            r.add<lineDrawer>("lineDrawer");
        });
        // The engine takes ownership and hands back a reference, so the test keeps only a plain
        // pointer to it.
        render_ = &world_->engine->addSystem(std::make_unique<RenderSystem>(dir_.string()));
    }
    // The world goes first, so the engine and its systems are gone before the folder they were
    // given is deleted.
    void TearDown() override {
        world_.reset();
        fs::remove_all(dir_);
    }
    // The stream is a temporary: it replaces the old text and is flushed and closed at the end of
    // the statement, so a library made on the next line reads the whole file.
    void writeMaterials(const std::string& text) { std::ofstream(dir_ / "materials.json") << text; }
    // Takes a path from the root through the parents, such as /Truck/Body. The object must exist,
    // since the result of the search is used at once.
    MeshRenderer* renderer(const std::string& path) {
        return world_->engine->findByPath(path)->getComponent<MeshRenderer>();
    }

    fs::path dir_;
    std::unique_ptr<test::TestWorld> world_;
    // Borrowed from the engine: valid from SetUp until TearDown resets world_.
    RenderSystem* render_ = nullptr;
};

TEST_F(RenderComponentsTest, SharedMaterialsChangeEveryRendererOwnCopiesOnlyTheirs) {
    // loadScene returns an empty string on success and the error text otherwise, so comparing with
    // "" prints the reason when a scene is refused.
    ASSERT_EQ(world_->loadScene(R"({"objects": [
        {"name": "Cab", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["paint"]}]},
        {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["paint"]}]},
        {"name": "Bike", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["paint"]}]}
    ]})"),
              "");
    MeshRenderer* cab = renderer("/Cab");
    MeshRenderer* body = renderer("/Body");
    MeshRenderer* bike = renderer("/Bike");
    // Compares handles, not colours: both renderers must hold the one material object, or the
    // repainting below would reach only one of them.
    ASSERT_EQ(cab->sharedMaterial(), body->sharedMaterial());
    // 0x99 is 153, and 153 / 255 = 0.6. Colour bytes are spread over 0 to 1 without any gamma
    // conversion.
    EXPECT_NEAR(cab->sharedMaterial()->color.g, 0x99 / 255.0f, 1e-4);

    // The bike takes its own copy, then the truck is repainted through the shared material.
    std::vector<MaterialHandle> own = bike->materials();
    own[0]->setMainColor({1, 0, 0, 1});
    bike->setMaterials(own);
    // Painted after the bike took its copy. Blue here and red on the bike show that neither change
    // leaks into the other.
    cab->sharedMaterial()->setMainColor({0, 0, 1, 1});
    EXPECT_EQ(body->sharedMaterial()->mainColor(), (Color{0, 0, 1, 1}));
    // The library hands out the same object it gave the renderers, so a repaint also shows to
    // whoever looks the material up by name later.
    EXPECT_EQ(render_->materials().find("paint")->mainColor(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(bike->material()->mainColor(), (Color{1, 0, 0, 1}));
    // Reading the own array again gives the same instances, not fresh copies.
    EXPECT_EQ(bike->materials()[0], own[0]);

    // A copy of the truck draws with the same shared paint.
    GameObject* copy = world_->engine->instantiate(*world_->engine->findByPath("/Cab"));
    EXPECT_EQ(copy->getComponent<MeshRenderer>()->sharedMaterial(), cab->sharedMaterial());
}

// Everything a build draws: the frame's own items, then the still ones kept from frame to frame.
std::vector<DrawItem> drawnItems(const RenderScene& scene) {
    std::vector<DrawItem> out = scene.items;
    // Slots of the still list can be empty. An empty one has no mesh and must not be counted as
    // drawn.
    for (const DrawItem& item : scene.still.slots())
        if (item.mesh) out.push_back(item);
    return out;
}

// A renderer whose object (or a parent) moved is drawn where it is now and as moving for about a
// second, then joins the still things whose shadows are kept (in the scene's still items, looked at
// again only when they move or change).
TEST_F(RenderComponentsTest, MovedRenderersAreMovingForASecondThenStill) {
    ASSERT_EQ(world_->loadScene(R"({"objects": [
        {"name": "Truck", "children": [
            {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["paint"]}]}]},
        {"name": "House", "position": [10, 0, 0],
         "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["paint"]}]}
    ]})"),
              "");
    // Each call builds a scene, so asking the question also advances the count of frames since the
    // last move. Adding or removing a call changes the sums below.
    auto moving = [&](const char* name) {
        const RenderScene& scene = render_->buildScene(*world_->engine);
        // Items carry no name, so they are told apart by their x: 0 for the body and 10 for the
        // house. The truck is therefore moved along z only.
        const float x = renderer(name)->gameObject().position().x;
        for (const DrawItem& item : drawnItems(scene))
            if (item.model[3].x == x) return item.moving;
        // Reached when no item has that x, so a renderer missing from the scene fails the test and
        // does not pass as a still one.
        ADD_FAILURE() << name << " not drawn";
        return false;
    };
    // Freshly loaded things count as still at once. Only a later move starts the second of moving.
    EXPECT_FALSE(moving("/Truck/Body"));
    EXPECT_FALSE(moving("/House"));
    // Only the parent is moved. The body's own local position stays the same, so this checks that
    // a parent's move reaches its children's renderers.
    world_->engine->findByPath("/Truck")->setLocalPosition({0, 0, 5});
    EXPECT_TRUE(moving("/Truck/Body"));
    // What a renderer draws is made again when its object (here its parent) moves, and only then.
    ASSERT_EQ(render_->scene().items.size(), 1u) << "only the moving body is the frame's own";
    // The 5 comes from the truck's position, carried into the body's world matrix.
    EXPECT_EQ(render_->scene().items[0].model[3].z, 5.0f);
    EXPECT_EQ(render_->scene().still.size(), 1u);
    EXPECT_FALSE(moving("/House"));
    for (int i = 0; i < 57; ++i)
        render_->buildScene(*world_->engine);  // with the two builds above: 59 since the move
    // This is the 60th build since the move, the last one that counts as moving. The next line
    // makes the 61st, and the body is still again.
    EXPECT_TRUE(moving("/Truck/Body"));
    EXPECT_FALSE(moving("/Truck/Body"));
    // The body has changed lists: it is now among the still items beside the house, and the
    // frame's own list is empty.
    EXPECT_EQ(render_->scene().still.size(), 2u);
    EXPECT_TRUE(render_->scene().items.empty());
    // Standing still, a renderer given other materials, another mesh, shadows or tiling is drawn anew
    // in the next frame.
    const MaterialHandle glow = render_->materials().find("glow");
    MeshRenderer* house = renderer("/House");
    // Builds a new frame and returns a copy of the house's item, so each check below sees the
    // effect of the one setter called just before it.
    auto houseDrawn = [&] {
        std::vector<DrawItem> drawn = drawnItems(render_->buildScene(*world_->engine));
        EXPECT_EQ(drawn.size(), 2u);
        for (const DrawItem& item : drawn)
            if (item.model[3].x == 10.0f) return item;
        ADD_FAILURE() << "the house is not drawn";
        return DrawItem{};
    };
    // Nothing moves from here on. A renderer that reported only moves would leave the old item in
    // the still list, and these checks would fail.
    house->setSharedMaterials({glow});
    EXPECT_EQ(houseDrawn().materials[0], glow);
    house->setCastShadows(false);
    EXPECT_FALSE(houseDrawn().castShadows);
    house->setUvTile({2.0f, 2.0f});
    EXPECT_EQ(houseDrawn().uvTile, glm::vec2(2.0f));
    house->setMesh("plane");
    EXPECT_EQ(houseDrawn().mesh, render_->meshes().find("plane", false));
}

// The renderers are looked for again only when the scene changes: each change shows in the next build.
TEST_F(RenderComponentsTest, DrawnRenderersFollowTheSceneAsItChanges) {
    ASSERT_EQ(world_->loadScene(R"({"objects": [
        {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["paint"]}]},
        {"name": "B", "children": [
            {"name": "C", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["paint"]}]}]}
    ]})"),
              "");
    // Builds a scene on each call, so every count is taken from the build right after a change.
    auto drawn = [&] { return drawnItems(render_->buildScene(*world_->engine)).size(); };
    EXPECT_EQ(drawn(), 2u);
    GameObject* b = world_->engine->findByPath("/B");
    // C itself stays active. It drops out because its parent is off, which leaves only A.
    b->setActive(false);
    EXPECT_EQ(drawn(), 1u) << "a parent switched off";
    b->setActive(true);
    EXPECT_EQ(drawn(), 2u);
    renderer("/A")->setEnabled(false);
    EXPECT_EQ(drawn(), 1u) << "a renderer switched off";
    renderer("/A")->setEnabled(true);
    // Made under B after B was switched on again, so D counts as active and is drawn together with
    // A and C.
    GameObject* d = world_->engine->createObject("D", b);
    d->addComponent<MeshRenderer>()->setMesh("box");
    d->getComponent<MeshRenderer>()->setSharedMaterials(renderer("/A")->sharedMaterials());
    EXPECT_EQ(drawn(), 3u) << "a renderer added";
    world_->engine->destroy(world_->engine->findByPath("/A"));
    // C and D remain. A must leave the picture as soon as it is marked for destruction, while its
    // object still exists.
    EXPECT_EQ(drawn(), 2u) << "destroyed, not yet freed";
    // Running a frame lets the engine free A. The next build must not reach for its renderer
    // through a list kept from before.
    world_->frames(1);
    EXPECT_EQ(drawn(), 2u) << "freed";
}

TEST_F(RenderComponentsTest, UnknownMaterialRefusesTheSceneByName) {
    // "paint" exists and "lid" does not, so one unknown name among good ones is enough to refuse
    // the scene. The error has to name both the material and the object's path.
    const std::string error = world_->loadScene(R"({"objects": [
        {"name": "Bin", "components": [{"type": "MeshRenderer", "mesh": "bin", "materials": ["paint", "lid"]}]}
    ]})");
    EXPECT_NE(error.find("no material \"lid\""), std::string::npos) << error;
    EXPECT_NE(error.find("/Bin"), std::string::npos) << error;
}

TEST_F(RenderComponentsTest, MaterialFileProblemsAreNamedAndGoodEntriesStillLoad) {
    struct Case {
        const char* text;
        const char* message;  // part of the problem
        // A fault inside one entry costs only that entry. False where the text cannot be parsed,
        // the top level is not an object, or "paint" itself is the bad entry. 1e999 overflows a
        // double and stops the parser at column 41, where the number begins; 1e39 fits a double
        // but not a float, so it is refused later, as a colour.
        bool paintLoads;
    } cases[] = {
        {R"({"paint": {"color": "#112233"}, "bad": {"color": "green"}})", "\"bad\": color", true},
        {R"({"paint": {"color": "#112233"}, "odd": {"texture": "no_such_picture"}})",
         "no texture \"no_such_picture\"", true},
        {R"({"paint": {"color": "#112233"}, "typo": {"colour": "#112233"}})", "unknown key \"colour\"", true},
        {R"({"paint": {"color": "#112233"}, "x": {"alpha": 3}})", "alpha", true},
        {R"({"paint": {"color": "#112233"},})", "syntax error", false},
        {R"({"paint": {"color": "#112233", "alpha": 1e999}})", "materials.json:1:41: number overflow", false},
        {R"({"paint": {"color": [1e39, 0, 0]}})", "too large", false},
        {R"(["paint"])", "expected an object", false},
    };
    for (const Case& c : cases) {
        writeMaterials(c.text);
        // A separate library for each case, reading the file just written. The fixture's
        // RenderSystem keeps the one it loaded in SetUp.
        MaterialLibrary library(dir_.string());
        EXPECT_NE(library.problem().find(c.message), std::string::npos)
            << c.text << " -> " << library.problem();
        EXPECT_NE(library.problem().find("materials.json"), std::string::npos) << library.problem();
        EXPECT_EQ(library.find("paint") != nullptr, c.paintLoads) << c.text;
    }
    // A missing folder does not stop the library from being made. The failure is only reported
    // through problem(), so callers have to ask for it.
    MaterialLibrary none((dir_ / "missing").string());
    EXPECT_NE(none.problem().find("cannot open the materials file"), std::string::npos);
}

TEST_F(RenderComponentsTest, MaterialDescriptionsGiveTexturesTranslucencyAndGlow) {
    MaterialLibrary& lib = render_->materials();
    ASSERT_TRUE(lib.find("road"));
    ASSERT_TRUE(lib.find("road")->mainTexture);
    EXPECT_EQ(lib.find("road")->mainTexture, lib.texture("lane_marks"))
        << "one texture for every material naming it";
    const MaterialHandle glow = lib.find("glow");
    // The file gives "glow" an alpha of 1, and "transparent" brings it down to 0.5.
    EXPECT_FLOAT_EQ(glow->color.a, 0.5f);
    EXPECT_GT(glow->emission, 0.5f);
    // The entry says nothing about shadows: casting none follows from its other keys.
    EXPECT_FALSE(glow->castsShadow);
    for (const char* name :
         {"asphalt", "lane_marks", "pavement", "grass", "roof", "bin", "facade_sand", "facade_brick",
          "facade_sky", "facade_mint", "facade_cream", "shopfront_brick"}) {
        std::string error;
        TextureHandle t = lib.texture(name, &error);
        ASSERT_TRUE(t) << name << ": " << error;
        EXPECT_FALSE(t->image.empty()) << name;
        EXPECT_EQ(lib.texture(name), t) << "made once: " << name;
    }
    std::string error;
    // A name with path parts is refused as a name, with a different message from the "no texture"
    // given for a plain unknown one.
    EXPECT_FALSE(lib.texture("../secret", &error));
    EXPECT_NE(error.find("not a texture name"), std::string::npos);
}

TEST_F(RenderComponentsTest, EveryBuiltInMeshIsValidAndUnitSized) {
    const MeshLibrary& meshes = render_->meshes();
    for (const char* name : {"box", "cylinder", "sphere", "plane", "capsule", "chevron", "ring"}) {
        MeshHandle m = meshes.find(name);
        ASSERT_TRUE(m) << name;
        EXPECT_TRUE(m->valid()) << name;
        const MeshBounds b = m->bounds();
        // Only x and z are checked for all of them, because heights differ: the capsule, for one,
        // is 2 high. The tolerance leaves room for round shapes built from flat segments.
        EXPECT_NEAR(b.size().x, 1.0f, 0.02f) << name;
        EXPECT_NEAR(b.size().z, 1.0f, 0.02f) << name;
        EXPECT_NEAR(glm::length(b.center()), 0.0f, 0.02f) << name;
    }
    EXPECT_NEAR(meshes.find("capsule")->bounds().size().y, 2.0f, 1e-4);
    // With true the box comes in two submeshes, so that walls and roof can take different
    // materials.
    EXPECT_EQ(meshes.find("box", true)->submeshCount(), 2u);
    EXPECT_EQ(meshes.find("truck")->submeshCount(), 5u);
    EXPECT_NEAR(meshes.find("bin")->bounds().min.y, 0.0f, 0.02f) << "props stand on the origin";
    // An unknown name gives an empty handle, which is why the renderer with this mesh draws
    // nothing in the scene test.
    EXPECT_FALSE(meshes.find("teapot"));
}

TEST_F(RenderComponentsTest, SceneIsFilledFromCameraLightRenderersAndParticles) {
    ASSERT_EQ(world_->loadScene(R"({"objects": [
        {"name": "Cam", "tag": "MainCamera", "position": [0, 5, -10], "rotation": [20, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 50, "farClip": 500}]},
        {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "Light", "color": [1, 1, 1], "shadows": false}]},
        {"name": "Building", "position": [0, 6, 20], "scale": [12, 12, 12],
         "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["facade", "roof"], "uvTile": [3, 3]}]},
        {"name": "Zone", "components": [{"type": "MeshRenderer", "mesh": "ring", "materials": ["glow"], "castShadows": false}]},
        {"name": "Flat", "scale": [10, 0, 4],
         "components": [{"type": "MeshRenderer", "mesh": "plane", "materials": ["facade"], "uvTile": [2, 2]}]},
        {"name": "Hidden", "active": false, "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["paint"]}]},
        {"name": "Nothing", "components": [{"type": "MeshRenderer", "mesh": "teapot", "materials": ["paint"]}]},
        {"name": "Sparks", "components": [{"type": "ParticleSystem", "count": 12, "lifetime": 0.5}]}
    ]})"),
              "");
    // Running frames is not enough to fill the items in a headless engine. Tests that look at them
    // call buildScene themselves.
    world_->frames(1);
    EXPECT_TRUE(drawnItems(render_->scene()).empty()) << "headless frames leave the scene unfilled";

    // Played before the build, so that the scene already holds the effect with its 12 particles.
    world_->engine->call(*world_->engine->findByPath("/Sparks")->getComponent<ParticleSystem>(), "Play");
    const RenderScene& scene = render_->buildScene(*world_->engine);
    EXPECT_FLOAT_EQ(scene.camera.fieldOfView, 50.0f);
    EXPECT_FLOAT_EQ(scene.camera.farClip, 500.0f);
    EXPECT_NEAR(scene.camera.position.y, 5.0f, 1e-4);
    // A turn of 90 degrees about x takes the forward axis +z to -y, so the light points straight
    // down.
    EXPECT_NEAR(scene.sun.direction.y, -1.0f, 1e-4) << "the sun shines along its forward axis";
    // The light's "shadows": false has to arrive in the settings for the frame.
    EXPECT_FALSE(render_->frameSettings().shadows);

    const std::vector<DrawItem> items = drawnItems(scene);
    // Building, Zone and Flat remain of the five mesh renderers. The checks below index them in
    // scene order, so the count must hold first.
    ASSERT_EQ(items.size(), 3u) << "inactive objects and unknown meshes draw nothing";
    const DrawItem& building = items[0];
    EXPECT_EQ(building.mesh->submeshCount(), 2u);
    // The unit box scaled by the model, its picture repeated every 3 m by the shader: every building
    // shares the one mesh.
    EXPECT_EQ(building.mesh, render_->meshes().find("box", true));
    // The first column of the matrix is the x axis after scaling, so its length is the x scale,
    // 12.
    EXPECT_NEAR(glm::length(glm::vec3(building.model[0])), 12.0f, 1e-4);
    EXPECT_EQ(building.uvTile, glm::vec2(3.0f));
    EXPECT_TRUE(building.castShadows);
    EXPECT_FALSE(items[1].castShadows);
    // Flat to nothing: the faces' sizes cannot be read from the model, so the plane is built at its size.
    const DrawItem& flat = items[2];
    // The y scale of 0 is why this item differs from the building: its mesh already measures 10
    // along x instead of 1.
    EXPECT_NEAR(flat.mesh->bounds().size().x, 10.0f, 1e-3);
    // A tile of zero tells the shader not to repeat the picture.
    EXPECT_EQ(flat.uvTile, glm::vec2(0.0f));
    ASSERT_EQ(scene.particles.size(), 1u);
    EXPECT_EQ(scene.particles[0]->particles().size(), 12u);

    // 0.6 s is longer than the 0.5 s lifetime, so every particle has died and the system has
    // stopped by itself.
    world_->seconds(0.6);
    EXPECT_FALSE(world_->engine->findByPath("/Sparks")->getComponent<ParticleSystem>()->isPlaying());
}

TEST_F(RenderComponentsTest, DebugLinesAndGizmosLastOneFrame) {
    ASSERT_EQ(world_->loadScene(R"({"objects": [
        {"name": "Marker", "position": [1, 2, 3], "components": [{"type": "lineDrawer"}]}
    ]})"),
              "");
    world_->frames(1);
    // A reference to the system's own scene, read without buildScene: lines and gizmos arrive
    // during ordinary frames, even headless ones.
    const RenderScene& scene = render_->scene();
    ASSERT_EQ(scene.debugLines.size(), 1u);
    EXPECT_EQ(scene.debugLines[0].color, glm::vec4(0, 1, 0, 1));
    ASSERT_EQ(scene.gizmoCubes.size(), 1u);
    EXPECT_EQ(scene.gizmoCubes[0].center, glm::vec3(1, 2, 3));
    EXPECT_EQ(scene.gizmoCubes[0].color, glm::vec4(1, 0, 0, 1));
    world_->frames(3);
    // Four updates have run by now, each drawing a line. A list that was never cleared would hold
    // 4.
    EXPECT_EQ(render_->scene().debugLines.size(), 1u) << "one frame's lines, not an ever-growing list";
    // Gizmos are off by default, yet the cube above was recorded: the switch does not keep
    // drawCube from adding to the scene.
    EXPECT_FALSE(Gizmos::enabled());
    render_->setDebugView(true);
    EXPECT_TRUE(Gizmos::enabled());
}

}  // namespace
}  // namespace binrun

/*
 * Starts small scenes with a stored truck number or a random seed and checks the paint, torque,
 * top speed and texture found after the first frame. PaintScene registers the component types and
 * adds the physics and vehicle systems, and load then builds the objects from text. The truck
 * number or seed is set before loading, because the choice is made when the components start.
 * Materials are shared through handles, so a colour set for the truck also reaches other objects
 * that use the same material.
 */
#include <gtest/gtest.h>

#include <set>

#include "effects/paintChange.h"
#include "effects/randomTexture.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_types.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_kit.h"
#include "platform/vehicle/vehicle_kit_types.h"
#include "progress/playerPrefz.h"
#include "support/test_world.h"
#include "vehicles/controller_kit_dmk.h"

using namespace binrun;

namespace {

// The truck with its bridge and a paint job of six colours over two shared materials; a second
// object uses one of them too, to show the paint is shared.
std::string paintedTruck() {
    // The colours are looked up by truck number, 0 to 5. The torque of 1234 and top speed of 55
    // match no tuned truck, so finding them later means that nothing replaced them.
    return R"({"objects": [
  {"name": "Ground", "position": [0, -1, 0], "components": [{"type": "BoxCollider", "size": [600, 2, 600]}]},
  {"name": "Truck", "layer": 8, "position": [0, 1.25, 0], "components": [
    {"type": "Rigidbody", "mass": 8000}, {"type": "BoxCollider", "center": [0, 1, 0], "size": [2.5, 3.2, 8]},
    {"type": "VehicleController", "engineTorque": 1234, "maxSpeed": 55},
    {"type": "paintChange", "mats": ["truck_paint", "truck_trim"], "colors": [
      [0, 1, 0, 1], [1, 0.5, 0, 1], [0, 0, 1, 1], [1, 0, 0, 1], [1, 1, 1, 1], [0.5, 0.5, 0.5, 1]]}]},
  {"name": "Kit", "components": [{"type": "controller_kit_dmk", "vehicle": "/Truck"}]},
  {"name": "Toy", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["truck_paint"]}]}
]})";
}

// The truck's world: physics, the vehicle kit and the shared materials of assets/materials.json.
struct PaintScene : test::TestWorld {
    PaintScene()
        : TestWorld([](Registry& r) {
              registerPhysicsTypes(r);
              registerVehicleKitTypes(r);
              registerRenderTypes(r);
              r.add<controller_kit_dmk>("controller_kit_dmk");
              r.add<paintChange>("paintChange");
              r.add<randomTexture>("randomTexture");
          }) {
        engine->addSystem(std::make_unique<PhysicsSystem>());
        engine->addSystem(std::make_unique<VehicleKit>());
    }
    // A failed ASSERT returns from load only, not from the test that called it, which then goes on
    // with the scene as it is.
    void load(const std::string& text) { ASSERT_EQ(loadScene(text), ""); }
    // The path must name an object in the loaded scene: the result is dereferenced without a
    // check, and component does the same with the component it finds.
    GameObject& object(const std::string& path) { return *engine->findByPath(path); }
    template <class T>
    T& component(const std::string& path) {
        return *object(path).getComponent<T>();
    }
    bool logged(const std::string& line) const { return log.contains(line); }
};

TEST(PaintChangeTest, EachShopTruckHasItsPaintTorqueAndTopSpeed) {
    struct Case {
        int truck;
        float torque, speed;
    };
    // Trucks 0-3 are tuned; any other number keeps what the kit has (1234 N·m, 55 km/h here).
    for (const Case c :
         {Case{0, 5500, 70}, Case{1, 6000, 80}, Case{2, 7000, 90}, Case{3, 8000, 100}, Case{5, 1234, 55}}) {
        SCOPED_TRACE(c.truck);
        // A new world for each truck, so every case starts from the scene's own torque and speed
        // and not from those of the truck before.
        PaintScene s;
        playerPrefz::setCurrentGun(c.truck);
        s.load(paintedTruck());
        s.frames(1);
        const VehicleController& v = s.component<VehicleController>("/Truck");
        EXPECT_EQ(v.engineTorque, c.torque);
        EXPECT_EQ(v.maxSpeed, c.speed);
        EXPECT_TRUE(s.logged("vehicle no  " + std::to_string(c.truck)));
        const paintChange& p = s.component<paintChange>("/Truck");
        // Paint reaches further than tuning: truck 5 keeps 1234 and 55 but still takes the sixth
        // colour, grey at 0.5.
        const Color want = p.colors[c.truck];
        for (const MaterialHandle& m : p.mats) EXPECT_EQ(m->color, glm::vec4(want.r, want.g, want.b, want.a));
        // The paint is shared: another renderer of the same material shows it too.
        const auto& toy = s.object("/Toy").getComponent<MeshRenderer>()->sharedMaterials();
        EXPECT_EQ(toy[0]->color, glm::vec4(want.r, want.g, want.b, want.a));
    }
}

TEST(PaintChangeTest, ATruckWithoutAColourKeepsItsPaint) {
    PaintScene s;
    // The list has six colours, so 9 lies past its end.
    playerPrefz::setCurrentGun(9);
    s.load(paintedTruck());
    // Copied before the first frame, while the component has not started yet, to have the
    // unpainted colour to compare with.
    const glm::vec4 before = s.component<paintChange>("/Truck").mats[0]->color;
    s.frames(1);
    EXPECT_EQ(s.component<paintChange>("/Truck").mats[0]->color, before);
    EXPECT_TRUE(s.logged("paintChange: no colour for truck 9: the paint stays"));
}

TEST(RandomTextureTest, EveryCandidateComesUp) {
    std::set<std::string> seen;
    // Each world picks one texture when it starts, so it takes many worlds to see all three. Fixed
    // seeds make the same picks on every run.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        PaintScene s;
        s.engine->random().setSeed(seed);
        s.load(
            R"({"objects": [{"name": "Facades", "components": [{"type": "randomTexture", "mat": "facade_sand",
            "texs": ["facade_mint", "facade_sky", "facade_brick"]}]}]})");
        s.frames(1);
        const randomTexture& r = s.component<randomTexture>("/Facades");
        // Checked before the name is read through it; a material left without a texture ends the
        // test here.
        ASSERT_TRUE(r.mat->mainTexture);
        seen.insert(r.mat->mainTexture->name);
    }
    // Comparing whole sets also catches a texture that is not among the three candidates.
    EXPECT_EQ(seen, (std::set<std::string>{"facade_mint", "facade_sky", "facade_brick"}));
}

}  // namespace

// The bridge to the vehicle kit: the control scheme per platform, holding and tuning the truck.

#include <gtest/gtest.h>

#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/truck_scene.h"
#include "platform/vehicle/vehicle_controller.h"
#include "vehicles/controller_kit_dmk.h"

namespace binrun::test {
namespace {

// Starts with a comma because it is spliced in behind the last object of the truck scene's list.
// Each test cuts that scene at its final `]`, which drops the bracket and all that follows it,
// appends this text, then adds `]}` to close the list and the document again.
const std::string kBridge = R"(,
  {"name": "Kit", "components": [{"type": "controller_kit_dmk", "vehicle": "/Truck"}]})";

TEST(controller_kit_dmk, PicksOnScreenControlsOnAPhoneAndTheKeyboardInTheEditor) {
    struct Case {
        RuntimePlatform platform;
        int scheme;
        bool logsOne;
    };
    for (const Case c :
         {Case{RuntimePlatform::Android, 1, true}, Case{RuntimePlatform::IPhonePlayer, 1, true},
          Case{RuntimePlatform::WindowsEditor, 0, false}, Case{RuntimePlatform::OSXEditor, 0, false},
          Case{RuntimePlatform::LinuxEditor, 0, false}}) {
        SCOPED_TRACE(platformName(c.platform));
        PhysicsScene s;
        // Set before the load, so the bridge cannot pick up another platform however early it
        // reads it.
        s.engine->device().platform = c.platform;
        s.load(truckScene().substr(0, truckScene().rfind(']')) + kBridge + "]}");
        ASSERT_EQ(controller_kit_dmk::instance.get(), &s.component<controller_kit_dmk>("/Kit"));
        s.frames(3);
        EXPECT_FALSE(s.logged("1"));  // the kit's settings do not exist yet: the bridge waits
        s.seconds(0.5);
        // Fatal on null, since the next line dereferences the instance.
        ASSERT_NE(VehicleKitSettings::instance(), nullptr);
        EXPECT_EQ(VehicleKitSettings::instance()->controlScheme, c.scheme);
        EXPECT_EQ(s.logged("1"), c.logsOne);
        EXPECT_TRUE(s.component<controller_kit_dmk>("/Kit").sequences().empty());  // chosen once, then done
    }
}

TEST(controller_kit_dmk, HoldingTheTruckTwiceThenReleasingItOnceFreesIt) {
    PhysicsScene s;
    s.load(truckScene().substr(0, truckScene().rfind(']')) + kBridge + "]}");
    controller_kit_dmk& kit = s.component<controller_kit_dmk>("/Kit");
    // With the throttle still down, standing still later can only come from the hold, and moving
    // off again needs no new key press.
    s.engine->input().press("w");  // the player keeps the throttle down throughout
    s.seconds(3.0);
    // The truck must already be rolling, or the unchanged position below would prove nothing.
    ASSERT_GT(s.component<VehicleController>("/Truck").speedKmh(), 10.0f);

    // Holds are not counted: after two of them, a single release must clear `isKinematic`. A
    // counter would still stand at one and keep the truck frozen.
    kit.carActive(false);
    kit.carActive(false);
    EXPECT_TRUE(s.component<Rigidbody>("/Truck").isKinematic);
    const glm::vec3 held = s.object("/Truck").position();
    s.seconds(2.0);
    // Compared exactly, without a tolerance: a held truck may not even creep.
    EXPECT_EQ(s.object("/Truck").position(), held);

    kit.carActive(true);
    EXPECT_FALSE(s.component<Rigidbody>("/Truck").isKinematic);
    s.seconds(2.0);
    EXPECT_GT(s.object("/Truck").position().z, held.z + 3.0f);
}

TEST(controller_kit_dmk, ChangeVehicleSpeedWritesTheTorqueAndTopSpeedAndAMissingTruckStopsOnlyTheCall) {
    PhysicsScene s;
    s.load(truckScene().substr(0, truckScene().rfind(']')) + kBridge + "]}");
    controller_kit_dmk& kit = s.component<controller_kit_dmk>("/Kit");
    kit.changeVehicleSpeed(8000.0f, 100.0f);
    EXPECT_EQ(s.component<VehicleController>("/Truck").engineTorque, 8000.0f);
    EXPECT_EQ(s.component<VehicleController>("/Truck").maxSpeed, 100.0f);

    // An empty reference makes the direct call throw here, where no engine callback stands between
    // to catch it.
    kit.vehicle = ObjectRef();
    EXPECT_THROW(kit.carActive(false), MissingReference);  // the engine logs it at the callback boundary
}

}  // namespace
}  // namespace binrun::test

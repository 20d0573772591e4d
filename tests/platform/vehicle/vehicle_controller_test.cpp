// The vehicle kit's controller driving the truck through the engine, from the player's controls.

#include <gtest/gtest.h>

#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/on_screen_control.h"
#include "platform/vehicle/truck_scene.h"
#include "platform/vehicle/vehicle_controller.h"

namespace binrun::test {
namespace {

// Runs a truck scene on real physics and checks speed, braking, steering, wheel placement and
// which control source wins. Each test loads its own scene, feeds keys, axes or on-screen
// controls, advances steps or frames, and then reads the VehicleController or the object
// transforms. driveFlatOut is the shared run-up: it fills a DriveResult and returns with "w" still
// held, so a test that goes on to brake has to release the key first.
struct DriveResult {
    float topKmh = 0.0f;
    // Negative means 40 km/h was not reached; driveFlatOut also reads it as "not recorded yet".
    float secondsTo40 = -1.0f;
};

DriveResult driveFlatOut(PhysicsScene& s, float seconds) {
    DriveResult run;
    auto& truck = s.component<VehicleController>("/Truck");
    s.engine->input().press("w");
    const long steps = static_cast<long>(seconds / GameTime::kFixedStep);
    for (long i = 0; i < steps; ++i) {
        s.steps(1);
        run.topKmh = std::max(run.topKmh, truck.speedKmh());
        // Only the first crossing is kept, even if the speed dips and passes 40 again. Step i has
        // already run here, hence i + 1 below.
        if (run.secondsTo40 < 0 && truck.speedKmh() >= 40.0f)
            run.secondsTo40 = (i + 1) * GameTime::kFixedStep;
    }
    return run;
}

TEST(VehicleController, HoldsTopSpeedWithinTwoPercentAndTheShopsValuesFeelDifferent) {
    struct Case {
        float torque, top;
    };
    // Larger than any real time, so the first case passes the comparison. The cases must stay in
    // order of rising torque, as each is compared with the one before.
    float previousTo40 = 1e9f;
    for (const Case c : {Case{5500, 70}, Case{6500, 80}, Case{8000, 100}}) {
        SCOPED_TRACE(c.top);
        PhysicsScene s;
        s.load(truckScene(c.torque, c.top));
        const DriveResult run = driveFlatOut(s, 60.0f);
        const float now = s.component<VehicleController>("/Truck").speedKmh();
        // The peak of the whole run is held to the upper bound and the final speed to the lower:
        // for 70 km/h, at most 71.4 and at least 68.6.
        EXPECT_LE(run.topKmh, c.top * 1.02f);
        EXPECT_GE(now, c.top * 0.98f);
        // Stops here on the -1 of a run that never got to 40, which would otherwise pass as
        // quicker than the previous case.
        ASSERT_GT(run.secondsTo40, 0.0f);
        EXPECT_LT(run.secondsTo40, previousTo40);  // more torque: quicker off the line
        previousTo40 = run.secondsTo40;
        // The truck went straight ahead (+Z) and stayed on its wheels.
        EXPECT_GT(s.object("/Truck").position().z, 300.0f);
        // An up.y of 0.95 is a tilt of about 18 degrees.
        EXPECT_GT(s.object("/Truck").up().y, 0.95f);
    }
}

TEST(VehicleController, BrakeBringsItToAFullStopAndSteeringTurnsIt) {
    PhysicsScene s;
    s.load(truckScene());
    driveFlatOut(s, 10.0f);
    s.engine->input().release("w");
    s.engine->input().press("space");
    s.steps(250);
    EXPECT_NEAR(s.component<VehicleController>("/Truck").speedKmh(), 0.0f, 0.05f);
    const glm::vec3 stopped = s.object("/Truck").position();
    s.steps(50);
    EXPECT_LT(glm::length(s.object("/Truck").position() - stopped), 0.02f);
    s.engine->input().release("space");

    // A gamepad stick to the right turns it right (towards +X) while driving on.
    const float headingBefore = s.object("/Truck").eulerAngles().y;
    s.engine->input().setAxis("righttrigger", 1.0f);
    s.engine->input().setAxis("leftx", 0.8f);
    s.steps(150);
    EXPECT_GT(deltaHeading(headingBefore, s.object("/Truck").eulerAngles().y), 20.0f);
}

TEST(VehicleController, WheelVisualsArePlacedOnTheWheelsThatHaveOne) {
    PhysicsScene s;
    s.load(truckScene());
    s.steps(50);
    const GameObject& truck = s.object("/Truck");
    // Measured in the truck's own space, so the limits hold wherever the truck has settled.
    const glm::vec3 frontRight = truck.inverseTransformPoint(s.object("/Truck/WheelFR").position());
    const glm::vec3 rearLeft = truck.inverseTransformPoint(s.object("/Truck/WheelRL").position());
    EXPECT_GT(frontRight.x, 0.5f);
    EXPECT_GT(frontRight.z, 2.0f);
    EXPECT_LT(rearLeft.x, -0.5f);
    EXPECT_LT(rearLeft.z, -2.0f);
    EXPECT_NEAR(frontRight.y, -0.65f, 0.1f);
    EXPECT_EQ(s.object("/Truck/Body").localPosition(), glm::vec3(0.0f));  // not a wheel: untouched
}

TEST(VehicleController, OnScreenControlsDriveOnlyInTheMobileSchemeAndTheAutopilotOverridesAll) {
    PhysicsScene s;
    // The extra text starts with a comma because truckScene appends it directly after the Truck
    // object in the array.
    s.load(truckScene(5500, 70, R"(,
  {"name": "Gas", "components": [{"type": "OnScreenControl", "control": "Accelerate"}]},
  {"name": "Left", "components": [{"type": "OnScreenControl", "control": "SteerLeft"}]})"));
    s.frames(1);
    EXPECT_FALSE(s.object("/Gas").activeSelf());  // keyboard until told otherwise: hidden
    EXPECT_EQ(VehicleKitSettings::instance(), nullptr);
    s.seconds(0.25);
    ASSERT_NE(VehicleKitSettings::instance(), nullptr);  // made a little after the truck started
    EXPECT_EQ(VehicleKitSettings::instance()->controlScheme, VehicleKitSettings::Keyboard);

    VehicleKitSettings::instance()->controlScheme = VehicleKitSettings::Mobile;
    s.frames(1);
    ASSERT_TRUE(s.object("/Gas").activeSelf());
    s.component<OnScreenControl>("/Gas").setHeld(true);
    s.component<OnScreenControl>("/Left").setHeld(true);
    s.steps(1);
    auto& truck = s.component<VehicleController>("/Truck");
    EXPECT_EQ(truck.controls().throttle, 1.0f);
    EXPECT_EQ(truck.controls().steer, -1.0f);

    // Both buttons are still held, so reading 0, 0.5 and 1 instead of full throttle and full left
    // shows that the autopilot wins.
    truck.autopilot = {true, 0.0f, 0.5f, 1.0f, false};
    s.steps(1);
    EXPECT_EQ(truck.controls().throttle, 0.0f);
    EXPECT_EQ(truck.controls().steer, 0.5f);
    EXPECT_EQ(truck.controls().brake, 1.0f);
    truck.autopilot.active = false;

    VehicleKitSettings::instance()->controlScheme = VehicleKitSettings::Keyboard;
    s.frames(1);
    EXPECT_FALSE(s.object("/Gas").activeSelf());
    s.steps(1);
    EXPECT_EQ(truck.controls().throttle, 0.0f);  // hidden controls hold nothing
}

}  // namespace
}  // namespace binrun::test

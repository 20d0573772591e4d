/*
 * A raycast vehicle is driven over flat ground in a bare physics world, and its speed, posture and
 * wheels are measured. TruckOnFlatGround builds the ground, the chassis body and the vehicle in
 * that order, then lets the springs settle. Tests set the truck's controls, which stay as set
 * until changed, and advance everything through world.step(), which also drives the vehicle. The
 * last test runs one scene twice and compares the final poses exactly.
 */
#include "platform/vehicle/raycast_vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace binrun {
namespace {

// Fifty steps make one second, which turns the step counts below into times.
constexpr float kStep = 0.02f;
constexpr int kTruckLayer = 9;

// Flat ground and the garbage truck: 8 t, 8 x 2.5 x 3.2 m, mass low between the axles.
struct TruckOnFlatGround {
    PhysicsWorld world;
    BodyId ground;
    BodyId body;
    std::unique_ptr<RaycastVehicle> truck;  // after `world`: destroyed first

    // Torque and top speed are the two settings that tests vary; the others come from
    // truckSettings().
    explicit TruckOnFlatGround(float torque = 5500.0f, float topSpeed = 70.0f) {
        BodyDesc floor;
        // Box sizes are half extents, so this floor is 2 thick, and centred at y = -1 it has its
        // surface at y = 0.
        floor.shape = BoxShape{{3000, 1, 3000}};
        floor.position = {0, -1, 0};
        ground = world.addBody(floor).id;

        BodyDesc chassis;
        chassis.type = BodyType::Dynamic;
        chassis.mass = 8000.0f;
        chassis.shape = BoxShape{{1.25f, 1.6f, 4.0f}};
        // Lifts the box relative to the body's origin, so it reaches from 0.6 below the origin to
        // 2.6 above it.
        chassis.center = {0, 1.0f, 0};
        chassis.position = {0, 1.25f, 0};
        chassis.layer = kTruckLayer;
        chassis.userKey = 99;
        body = world.addBody(chassis).id;

        VehicleSettings settings = truckSettings();
        settings.engineTorque = torque;
        settings.maxSpeedKmh = topSpeed;
        truck = std::make_unique<RaycastVehicle>(world, body, settings);
        // One second, with the controls still untouched.
        run(50);  // settle on the springs
    }

    void run(int steps) {
        for (int i = 0; i < steps; ++i) world.step(kStep);
    }
    // The truck's own +Z axis points forwards and +Y upwards.
    glm::vec3 forward() const { return world.pose(body).rotation * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return world.pose(body).rotation * glm::vec3(0, 1, 0); }
    // The angle about the vertical axis in radians: 0 when facing +Z, growing towards +X, and
    // jumping from pi to -pi.
    float heading() const { return std::atan2(forward().x, forward().z); }

    // Steps with full throttle until the speed is reached; the time it took, or a large value.
    float secondsTo(float kmh) {
        // The throttle is still fully open when this returns, which callers have to allow for.
        truck->controls.throttle = 1.0f;
        // Gives up after 40 seconds of simulated time.
        for (int i = 0; i < 2000; ++i) {
            world.step(kStep);
            if (truck->speedKmh() >= kmh) return (i + 1) * kStep;
        }
        // Large enough to fail the upper limits that callers put on the time.
        return 1e9f;
    }
};

TEST(RaycastVehicle, RestsLevelOnItsWheels) {
    TruckOnFlatGround t;
    // The wheel radius 0.55 plus 0.65 gives 1.2, so the truck sinks 0.05 from where it was placed.
    EXPECT_NEAR(t.world.pose(t.body).position.y, 1.2f, 0.05f) << "axle 0.65 below the origin, wheels 0.55";
    EXPECT_GT(t.up().y, 0.999f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(t.truck->wheelOnGround(i)) << "wheel " << i;
        EXPECT_NEAR(t.truck->wheelPose(i).position.y, 0.55f, 0.05f) << "wheel " << i;
    }
    // The speed is signed, so the absolute value also catches a roll backwards.
    EXPECT_NEAR(std::abs(t.truck->speedKmh()), 0.0f, 0.01f);
}

TEST(RaycastVehicle, HoldsItsTopSpeedWithinTwoPercentAndNeverExceedsIt) {
    struct Case {
        float torque;
        float topSpeed;
    };
    for (const Case c : {Case{5500, 70}, Case{8000, 100}}) {
        TruckOnFlatGround t(c.torque, c.topSpeed);
        t.truck->controls.throttle = 1.0f;
        float fastest = 0.0f;
        float slowestLate = 1e9f;
        for (int i = 0; i < 1500; ++i) {
            t.world.step(kStep);
            fastest = std::max(fastest, t.truck->speedKmh());
            // Of the 30 seconds only the last 5 count here, when the truck should have finished
            // accelerating.
            if (i >= 1250) slowestLate = std::min(slowestLate, t.truck->speedKmh());
        }
        // The factor leaves room for rounding only: 70.007 for a limit of 70. The lower limit
        // below is 68.6.
        EXPECT_LE(fastest, c.topSpeed * 1.0001f) << "torque " << c.torque;
        EXPECT_GE(slowestLate, c.topSpeed * 0.98f) << "torque " << c.torque;
        EXPECT_GT(t.up().y, 0.99f);
    }
}

TEST(RaycastVehicle, MoreTorqueAcceleratesFaster) {
    // Each truck has a world of its own, so the two runs cannot influence each other.
    TruckOnFlatGround stock(5500, 70);
    TruckOnFlatGround tuned(8000, 100);
    const float stockTime = stock.secondsTo(50.0f);
    const float tunedTime = tuned.secondsTo(50.0f);
    EXPECT_LT(stockTime, 8.0f) << "a heavy truck, but it gets going";
    // The torque is 8000 / 5500 = 1.45 times higher, which would ideally cut the time to about
    // 0.69 of the stock one; 0.8 leaves some margin.
    EXPECT_LT(tunedTime, stockTime * 0.8f);
}

TEST(RaycastVehicle, BrakeBringsItToAFullStop) {
    TruckOnFlatGround t;
    // Stops the test if 50 km/h was never reached, as there would be nothing to brake from.
    ASSERT_LT(t.secondsTo(50.0f), 100.0f);
    // secondsTo left the throttle open, and the truck would otherwise push against its brake.
    t.truck->controls.throttle = 0.0f;
    t.truck->controls.brake = 1.0f;
    int steps = 0;
    // The cap of 10 seconds ends the loop even if the truck does not stop, and the time limit
    // below then fails.
    while (t.truck->speedKmh() > 0.05f && steps < 500) {
        t.world.step(kStep);
        ++steps;
    }
    EXPECT_LT(steps * kStep, 4.0f) << "from 50 km/h";
    const glm::vec3 stopped = t.world.pose(t.body).position;
    // Two more seconds with the brake still on, to see that the truck neither creeps nor rolls
    // back.
    t.run(100);
    EXPECT_LT(glm::length(t.world.pose(t.body).position - stopped), 0.02f);
    EXPECT_LT(std::abs(t.truck->speedKmh()), 0.05f);
}

TEST(RaycastVehicle, TurnsTheWaySteeredAndStaysUpright) {
    for (float steer : {1.0f, -1.0f}) {
        TruckOnFlatGround t;
        t.truck->controls.throttle = 0.5f;
        t.truck->controls.steer = steer;
        // Adds up the small changes of each step, since the heading alone could not show a turn of
        // more than half a circle.
        float turned = 0.0f;
        float previous = t.heading();
        float lowestUp = 1.0f;
        for (int i = 0; i < 400; ++i) {
            t.world.step(kStep);
            float change = t.heading() - previous;
            // Undoes the jump at pi. Going from 3.10 to -3.10 reads as -6.20, and adding 6.28
            // gives the true change of about 0.08.
            if (change > 3.14159f) change -= 6.28318f;
            if (change < -3.14159f) change += 6.28318f;
            turned += change;
            previous = t.heading();
            lowestUp = std::min(lowestUp, t.up().y);
        }
        // Multiplying by `steer` makes a turn the right way positive on both sides. A quarter turn
        // is 1.571.
        EXPECT_GT(turned * steer, 1.6f) << "more than a quarter turn, steer " << steer;
        EXPECT_GT(lowestUp, 0.95f);
        // The steering wheels show the steer angle; the rear ones follow the body. Their axles are free of
        // the rolling, so compare those, in the truck's own frame.
        const glm::quat toTruck = glm::inverse(t.world.pose(t.body).rotation);
        // Wheel 0 is a front wheel and wheel 2 a rear one. The X axis is the axle, which rolling
        // leaves in place.
        const glm::vec3 frontAxle = toTruck * (t.truck->wheelPose(0).rotation * glm::vec3(1, 0, 0));
        const glm::vec3 rearAxle = toTruck * (t.truck->wheelPose(2).rotation * glm::vec3(1, 0, 0));
        // Turning (1, 0, 0) by an angle a about Y gives (cos a, 0, -sin a), so the sign of z is
        // flipped to get a back.
        EXPECT_NEAR(std::atan2(-frontAxle.z, frontAxle.x), t.truck->steerAngle(), 0.01f);
        EXPECT_NEAR(t.truck->steerAngle() * steer, 0.61f, 0.3f);
        // A component of 1 along the truck's X axis means that the rear axle is not steered.
        EXPECT_NEAR(rearAxle.x, 1.0f, 1e-3f);
    }
}

TEST(RaycastVehicle, FullTurnAtTopSpeedDoesNotRollIt) {
    TruckOnFlatGround t(8000, 100);
    // The throttle stays open through the turn. 99 is asked for because the speed only approaches
    // the limit of 100.
    ASSERT_LT(t.secondsTo(99.0f), 100.0f);
    t.truck->controls.steer = 1.0f;
    float lowestUp = 1.0f;
    int wheelsOffGround = 0;
    for (int i = 0; i < 300; ++i) {
        t.world.step(kStep);
        lowestUp = std::min(lowestUp, t.up().y);
        // Counts every wheel at every step, so a single wheel lifting for one step is enough to
        // fail.
        for (int w = 0; w < 4; ++w) wheelsOffGround += !t.truck->wheelOnGround(w);
    }
    EXPECT_GT(lowestUp, 0.9f);
    EXPECT_EQ(wheelsOffGround, 0);
}

TEST(RaycastVehicle, HeldTruckIgnoresItsControlsUntilReleased) {
    TruckOnFlatGround t;
    ASSERT_LT(t.secondsTo(20.0f), 100.0f);
    // The throttle is still open from secondsTo, so the truck is being held against a live
    // control.
    t.world.setKinematic(t.body, true);
    const Pose held = t.world.pose(t.body);
    t.run(100);
    // Compared exactly, because a kinematic body must not drift at all.
    EXPECT_EQ(t.world.pose(t.body).position, held.position);
    EXPECT_EQ(t.world.pose(t.body).rotation, held.rotation);
    EXPECT_FLOAT_EQ(t.truck->speedKmh(), 0.0f);
    t.world.setKinematic(t.body, false);
    t.run(100);
    // No control was set again; the throttle kept from before has to work once the body is
    // released.
    EXPECT_GT(t.truck->speedKmh(), 10.0f);
}

// Two worlds given the same calls end in the same state, bit for bit.
TEST(PhysicsDeterminism, SameInputsGiveIdenticalPoses) {
    // Builds everything anew on each call, so the two runs share no state. Bodies are added in the
    // same order both times, which is part of the input being the same.
    auto runScene = [] {
        auto t = std::make_unique<TruckOnFlatGround>();
        std::vector<BodyId> crates;
        // Six boxes and spheres in turn, stacked as a slanting row in front of the truck. The last
        // one, i = 5, starts at (1.5, 5.0, 20).
        for (int i = 0; i < 6; ++i) {
            BodyDesc crate;
            crate.type = BodyType::Dynamic;
            crate.mass = 50.0f;
            crate.shape =
                i % 2 ? ColliderShape{SphereShape{0.4f}} : ColliderShape{BoxShape{{0.4f, 0.4f, 0.4f}}};
            crate.position = {0.3f * i, 0.5f + 0.9f * i, 15.0f + i};
            crates.push_back(t->world.addBody(crate).id);
        }
        for (int i = 0; i < 400; ++i) {
            // Six seconds of full throttle with a weaving steer, then two seconds of braking.
            t->truck->controls.throttle = i < 300 ? 1.0f : 0.0f;
            t->truck->controls.brake = i < 300 ? 0.0f : 1.0f;
            t->truck->controls.steer = std::sin(i * 0.03f) * 0.5f;
            t->world.step(kStep);
            t->world.drainEvents();
        }
        // The truck comes first, and the distance check at the end relies on index 0.
        std::vector<Pose> poses{t->world.pose(t->body)};
        for (BodyId crate : crates) poses.push_back(t->world.pose(crate));
        return poses;
    };
    const std::vector<Pose> first = runScene();
    const std::vector<Pose> second = runScene();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Plain equality with no tolerance: even a rounding difference between the runs has to
        // fail.
        EXPECT_EQ(first[i].position, second[i].position) << "body " << i;
        EXPECT_EQ(first[i].rotation, second[i].rotation) << "body " << i;
    }
    // Two runs in which nothing moved would match as well, so the truck must have covered some
    // distance.
    EXPECT_GT(glm::length(first[0].position), 50.0f) << "the truck drove somewhere";
}

}  // namespace
}  // namespace binrun

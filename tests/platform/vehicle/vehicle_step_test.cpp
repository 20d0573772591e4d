// Our step of a Bullet raycast vehicle moves the chassis bit for bit as Bullet's own updateVehicle.

#include "platform/vehicle/vehicle_step.h"
#include "support/bullet_bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace binrun {
namespace {

using test::sameMotion;

// A Bullet world of its own: flat ground with a kerb and a ramp, an 8 t chassis on four wheels driven
// either by Bullet's updateVehicle or by VehicleStep.
struct Rig {
    struct Stepped : btRaycastVehicle {
        VehicleStep stepper;
        btVehicleRaycaster* raycaster;
        Stepped(const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* r)
            : btRaycastVehicle(tuning, chassis, r), raycaster(r) {}
        void updateVehicle(btScalar step) override { stepper.run(*this, *raycaster, getFixedBody(), step); }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(200.0f, 1.0f, 200.0f)};
    btBoxShape kerbShape{btVector3(0.6f, 0.12f, 30.0f)};
    btBoxShape rampShape{btVector3(3.0f, 0.5f, 2.0f)};
    btBoxShape chassisShape{btVector3(1.25f, 1.0f, 4.0f)};
    // Rigid bodies of no mass: Bullet's default raycaster only stands wheels on rigid bodies.
    btRigidBody ground{0.0f, nullptr, &groundShape}, kerb{0.0f, nullptr, &kerbShape},
        ramp{0.0f, nullptr, &rampShape};
    std::unique_ptr<btRigidBody> chassis;
    btDefaultVehicleRaycaster raycaster{&world};
    std::unique_ptr<btRaycastVehicle> vehicle;

    explicit Rig(bool ours) {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        place(ground, groundShape, btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
        place(kerb, kerbShape, btTransform(btQuaternion::getIdentity(), btVector3(3.0f, 0.12f, 40.0f)));
        place(ramp, rampShape,
              btTransform(btQuaternion(btVector3(1, 0, 0), -0.2f), btVector3(-4.0f, 0.1f, 70.0f)));

        btVector3 inertia;
        chassisShape.calculateLocalInertia(8000.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(8000.0f, nullptr, &chassisShape, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(0, 1.6f, 0));
        chassis = std::make_unique<btRigidBody>(info);
        chassis->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(chassis.get());

        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = 30.0f;
        tuning.m_suspensionCompression = 4.0f;
        tuning.m_suspensionDamping = 4.0f;
        tuning.m_maxSuspensionForce = 8000.0f * 9.81f * 4.0f;
        if (ours)
            vehicle = std::make_unique<Stepped>(tuning, chassis.get(), &raycaster);
        else
            vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), &raycaster);
        vehicle->setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            const btVector3 at(i % 2 ? -1.0f : 1.0f, -0.6f, i < 2 ? 2.6f : -2.4f);
            btWheelInfo& wheel =
                vehicle->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.5f, 0.55f, tuning, i < 2);
            wheel.m_rollInfluence = 0.1f;
        }
        world.addAction(vehicle.get());
    }
    ~Rig() {
        world.removeAction(vehicle.get());
        world.removeRigidBody(chassis.get());
        world.removeRigidBody(&ground);
        world.removeRigidBody(&kerb);
        world.removeRigidBody(&ramp);
    }

    void place(btRigidBody& body, btCollisionShape&, const btTransform& at) {
        body.setWorldTransform(at);
        world.addRigidBody(&body);
    }

    // Full throttle weaving over the kerb and the ramp, then braking, then the handbrake's kind of stop.
    void step(int i) {
        const float steer = 0.35f * std::sin(i * 0.02f);
        for (int w = 0; w < 4; ++w) {
            // The rear wheels stand straight, at +0 and -0 by turns (the zero's sign reaches the basis).
            vehicle->setSteeringValue(w < 2 ? steer : (i % 2 ? -0.0f : 0.0f), w);
            vehicle->applyEngineForce(i < 400 && w >= 2 ? 9000.0f : 0.0f, w);
            vehicle->setBrake(i >= 400 ? (w >= 2 && i > 520 ? 900.0f : 300.0f) : 0.0f, w);
        }
        world.stepSimulation(0.02f, 0, 0.02f);
    }
};

TEST(VehicleStep, MovesTheChassisBitForBitAsBulletsOwnStep) {
    Rig bullet(false), ours(true);
    int airborne = 0, sliding = 0;
    for (int i = 0; i < 640; ++i) {
        bullet.step(i);
        ours.step(i);
        SCOPED_TRACE(testing::Message() << "step " << i);
        ASSERT_TRUE(sameMotion(*bullet.chassis, *ours.chassis));
        for (int w = 0; w < 4; ++w) {
            const btWheelInfo& x = bullet.vehicle->getWheelInfo(w);
            const btWheelInfo& y = ours.vehicle->getWheelInfo(w);
            ASSERT_EQ(x.m_rotation, y.m_rotation);
            ASSERT_EQ(x.m_raycastInfo.m_suspensionLength, y.m_raycastInfo.m_suspensionLength);
            ASSERT_EQ(x.m_skidInfo, y.m_skidInfo);
            ASSERT_EQ(x.m_raycastInfo.m_isInContact, y.m_raycastInfo.m_isInContact);
            if (!x.m_raycastInfo.m_isInContact) ++airborne;
            if (x.m_skidInfo < 1.0f) ++sliding;
        }
    }
    // The drive did what it was built for: it left the ground somewhere and slid somewhere.
    EXPECT_GT(airborne, 0);
    EXPECT_GT(sliding, 0);
    EXPECT_GT(bullet.chassis->getWorldTransform().getOrigin().z(), 60.0f);
}

}  // namespace
}  // namespace binrun

// The world that walks only its rigid bodies and keeps its damping factors, with the solver that skips
// islands with nothing to solve, steps exactly as Bullet's own world and solver do: the same scene
// stepped in both ends bit for bit the same.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/physics/island_solver.h"
#include "platform/physics/moving_bodies_world.h"
#include "support/bullet_bits.h"

extern int gNumClampedCcdMotions;  // Bullet's count of swept moves (btDiscreteDynamicsWorld.cpp)

namespace binrun::test {
namespace {

// One Bullet world of either kind and everything it points at.
struct Rig {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    btBoxShape slab{btVector3(40.0f, 0.5f, 40.0f)};
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    explicit Rig(bool moving) {
        if (moving) {
            solver = std::make_unique<IslandSolver>();
            world = std::make_unique<MovingBodiesWorld>(&dispatcher, &broadphase, solver.get(), &config);
        } else {
            solver = std::make_unique<btSequentialImpulseConstraintSolver>();
            world =
                std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, solver.get(), &config);
        }
        world->setForceUpdateAllAabbs(false);
        world->setGravity(btVector3(0.0f, -9.81f, 0.0f));
    }

    // Static scenery as PhysicsWorld makes it: a plain collision object, asleep.
    btCollisionObject& addStatic(btCollisionShape& shape, btVector3 at) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(&shape);
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        object->forceActivationState(ISLAND_SLEEPING);
        world->addCollisionObject(object.get(), 1, -1);
        statics.push_back(std::move(object));
        return *statics.back();
    }

    btRigidBody& addBody(btVector3 at, float mass, btQuaternion turn = btQuaternion::getIdentity()) {
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (mass > 0.0f) box.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &box, inertia);
        info.m_startWorldTransform = btTransform(turn, at);
        auto body = std::make_unique<btRigidBody>(info);
        if (mass == 0.0f) {
            body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
            body->forceActivationState(DISABLE_DEACTIVATION);
        }
        world->addRigidBody(body.get(), 1, -1);
        bodies.push_back(std::move(body));
        return *bodies.back();
    }

    // Scenery first, then two stacks (one of them tipped over by a kinematic pusher), a pair of boxes
    // on a hinge, a body that leaves mid-way, a wall that arrives mid-way and a box thrown down.
    void build() {
        addStatic(slab, btVector3(0.0f, -0.5f, 0.0f));
        for (int i = 0; i < 40; ++i) addStatic(box, btVector3(-20.0f + i, 0.5f, 15.0f));
        for (int i = 0; i < 5; ++i) addBody(btVector3(0.0f, 0.5f + 1.05f * i, 0.0f), 1.0f);
        // The second stack damped, as a Rigidbody's drag damps its body.
        for (int i = 0; i < 4; ++i)
            addBody(btVector3(6.0f, 0.6f + 1.1f * i, 0.0f), 2.0f, btQuaternion(btVector3(0, 1, 0), 0.3f * i))
                .setDamping(0.05f * (i + 1), 0.1f);
        addBody(btVector3(-3.0f, 1.0f, 0.0f), 0.0f);  // the pusher
        btRigidBody& a = addBody(btVector3(10.0f, 3.0f, 0.0f), 1.0f);
        btRigidBody& b = addBody(btVector3(11.2f, 3.0f, 0.0f), 1.0f);
        a.setDamping(0.1f, 0.2f);
        b.setDamping(0.2f, 0.05f);
        joints.push_back(std::make_unique<btHingeConstraint>(a, b, btVector3(0.6f, 0.0f, 0.0f),
                                                             btVector3(-0.6f, 0.0f, 0.0f), btVector3(0, 0, 1),
                                                             btVector3(0, 0, 1)));
        world->addConstraint(joints.back().get(), true);
        // A box thrown down fast, with swept tests: Bullet's predictive contacts catch it on the slab.
        btRigidBody& thrown = addBody(btVector3(-8.0f, 12.0f, -5.0f), 1.0f);
        thrown.setLinearVelocity(btVector3(0.0f, -60.0f, 0.0f));
        thrown.setCcdMotionThreshold(0.1f);
        thrown.setCcdSweptSphereRadius(0.4f);
    }

    void step(int i) {
        if (i < 200) {  // through the first stack, then it stands still and the scene comes to rest
            btRigidBody& pusher = *bodies[9];
            btTransform t = pusher.getWorldTransform();
            t.setOrigin(t.getOrigin() + btVector3(0.02f, 0.0f, 0.0f));
            pusher.setWorldTransform(t);
        }
        if (i == 150) world->removeRigidBody(bodies[4].get());
        if (i == 200) addStatic(box, btVector3(1.0f, 0.5f, 2.0f));
        if (i == 20) bodies[10]->setDamping(0.3f, 0.4f);  // a drag changed on a body falling
        // A shorter step for a while: every damping factor is worked out again.
        const btScalar dt = i >= 30 && i < 60 ? 0.0125f : 0.02f;
        world->stepSimulation(dt, 0, dt);
    }
};

// What the last step's solver reported: the same calls, iterations, island and residual.
void sameSolverAnswer(const btSequentialImpulseConstraintSolver& bullet,
                      const btSequentialImpulseConstraintSolver& ours) {
    const btSolverAnalyticsData& x = bullet.m_analyticsData;
    const btSolverAnalyticsData& y = ours.m_analyticsData;
    ASSERT_EQ(x.m_numSolverCalls, y.m_numSolverCalls);
    ASSERT_EQ(x.m_numIterationsUsed, y.m_numIterationsUsed);
    ASSERT_EQ(x.m_islandId, y.m_islandId);
    ASSERT_EQ(x.m_numBodies, y.m_numBodies);
    ASSERT_EQ(x.m_numContactManifolds, y.m_numContactManifolds);
    ASSERT_EQ(x.m_remainingLeastSquaresResidual, y.m_remainingLeastSquaresResidual);
}

TEST(MovingBodiesWorld, StepsBitForBitAsBulletsOwnWorld) {
    const int sweptBefore = gNumClampedCcdMotions;
    Rig bullet(false), ours(true);
    bullet.build();
    ours.build();
    int asleep = 0;
    for (int i = 0; i < 600; ++i) {
        bullet.step(i);
        ours.step(i);
        for (std::size_t b = 0; b < bullet.bodies.size(); ++b) {
            const btRigidBody& x = *bullet.bodies[b];
            const btRigidBody& y = *ours.bodies[b];
            SCOPED_TRACE(testing::Message() << "step " << i << " body " << b);
            ASSERT_TRUE(sameMotion(x, y));
            ASSERT_EQ(x.getActivationState(), y.getActivationState());
            ASSERT_EQ(x.getIslandTag(), y.getIslandTag());
            if (i == 599 && x.getActivationState() == ISLAND_SLEEPING) ++asleep;
        }
        ASSERT_EQ(bullet.dispatcher.getNumManifolds(), ours.dispatcher.getNumManifolds());
        ASSERT_NO_FATAL_FAILURE(sameSolverAnswer(*bullet.solver, *ours.solver));
    }
    // The scene did what it was built for: bodies came to rest and their islands went to sleep.
    EXPECT_GT(asleep, 3) << asleep;
    EXPECT_GT(gNumClampedCcdMotions, sweptBefore);  // the thrown box was swept
}

// Steps with no body to solve at all (a held truck and scenery, then a box dropped in, which goes to
// sleep): the solver's answer over nothing is Bullet's too.
TEST(MovingBodiesWorld, StepsWithNothingToSolveMatchBullet) {
    Rig bullet(false), ours(true);
    for (Rig* rig : {&bullet, &ours}) {
        rig->addStatic(rig->slab, btVector3(0.0f, -0.5f, 0.0f));
        rig->addBody(btVector3(3.0f, 1.0f, 0.0f), 0.0f);  // held still, as the truck at a pickup
    }
    for (int i = 0; i < 400; ++i) {
        if (i == 20)
            for (Rig* rig : {&bullet, &ours}) rig->addBody(btVector3(0.0f, 2.0f, 0.0f), 1.0f);
        bullet.world->stepSimulation(0.02f, 0, 0.02f);
        ours.world->stepSimulation(0.02f, 0, 0.02f);
        SCOPED_TRACE(testing::Message() << "step " << i);
        for (std::size_t b = 0; b < bullet.bodies.size(); ++b) {
            ASSERT_TRUE(sameBits(bullet.bodies[b]->getWorldTransform().getOrigin(),
                                 ours.bodies[b]->getWorldTransform().getOrigin()));
            ASSERT_TRUE(sameBits(bullet.bodies[b]->getLinearVelocity(), ours.bodies[b]->getLinearVelocity()));
            ASSERT_EQ(bullet.bodies[b]->getActivationState(), ours.bodies[b]->getActivationState());
        }
        ASSERT_NO_FATAL_FAILURE(sameSolverAnswer(*bullet.solver, *ours.solver));
    }
    EXPECT_EQ(ours.bodies[1]->getActivationState(), ISLAND_SLEEPING);  // it came to rest: nothing again
}

}  // namespace
}  // namespace binrun::test

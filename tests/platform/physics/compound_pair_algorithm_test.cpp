// Our algorithm for two compound shapes moves every body bit for bit as Bullet's own: the same scene
// stepped in a world with Bullet's dispatcher and in one with ours registered.

#include "platform/physics/compound_pair_algorithm.h"
#include "support/bullet_bits.h"
#include "support/bullet_rig.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace binrun::test {
namespace {

struct Rig : BulletRig<> {
    CompoundPairAlgorithm::CreateFunc compoundPairs;

    explicit Rig(bool ours) {
        if (ours)
            dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
                                                   &compoundPairs);
    }

    // A box set off its object's centre, as PhysicsWorld makes a collider with a centre: one child, no tree.
    btCompoundShape* offsetBox(btVector3 half, btVector3 centre) {
        btBoxShape* child = box(half);
        auto compound = std::make_unique<btCompoundShape>(false, 1);
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), centre), child);
        return keep(std::move(compound));
    }
    // A block of buildings, as PhysicsWorld merges a cell of scenery: a compound with a tree.
    btCompoundShape* block(const std::vector<btVector3>& at, btVector3 half) {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(at.size()));
        for (std::size_t i = 0; i < at.size(); ++i)
            compound->addChildShape(btTransform(btQuaternion(btVector3(0, 1, 0), 0.1f * i), at[i]),
                                    box(half));
        return keep(std::move(compound));
    }

    btRigidBody& addBody(btCollisionShape* shape, float mass, btVector3 at, btQuaternion turn) {
        btRigidBody& body = BulletRig::addBody(shape, mass, at, turn);
        body.setActivationState(DISABLE_DEACTIVATION);
        return body;
    }

    // A block added before and after a sliding "truck" (so the block is first in one pair, second in
    // the other), both on ground made of offset boxes; the truck slides down the street between the
    // buildings, grazes one and stops against another; a tumbling block of its own lands on the ground.
    void build() {
        addStatic(offsetBox(btVector3(100.0f, 0.5f, 100.0f), btVector3(0.0f, -0.5f, 0.0f)),
                  btVector3(0, 0, 0));
        addStatic(
            block({{-6.0f, 3.0f, 0.0f}, {-6.0f, 3.0f, 12.0f}, {6.5f, 3.0f, 24.0f}, {-6.0f, 3.0f, 36.0f}},
                  btVector3(4.0f, 3.0f, 4.0f)),
            btVector3(0.0f, 0.0f, 0.0f));
        btRigidBody& truck =
            addBody(offsetBox(btVector3(1.2f, 1.0f, 3.0f), btVector3(0.0f, 1.0f, 0.2f)), 800.0f,
                    btVector3(-0.2f, 0.05f, -10.0f), btQuaternion(btVector3(0, 1, 0), 0.08f));
        truck.setLinearVelocity(btVector3(-1.5f, 0.0f, 10.0f));
        truck.setFriction(0.02f);  // it slides on
        addStatic(block({{0.0f, 3.0f, 0.0f}, {8.0f, 3.0f, 8.0f}}, btVector3(3.0f, 3.0f, 3.0f)),
                  btVector3(-2.0f, 0.0f, 50.0f));
        btRigidBody& tumbler = addBody(
            block({{0.0f, 0.0f, 0.0f}, {1.5f, 0.5f, 0.0f}, {0.0f, 1.2f, 0.8f}}, btVector3(0.5f, 0.5f, 0.5f)),
            40.0f, btVector3(20.0f, 4.0f, 5.0f), btQuaternion(btVector3(1, 0, 1), 0.7f));
        tumbler.setAngularVelocity(btVector3(1.0f, 2.0f, 0.5f));
    }
};

TEST(CompoundPairAlgorithm, StepsBitForBitAsBulletsOwn) {
    Rig bullet(false), ours(true);
    bullet.build();
    ours.build();
    int touching = 0, apart = 0;
    for (int i = 0; i < 500; ++i) {
        if (i == 100)  // the street's block moves towards the truck (a static collider set somewhere else)
            for (Rig* rig : {&bullet, &ours}) {
                btCollisionObject& block = *rig->statics[1];
                block.getWorldTransform().getOrigin() += btVector3(0.0f, 0.0f, -3.0f);
                rig->world.updateSingleAabb(&block);
            }
        bullet.world.stepSimulation(0.02f, 0, 0.02f);
        ours.world.stepSimulation(0.02f, 0, 0.02f);
        SCOPED_TRACE(testing::Message() << "step " << i);
        for (std::size_t b = 0; b < bullet.bodies.size(); ++b) {
            ASSERT_TRUE(sameMotion(*bullet.bodies[b], *ours.bodies[b])) << "body " << b;
        }
        ASSERT_EQ(bullet.dispatcher.getNumManifolds(), ours.dispatcher.getNumManifolds());
        // The truck against the buildings: touching some steps, near but apart in others.
        int truckOnBuildings = 0;
        for (int m = 0; m < bullet.dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = bullet.dispatcher.getManifoldByIndexInternal(m);
            const bool truck = manifold->getBody0() == bullet.bodies[0].get() ||
                               manifold->getBody1() == bullet.bodies[0].get();
            const bool block = manifold->getBody0() == bullet.statics[1].get() ||
                               manifold->getBody1() == bullet.statics[1].get() ||
                               manifold->getBody0() == bullet.statics[2].get() ||
                               manifold->getBody1() == bullet.statics[2].get();
            if (truck && block && manifold->getNumContacts() > 0) ++truckOnBuildings;
        }
        (truckOnBuildings ? touching : apart)++;
    }
    EXPECT_GT(touching, 10);
    EXPECT_GT(apart, 100);
    EXPECT_GT(bullet.bodies[0]->getWorldTransform().getOrigin().z(), 5.0f);  // it went down the street
}

}  // namespace
}  // namespace binrun::test

// Our broadphase keeps the fixed leaves near a moving proxy instead of walking the fixed tree each
// step: the same scene stepped with Bullet's broadphase and with ours makes the same pairs in the same
// order, the same leaves, and every body moves the same to the bit.

#include "platform/physics/near_fixed_broadphase.h"
#include "support/bullet_bits.h"
#include "support/bullet_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace binrun::test {
namespace {

template <typename Broadphase>
struct Rig : BulletRig<Broadphase> {
    using BulletRig<Broadphase>::box;
    using BulletRig<Broadphase>::world;

    template <typename... Args>
    explicit Rig(Args... args) : BulletRig<Broadphase>(args...) {
        // As PhysicsWorld steps: only awake objects' bounds are brought up to date, and scenery sleeps,
        // so its leaves go over to the fixed tree.
        world.setForceUpdateAllAabbs(false);
    }

    void addStatic(btCollisionShape* shape, btVector3 at) {
        BulletRig<Broadphase>::addStatic(shape, at).forceActivationState(ISLAND_SLEEPING);
    }
    btRigidBody& addBody(btCollisionShape* shape, float mass, btVector3 at) {
        return BulletRig<Broadphase>::addBody(shape, mass, at, btQuaternion(btVector3(0, 1, 0), 0.1f));
    }

    // Ground, a field of posts (a fixed tree of some depth), a "truck" that never sleeps sliding through
    // the posts, and crates in its way that are knocked about and fall asleep (their leaves go over to
    // the fixed tree, and come back when they are hit again).
    void build() {
        addStatic(box(btVector3(80.0f, 0.5f, 80.0f)), btVector3(0.0f, -0.5f, 0.0f));
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j)
                addStatic(box(btVector3(0.4f, 1.5f, 0.4f)),
                          btVector3(-12.0f + 4.0f * i + 0.3f * j, 1.5f, -6.0f + 5.0f * j));
        btRigidBody& truck =
            addBody(box(btVector3(1.0f, 0.8f, 2.0f)), 800.0f, btVector3(-10.0f, 0.8f, -14.0f));
        truck.setActivationState(DISABLE_DEACTIVATION);
        truck.setLinearVelocity(btVector3(1.2f, 0.0f, 9.0f));
        truck.setFriction(0.05f);
        for (int k = 0; k < 4; ++k)
            addBody(box(btVector3(0.4f, 0.4f, 0.4f)), 20.0f,
                    btVector3(-8.0f + 1.1f * k, 0.4f, 1.0f + 6.0f * k));
        // A plank lying out of the way, later set down across two posts' tops: one walk, two new pairs.
        addBody(box(btVector3(2.6f, 0.2f, 0.5f)), 30.0f, btVector3(40.0f, 0.2f, 40.0f))
            .setActivationState(DISABLE_DEACTIVATION);
    }
};

// Both broadphases hold the same pairs, in the same order, and the same leaves.
template <typename A, typename B>
::testing::AssertionResult sameBroadphase(Rig<A>& a, Rig<B>& b) {
    btBroadphasePairArray& pa = a.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    btBroadphasePairArray& pb = b.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    if (pa.size() != pb.size())
        return ::testing::AssertionFailure() << pa.size() << " pairs against " << pb.size();
    for (int i = 0; i < pa.size(); ++i)
        if (pa[i].m_pProxy0->getUid() != pb[i].m_pProxy0->getUid() ||
            pa[i].m_pProxy1->getUid() != pb[i].m_pProxy1->getUid())
            return ::testing::AssertionFailure() << "pair " << i << " differs";
    if (a.broadphase.m_sets[1].m_leaves != b.broadphase.m_sets[1].m_leaves)
        return ::testing::AssertionFailure() << "the fixed trees hold different leaves";
    if (a.broadphase.m_updates_call != b.broadphase.m_updates_call ||
        a.broadphase.m_updates_done != b.broadphase.m_updates_done)
        return ::testing::AssertionFailure() << "the update counts differ";
    const btCollisionObjectArray& oa = a.world.getCollisionObjectArray();
    const btCollisionObjectArray& ob = b.world.getCollisionObjectArray();
    for (int i = 0; i < oa.size(); ++i) {
        const auto* x = static_cast<const btDbvtProxy*>(oa[i]->getBroadphaseHandle());
        const auto* y = static_cast<const btDbvtProxy*>(ob[i]->getBroadphaseHandle());
        if (x->stage != y->stage || !sameBits(x->leaf->volume.Mins(), y->leaf->volume.Mins()) ||
            !sameBits(x->leaf->volume.Maxs(), y->leaf->volume.Maxs()))
            return ::testing::AssertionFailure() << "the leaf of object " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

// Each reach: leaves gathered afresh nearly every step, the game's, and a box the truck never leaves
// (then only a change of the fixed tree gathers them again).
class NearFixedBroadphaseReach : public testing::TestWithParam<float> {};

TEST_P(NearFixedBroadphaseReach, StepsBitForBitAsBulletsOwn) {
    Rig<btDbvtBroadphase> bullet;
    Rig<NearFixedBroadphase> ours(GetParam());
    bullet.build();
    ours.build();
    int crateAsleep = 0;
    for (int i = 0; i < 600; ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        auto both = [&](auto&& change) {
            change(bullet);
            change(ours);
        };
        if (i == 150)  // a post taken away
            both([](auto& rig) {
                rig.world.removeCollisionObject(rig.statics[20].get());
                rig.statics[20].reset();
            });
        if (i == 220)  // a post moved
            both([](auto& rig) {
                rig.statics[30]->getWorldTransform().getOrigin() += btVector3(0.7f, 0.0f, -0.5f);
                rig.world.updateSingleAabb(rig.statics[30].get());
            });
        if (i == 230 ||
            i == 470)  // the plank set down on the posts (the first time while the tree is tidied)
            both([](auto& rig) {
                rig.bodies[5]->setWorldTransform(
                    btTransform(btQuaternion::getIdentity(), btVector3(-1.4f, 3.25f, 4.0f)));
                rig.bodies[5]->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
            });
        if (i == 380)  // the truck set down elsewhere (its leaf jumps)
            both([](auto& rig) {
                rig.bodies[0]->setWorldTransform(
                    btTransform(btQuaternion::getIdentity(), btVector3(6.0f, 1.0f, -12.0f)));
                rig.bodies[0]->setLinearVelocity(btVector3(-2.0f, 0.0f, 8.0f));
            });
        bullet.world.stepSimulation(0.02f, 0, 0.02f);
        ours.world.stepSimulation(0.02f, 0, 0.02f);
        for (std::size_t b = 0; b < bullet.bodies.size(); ++b)
            ASSERT_TRUE(sameMotion(*bullet.bodies[b], *ours.bodies[b])) << "body " << b;
        ASSERT_EQ(bullet.dispatcher.getNumManifolds(), ours.dispatcher.getNumManifolds());
        ASSERT_TRUE(sameBroadphase(bullet, ours));
        for (std::size_t b = 1; b < 5; ++b)
            if (!bullet.bodies[b]->isActive()) ++crateAsleep;
    }
    EXPECT_GT(crateAsleep, 50);                     // some crates slept, their leaves in the fixed tree
    EXPECT_GT(ours.broadphase.counts().kept, 100);  // most steps answered from the kept leaves
    EXPECT_GT(ours.broadphase.counts().walked, 5);
}

INSTANTIATE_TEST_SUITE_P(NearFixedBroadphase, NearFixedBroadphaseReach, testing::Values(0.3f, 6.0f, 1000.0f));

}  // namespace
}  // namespace binrun::test

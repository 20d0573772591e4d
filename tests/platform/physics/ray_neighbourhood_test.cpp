// Rays through a gathered neighbourhood meet what rays through the whole world meet.

#include <gtest/gtest.h>

#include <random>

#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_internal.h"
#include "platform/physics/precise_ray_test.h"
#include "platform/physics/ray_neighbourhood.h"
#include "support/bullet_bits.h"

namespace binrun::test {
namespace {

// A block of merged buildings (boxes, a turned box, a sphere, a ramp of triangles), a box with an
// offset standing alone (a compound without a tree), a slab of ground, and a dynamic crate.
void build(PhysicsWorld& world) {
    auto add = [&](BodyDesc d) { ASSERT_TRUE(world.addBody(d)); };
    BodyDesc ground;
    ground.shape = BoxShape{{30.0f, 0.5f, 30.0f}};
    ground.position = {0.0f, -0.5f, 0.0f};
    add(ground);
    for (int i = 0; i < 12; ++i) {
        BodyDesc b;
        b.shape = BoxShape{{0.8f + 0.1f * i, 0.3f + 0.2f * (i % 4), 0.9f}};
        b.position = {-6.0f + 1.9f * (i % 6), 0.3f, -3.0f + 2.5f * (i / 6)};
        if (i == 5) b.rotation = glm::angleAxis(0.6f, glm::vec3(0, 1, 0));
        b.mergeGroup = 7;
        add(b);
    }
    BodyDesc sphere;
    sphere.shape = SphereShape{0.7f};
    sphere.position = {4.0f, 0.4f, 3.0f};
    sphere.mergeGroup = 7;
    add(sphere);
    BodyDesc ramp;
    ramp.shape = MeshShape{{{0, 0, 0}, {2, 0, 0}, {2, 1, 2}, {0, 1, 2}}, {0, 1, 2, 0, 2, 3}};
    ramp.position = {-2.0f, 0.05f, 3.0f};
    ramp.mergeGroup = 7;
    add(ramp);
    BodyDesc offset;
    offset.shape = BoxShape{{0.5f, 0.5f, 0.5f}};
    offset.center = {0.0f, 0.5f, 0.0f};
    offset.position = {2.0f, 0.0f, 5.0f};
    add(offset);
    BodyDesc crate;
    crate.type = BodyType::Dynamic;
    crate.shape = BoxShape{{0.4f, 0.4f, 0.4f}};
    crate.position = {0.5f, 2.0f, 0.5f};
    add(crate);
    world.step(0.02f);  // merged groups and mesh trees built, the crate falling
}

TEST(RayNeighbourhood, ShortRaysMeetWhatRaysThroughTheWorldMeet) {
    PhysicsWorld world(PhysicsSettings{});
    build(world);
    btDiscreteDynamicsWorld& bullet = PhysicsWorldAccess::bullet(world);
    RayNeighbourhood near;
    const btVector3 min(-8.0f, -1.0f, -6.0f), max(8.0f, 4.0f, 7.0f);
    near.gather(bullet, min, max);

    std::mt19937 random(12);
    std::uniform_real_distribution<float> x(-7.5f, 7.5f), y(-0.5f, 3.5f), z(-5.5f, 6.5f), d(-2.0f, 2.0f);
    int hits = 0;
    for (int i = 0; i < 4000; ++i) {
        const btVector3 from(x(random), y(random), z(random));
        btVector3 to = from + btVector3(d(random), d(random) - 1.5f, d(random));
        to.setMax(min);
        to.setMin(max);
        ASSERT_TRUE(near.holds(from, to));
        btCollisionWorld::ClosestRayResultCallback whole(from, to), gathered(from, to);
        preciseRayTest(bullet, from, to, whole);
        near.rayTest(from, to, gathered);
        SCOPED_TRACE(testing::Message() << "ray " << i);
        ASSERT_EQ(whole.hasHit(), gathered.hasHit());
        if (!whole.hasHit()) continue;
        ++hits;
        EXPECT_EQ(whole.m_closestHitFraction, gathered.m_closestHitFraction);
        EXPECT_TRUE(sameBits(whole.m_hitNormalWorld, gathered.m_hitNormalWorld));
        EXPECT_TRUE(sameBits(whole.m_hitPointWorld, gathered.m_hitPointWorld));
    }
    EXPECT_GT(hits, 1000);
    EXPECT_FALSE(near.holds(btVector3(0, 0, 0), btVector3(0, 0, 9.0f)));
}

}  // namespace
}  // namespace binrun::test

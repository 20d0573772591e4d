// The physics components in a running engine: triggers, collisions, queries, mesh colliders, joints,
// and bodies following their objects.

#include <gtest/gtest.h>

#include "platform/physics/box_collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"

namespace binrun::test {
namespace {

// A zone 4 m deep along X at the origin, and a kinematic crate on the truck's layer.
constexpr const char* kZoneAndCrate = R"({"objects": [
  {"name": "Zone", "tag": "trigger", "layer": 10, "position": [0, 1, 0],
   "components": [{"type": "BoxCollider", "size": [4, 2, 4], "isTrigger": true}, {"type": "ContactLog"}]},
  {"name": "Crate", "layer": 8, "position": [-6, 1, 0],
   "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}, {"type": "ContactLog"}]}
]})";

TEST(PhysicsComponents, BodyDrivenThroughAZoneGetsOneEnterStaysAndOneExitOnBothSides) {
    PhysicsScene s;
    s.load(kZoneAndCrate);
    GameObject& crate = s.object("/Crate");
    // 0.1 m a step from x = -6 to +6: overlapping while |x| < 2.5 (half zone + half crate).
    int stepsInside = 0;
    for (int i = 0; i < 120; ++i) {
        crate.setPosition({-6.0f + 0.1f * (i + 1), 1.0f, 0.0f});
        s.steps(1);
        if (std::abs(crate.position().x) < 2.5f - 1e-3f) ++stepsInside;
    }
    s.steps(2);
    for (const char* path : {"/Zone", "/Crate"}) {
        const ContactLog& log = s.component<ContactLog>(path);
        SCOPED_TRACE(path);
        EXPECT_EQ(log.triggerEnter, 1);
        EXPECT_EQ(log.triggerExit, 1);
        // Every step in touch after the first is a stay. Bullet's contact margin (a few cm) and a lag
        // of a step at most let the touch last up to two steps longer than the boxes overlap.
        EXPECT_GE(log.triggerEnter + log.triggerStay, stepsInside);
        EXPECT_LE(log.triggerEnter + log.triggerStay, stepsInside + 2);
        EXPECT_EQ(log.collisionEnter, 0);
    }
    const ContactLog& zone = s.component<ContactLog>("/Zone");
    EXPECT_EQ(zone.heard.front(), "TriggerEnter Crate");
    EXPECT_EQ(zone.last.otherLayer, 8);
    EXPECT_EQ(s.component<ContactLog>("/Crate").last.otherLayer, 10);
}

TEST(PhysicsComponents, SwitchingTheZoneOffTellsTheBodyInsideThatItLeftAtTheNextStep) {
    PhysicsScene s;
    s.load(kZoneAndCrate);
    s.object("/Crate").setPosition({0, 1, 0});
    s.steps(3);
    ASSERT_EQ(s.component<ContactLog>("/Crate").triggerEnter, 1);

    s.object("/Zone").setActive(false);  // as a pickup zone is switched off
    EXPECT_EQ(s.component<ContactLog>("/Crate").triggerExit, 0);
    s.steps(1);
    EXPECT_EQ(s.component<ContactLog>("/Crate").triggerExit, 1);
    EXPECT_EQ(s.component<ContactLog>("/Zone").triggerExit, 0);  // the zone itself is inactive: hears nothing
    s.steps(5);
    EXPECT_EQ(s.component<ContactLog>("/Crate").triggerExit, 1);

    s.object("/Zone").setActive(true);
    s.steps(2);
    EXPECT_EQ(s.component<ContactLog>("/Crate").triggerEnter, 2);
}

TEST(PhysicsComponents, DestroyingTheZoneAlsoReportsAnExitAndMovedZonesAreFollowedAtOnce) {
    PhysicsScene s;
    s.load(kZoneAndCrate);
    s.object("/Crate").setPosition({0, 1, 0});
    s.steps(2);
    s.engine->destroy(&s.object("/Zone"));
    s.steps(2);
    EXPECT_EQ(s.component<ContactLog>("/Crate").triggerExit, 1);

    // A zone that game code moves onto the crate is entered at the next step.
    PhysicsScene t;
    t.load(kZoneAndCrate);
    t.steps(2);
    t.object("/Zone").setPosition({-6, 1, 0});
    t.steps(1);
    EXPECT_EQ(t.component<ContactLog>("/Crate").triggerEnter, 1);
    // A zone is in no block's merged group (the run's pick-up zone moves to each bin): it just moves,
    // and is no moved scenery.
    EXPECT_EQ(t.physics->stats().movedScenery, 0u);
}

TEST(PhysicsComponents, DynamicBodyFallsOntoTheGroundAndBothHearTheCollision) {
    PhysicsScene s;
    s.load(R"({"objects": [
      {"name": "Ground", "layer": 12, "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "size": [50, 1, 50]}, {"type": "ContactLog"}]},
      {"name": "Bin", "position": [0, 3, 0], "scale": [1, 2, 1],
       "components": [{"type": "Rigidbody", "mass": 20}, {"type": "BoxCollider"}, {"type": "ContactLog"}]}
    ]})");
    s.steps(150);
    // The scale doubles the box's height: it rests with its centre 1 m up.
    EXPECT_NEAR(s.object("/Bin").position().y, 1.0f, 0.05f);
    const ContactLog& bin = s.component<ContactLog>("/Bin");
    EXPECT_EQ(bin.collisionEnter, 1);
    EXPECT_GT(bin.collisionStay, 50);
    EXPECT_EQ(bin.last.otherLayer, 12);
    EXPECT_GT(bin.last.normal.y, 0.9f);  // from the ground towards the bin
    EXPECT_EQ(s.component<ContactLog>("/Ground").collisionEnter, 1);
    EXPECT_LT(s.component<ContactLog>("/Ground").last.normal.y, -0.9f);

    // Game code placing a dynamic body moves it there.
    s.object("/Bin").setPosition({10, 5, 0});
    s.steps(1);
    EXPECT_NEAR(s.object("/Bin").position().x, 10.0f, 1e-3f);
    EXPECT_LT(s.object("/Bin").position().y, 5.0f);
}

TEST(PhysicsComponents, KinematicFlagHoldsABodyAndClearingItLetsItFall) {
    PhysicsScene s;
    s.load(R"({"objects": [{"name": "Box", "position": [0, 10, 0],
       "components": [{"type": "Rigidbody", "mass": 5}, {"type": "BoxCollider"}]}]})");
    Rigidbody& body = s.component<Rigidbody>("/Box");
    s.steps(10);
    const float y = s.object("/Box").position().y;
    body.isKinematic = true;  // a plain field write is picked up at the next step
    s.steps(30);
    EXPECT_FLOAT_EQ(s.object("/Box").position().y, y);
    body.setIsKinematic(false);
    s.steps(10);
    EXPECT_LT(s.object("/Box").position().y, y - 0.1f);
}

// Walls on the scenery and ground layers, a trigger between, casts from the origin along +X.
constexpr const char* kWalls = R"({"objects": [
  {"name": "Zone", "layer": 10, "position": [2, 0, 0],
   "components": [{"type": "BoxCollider", "size": [1, 4, 4], "isTrigger": true}]},
  {"name": "Scenery", "layer": 11, "position": [5, 0, 0], "components": [{"type": "BoxCollider", "size": [1, 4, 4]}]},
  {"name": "Ground", "layer": 12, "position": [9, 0, 0], "components": [{"type": "SphereCollider", "radius": 1}]}
]})";

TEST(PhysicsComponents, RayAndSphereCastsSeeOnlyTheLayersOfTheirMask) {
    PhysicsScene s;
    s.load(kWalls);
    struct Case {
        LayerMask mask;
        const char* hit;  // nullptr: none
        float rayDistance;
    };
    const Case cases[] = {
        {LayerMask::all(), "Scenery", 4.5f},
        {LayerMask::only(11), "Scenery", 4.5f},
        {LayerMask::only(12), "Ground", 8.0f},
        {LayerMask::only(10), nullptr, 0},  // only the trigger: queries skip triggers by default
        {LayerMask::none(), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask.bits);
        auto ray = Physics::raycast({0, 0, 0}, {2, 0, 0}, 20.0f, c.mask);
        auto sweep = Physics::sphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, 20.0f, c.mask);
        if (!c.hit) {
            EXPECT_FALSE(ray);
            EXPECT_FALSE(sweep);
            continue;
        }
        ASSERT_TRUE(ray && sweep);
        EXPECT_EQ(ray->object->name, c.hit);
        EXPECT_NEAR(ray->distance, c.rayDistance, 1e-3f);
        EXPECT_NEAR(ray->normal.x, -1.0f, 1e-3f);
        EXPECT_TRUE(ray->collider);
        EXPECT_EQ(sweep->object->name, c.hit);
        EXPECT_NEAR(sweep->distance, c.rayDistance - 0.5f, 1e-2f);  // the sphere's centre stops short
    }
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {1, 0, 0}, 4.0f));  // too short to reach the wall

    Physics::setQueriesHitTriggers(true);
    auto ray = Physics::raycast({0, 0, 0}, {1, 0, 0}, 20.0f, LayerMask::all());
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->object->name, "Zone");
    EXPECT_NEAR(ray->distance, 1.5f, 1e-3f);
}

TEST(PhysicsComponents, MeshColliderTakesTheObjectsMeshAndScale) {
    PhysicsScene s;
    s.load(R"({"objects": [
      {"name": "Ramp", "layer": 12, "position": [0, 2, 0], "scale": [20, 1, 20],
       "rotation": [0, 0, 30],
       "components": [{"type": "MeshRenderer", "mesh": "plane"}, {"type": "MeshCollider"}]},
      {"name": "Crate", "position": [0, 6, 20],
       "components": [{"type": "MeshRenderer", "mesh": "box"}, {"type": "MeshCollider"}]},
      {"name": "NoMesh", "components": [{"type": "MeshCollider"}]}
    ]})");
    // The plane tilted 30 degrees about Z: at x = 5 its surface stands 2 + 5 tan 30 up.
    auto hit = Physics::raycast({5, 20, 0}, {0, -1, 0}, 50.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "Ramp");
    EXPECT_NEAR(hit->point.y, 2.0f + 5.0f * std::tan(glm::radians(30.0f)), 1e-2f);
    // Beyond the scaled plane's edge (10 m) there is nothing.
    EXPECT_FALSE(Physics::raycast({0, 20, 12}, {0, -1, 0}, 50.0f, LayerMask::only(12)));
    auto box = Physics::raycast({0, 20, 20}, {0, -1, 0}, 50.0f);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->point.y, 6.5f, 1e-3f);
    EXPECT_TRUE(s.loggedContaining("/NoMesh: MeshCollider: no MeshRenderer"));
}

TEST(PhysicsComponents, FixedJointHoldsABodyUntilTheJointIsDestroyed) {
    PhysicsScene s;
    s.load(R"({"objects": [{"name": "Sign", "position": [0, 5, 0],
       "components": [{"type": "Rigidbody", "mass": 10}, {"type": "BoxCollider"}, {"type": "FixedJoint"}]}]})");
    s.steps(50);
    EXPECT_NEAR(s.object("/Sign").position().y, 5.0f, 0.05f);
    EXPECT_TRUE(s.component<FixedJoint>("/Sign").made());
    s.engine->destroy(&s.component<FixedJoint>("/Sign"));
    s.steps(25);
    EXPECT_LT(s.object("/Sign").position().y, 4.0f);
}

TEST(PhysicsComponents, SceneryMovedByGameCodeIsSeenAtTheNextStepAndOnlyItIsLookedAt) {
    PhysicsScene s;
    std::string scene = R"({"objects": [{"name": "Block", "position": [0, 0, 200], "children": [)";
    for (int i = 0; i < 100; ++i)
        scene += std::string(i ? "," : "") + R"({"name": "B)" + std::to_string(i) + R"(", "position": [)" +
                 std::to_string(i * 3) + R"(, 0, -150], "components": [{"type": "BoxCollider"}]})";
    scene += "]}]}";
    s.load(scene);
    s.steps(1);
    EXPECT_EQ(s.physics->stats().movedLastStep, 0u);  // standing scenery costs nothing a step
    s.object("/Block/B7").setPosition({0, 0, 10});
    s.steps(1);
    EXPECT_EQ(s.physics->stats().movedLastStep, 1u);
    EXPECT_EQ(s.physics->stats().movedScenery, 1u) << "out of its block's merged group";
    auto hit = Physics::raycast({0, 0, 0}, {0, 0, 1}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "B7");
    // Moving the parent moves every child's body with it, at the next step.
    s.object("/Block").setPosition({0, 0, 195});
    s.steps(1);
    EXPECT_EQ(s.physics->stats().movedLastStep, 100u);
    EXPECT_NEAR(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20.0f)->distance, 4.5f, 1e-3f);
    // syncTransforms brings a move over at once, before any step.
    s.object("/Block/B7").setPosition({0, 0, 8});
    Physics::syncTransforms();
    EXPECT_NEAR(Physics::raycast({0, 0, 0}, {0, 0, 1}, 20.0f)->distance, 7.5f, 1e-3f);
}

TEST(PhysicsComponents, BadColliderDataIsReportedWithTheObjectAndLeftOut) {
    PhysicsScene s;
    s.load(R"({"objects": [{"name": "Flat", "components": [{"type": "BoxCollider", "size": [1, 0, 1]}]}]})");
    EXPECT_TRUE(s.loggedContaining("/Flat: BoxCollider: "));
    EXPECT_EQ(s.physics->stats().bodies, 0u);
}

}  // namespace
}  // namespace binrun::test

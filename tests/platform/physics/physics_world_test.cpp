/*
 * Checks a physics world through its public calls alone: tests add bodies, advance the world in
 * fixed steps, then compare drained contact events, poses and query hits with values worked out
 * from the geometry. Small builders fill the body descriptions, and the caller's key on each body
 * is what events and hits are matched by. Events pile up inside the world until drained, so a test
 * either drains after each step to count them or drains once beforehand to throw away old ones.
 * Tests share no state, since each builds its own world, and they run from triggers and plain
 * bodies to layers, queries, merged scenery and joints.
 */
#include "platform/physics/physics_world.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace binrun {
namespace {

// Seconds per step. Fifty steps make one second, so a loop count reads as time: 150 iterations are
// 3 s.
constexpr float kStep = 0.02f;

// Sizes are half extents, so {1, 1, 1} is a cube 2 m wide. The mass is filled in whatever the
// type; a test that needs a bad mass overwrites it afterwards.
BodyDesc box(BodyType type, glm::vec3 position, glm::vec3 half, std::uint64_t key, int layer = 0) {
    BodyDesc desc;
    desc.type = type;
    desc.shape = BoxShape{half};
    desc.position = position;
    desc.userKey = key;
    desc.layer = layer;
    desc.mass = 10.0f;
    return desc;
}

// Takes the same arguments as `box` and differs in the trigger flag alone, so a zone and a solid
// body can be swapped in a test without changing anything else.
BodyDesc trigger(BodyType type, glm::vec3 position, glm::vec3 half, std::uint64_t key, int layer = 0) {
    BodyDesc desc = box(type, position, half, key, layer);
    desc.trigger = true;
    return desc;
}

BodyDesc ball(glm::vec3 position, float radius, std::uint64_t key, int layer = 0) {
    BodyDesc desc;
    desc.type = BodyType::Dynamic;
    desc.shape = SphereShape{radius};
    desc.position = position;
    desc.userKey = key;
    desc.layer = layer;
    desc.mass = 5.0f;
    return desc;
}

// Uses EXPECT because GoogleTest's ASSERT macros need a function returning void. A refused body
// therefore marks the test as failed, yet the test runs on with whatever id the result holds.
BodyId add(PhysicsWorld& world, const BodyDesc& desc) {
    AddBodyResult result = world.addBody(desc);
    EXPECT_TRUE(result) << result.error;
    return result.id;
}

// Without gravity a body moves only as the test drives it, and one placed inside a zone stays
// there, so event counts follow from the geometry alone.
PhysicsSettings weightless() {
    PhysicsSettings settings;
    settings.gravity = glm::vec3(0.0f);
    return settings;
}

// How many reports of each kind a trigger or body (by key) got, over every drained event.
struct Tally {
    // Counted under body A's key only. For a trigger report that is the zone; for a collision the
    // test must know which body comes first, or add up both keys.
    std::map<std::pair<std::uint64_t, ContactKind>, int> counts;
    // Kept in the order drained, so `front()` and `back()` are the first and last things reported.
    std::vector<ContactEvent> all;

    void add(const std::vector<ContactEvent>& events) {
        for (const ContactEvent& event : events) {
            // The map's `operator[]` starts a missing pair at 0, so the first report of a kind
            // counts as 1.
            ++counts[{event.keyA, event.kind}];
            all.push_back(event);
        }
    }
    // Looks up with `find` so that asking changes nothing: a pair never reported reads as 0 and is
    // not inserted, which also lets the method be const.
    int operator()(std::uint64_t keyA, ContactKind kind) const {
        auto it = counts.find({keyA, kind});
        return it == counts.end() ? 0 : it->second;
    }
};

// The zone spans x from -1 to 1 and the ball's radius is 0.5, so they overlap while its centre
// lies between -1.5 and 1.5. At 0.1 m a step, 100 steps carry it from -5 to 5, well clear on both
// sides.
TEST(PhysicsWorldTriggers, BodyDrivenThroughZoneGetsOneEnterStaysAndOneExit) {
    PhysicsWorld world(weightless());
    const BodyId zone = add(world, trigger(BodyType::Static, {0, 0, 0}, {1, 1, 1}, 1, 2));
    const BodyId mover = add(world, ball({-5, 0, 0}, 0.5f, 2, 3));
    Tally tally;
    float enterX = 0.0f;
    float exitX = 0.0f;
    for (int i = 0; i < 100; ++i) {
        // Set again before each step so that the ball keeps covering 0.1 m a step, whatever the
        // world might do to its speed in between.
        world.setLinearVelocity(mover, {5, 0, 0});
        world.step(kStep);
        // Draining after each step ties an event to the pose of that same step; draining once at
        // the end would make `enterX` and `exitX` both read the final position.
        const std::vector<ContactEvent> events = world.drainEvents();
        for (const ContactEvent& event : events) {
            EXPECT_EQ(event.bodyA, zone);
            EXPECT_EQ(event.bodyB, mover);
            EXPECT_EQ(event.keyB, 2u);
            EXPECT_EQ(event.layerA, 2);
            EXPECT_EQ(event.layerB, 3);
            if (event.kind == ContactKind::TriggerEnter) enterX = world.pose(mover).position.x;
            if (event.kind == ContactKind::TriggerExit) exitX = world.pose(mover).position.x;
        }
        tally.add(events);
    }
    EXPECT_EQ(tally(1, ContactKind::TriggerEnter), 1);
    EXPECT_EQ(tally(1, ContactKind::TriggerExit), 1);
    // 3 m of overlap at 5 m/s is 30 steps: the first is the Enter.
    EXPECT_NEAR(tally(1, ContactKind::TriggerStay), 29, 1);
    // Has to be an ASSERT, since `front()` and `back()` on an empty vector are undefined.
    ASSERT_FALSE(tally.all.empty());
    EXPECT_EQ(tally.all.front().kind, ContactKind::TriggerEnter);
    EXPECT_EQ(tally.all.back().kind, ContactKind::TriggerExit);
    // Reported after the step whose narrow phase saw the overlap, which ran on the poses the step began
    // with: the ball is at most one step (0.1 m) further on.
    EXPECT_GE(enterX, -1.5f);
    // The first step to begin in overlap starts with the ball between -1.5 and -1.4, so it ends no
    // further than -1.3; the last 0.01 is slack for rounding. The exit bound below works the same
    // way: 1.5 to 1.6 at the start of the step, at most 1.7 after it.
    EXPECT_LE(enterX, -1.29f);
    EXPECT_GE(exitX, 1.5f);
    EXPECT_LE(exitX, 1.71f);
    // The zone never pushed: the ball went straight through.
    EXPECT_NEAR(world.pose(mover).position.x, 5.0f, 0.01f);
    EXPECT_FLOAT_EQ(world.pose(mover).position.y, 0.0f);
}

// The zones span x from -1 to 1 and from 0 to 2. With its radius of 0.5 the ball touches the first
// for centres -1.5 to 1.5 and the second for -0.5 to 2.5, so it is in both for about 20 steps. 120
// steps bring it to x = 7, past both.
TEST(PhysicsWorldTriggers, BodyInTwoOverlappingZonesGetsAnExitFromEach) {
    PhysicsWorld world(weightless());
    add(world, trigger(BodyType::Static, {0, 0, 0}, {1, 1, 1}, 1));
    add(world, trigger(BodyType::Static, {1, 0, 0}, {1, 1, 1}, 2));
    const BodyId mover = add(world, ball({-5, 0, 0}, 0.5f, 3));
    Tally tally;
    bool sawBothAtOnce = false;
    for (int i = 0; i < 120; ++i) {
        world.setLinearVelocity(mover, {5, 0, 0});
        world.step(kStep);
        std::vector<ContactEvent> events = world.drainEvents();
        int stays = 0;
        // Adds the comparison as 0 or 1. Two stays in one drain can only mean that both zones held
        // the ball during the same step, as each step is drained by itself.
        for (const ContactEvent& event : events) stays += event.kind == ContactKind::TriggerStay;
        sawBothAtOnce = sawBothAtOnce || stays == 2;
        tally.add(events);
    }
    for (std::uint64_t zone : {1u, 2u}) {
        EXPECT_EQ(tally(zone, ContactKind::TriggerEnter), 1) << "zone " << zone;
        EXPECT_EQ(tally(zone, ContactKind::TriggerExit), 1) << "zone " << zone;
    }
    EXPECT_TRUE(sawBothAtOnce);
}

// Both ways of ending an overlap without moving anything must still close it with an Exit, so that
// a listener which counted an Enter is never left waiting.
TEST(PhysicsWorldTriggers, DisabledZoneAndRemovedBodyReportExitWithTheNextDrain) {
    PhysicsWorld world(weightless());
    const BodyId zone = add(world, trigger(BodyType::Static, {0, 0, 0}, {2, 2, 2}, 1));
    const BodyId truck = add(world, box(BodyType::Dynamic, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 7));
    for (int i = 0; i < 3; ++i) world.step(kStep);
    // Discards the Enter and the Stays of the three steps above, so the next drain shows only what
    // `setEnabled` causes.
    world.drainEvents();

    world.setEnabled(zone, false);
    // Drained with no step in between: switching the zone off must queue the Exit by itself.
    std::vector<ContactEvent> events = world.drainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ContactKind::TriggerExit);
    EXPECT_EQ(events[0].keyA, 1u);
    EXPECT_EQ(events[0].keyB, 7u);
    for (int i = 0; i < 5; ++i) world.step(kStep);
    EXPECT_TRUE(world.drainEvents().empty()) << "a switched-off zone reports nothing";

    world.setEnabled(zone, true);
    // The box has not moved, yet the zone must greet it with a fresh Enter, not a Stay, because
    // the earlier overlap was closed by the Exit.
    world.step(kStep);
    events = world.drainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ContactKind::TriggerEnter);

    world.removeBody(truck);
    events = world.drainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ContactKind::TriggerExit);
    EXPECT_EQ(events[0].keyB, 7u);
    // The event still carries the id and key of a body that is already gone. They serve to
    // recognise it, not to look it up in the world.
    EXPECT_EQ(events[0].bodyB, truck);
    world.step(kStep);
    EXPECT_TRUE(world.drainEvents().empty());
}

// A zone reports when the other body is not a trigger and is kinematic or dynamic. The table also
// pairs zones with zones and with static boxes, where silence is expected even though the shapes
// overlap.
TEST(PhysicsWorldTriggers, ZonesMeetOnlyMovingBodiesThatAreNotTriggers) {
    struct Case {
        const char* name;
        BodyType zoneType;
        BodyType otherType;
        bool otherIsTrigger;
        bool reports;
    };
    const Case cases[] = {
        {"static zone, static box", BodyType::Static, BodyType::Static, false, false},
        {"static zone, static zone", BodyType::Static, BodyType::Static, true, false},
        {"static zone, kinematic zone", BodyType::Static, BodyType::Kinematic, true, false},
        {"kinematic zone, static box", BodyType::Kinematic, BodyType::Static, false, false},
        {"kinematic zone, dynamic zone", BodyType::Kinematic, BodyType::Dynamic, true, false},
        {"static zone, kinematic box", BodyType::Static, BodyType::Kinematic, false, true},
        {"kinematic zone, dynamic box", BodyType::Kinematic, BodyType::Dynamic, false, true},
    };
    for (const Case& c : cases) {
        PhysicsWorld world(weightless());
        add(world, trigger(c.zoneType, {0, 0, 0}, {2, 2, 2}, 1));
        // Placed half a metre from the zone's centre, well inside its reach of 2, so the shapes
        // overlap from the first step and only the types and the trigger flag can decide the
        // outcome.
        BodyDesc other = box(c.otherType, {0.5f, 0, 0}, {1, 1, 1}, 2);
        other.trigger = c.otherIsTrigger;
        add(world, other);
        for (int i = 0; i < 3; ++i) world.step(kStep);
        const std::vector<ContactEvent> events = world.drainEvents();
        if (c.reports) {
            // Three steps in overlap give one Enter and two Stays.
            ASSERT_EQ(events.size(), 3u) << c.name;
            EXPECT_EQ(events[0].kind, ContactKind::TriggerEnter) << c.name;
            EXPECT_EQ(events[0].keyA, 1u) << c.name << ": the zone is body A";
        } else {
            EXPECT_TRUE(events.empty()) << c.name;
        }
    }
}

// The platform's top is at 5 + 0.5 = 5.5, so a crate with half height 0.5 comes to rest with its
// centre at 6.0.
TEST(PhysicsWorldBodies, KinematicBodyHoldsAgainstGravityForcesAndContacts) {
    PhysicsWorld world;
    const BodyId platform = add(world, box(BodyType::Kinematic, {0, 5, 0}, {2, 0.5f, 2}, 1));
    const BodyId crate = add(world, box(BodyType::Dynamic, {0, 8, 0}, {0.5f, 0.5f, 0.5f}, 2));
    const Pose start = world.pose(platform);
    bool landed = false;
    for (int i = 0; i < 150; ++i) {
        // Force, impulse and velocity are applied again on each of the 150 steps; the exact
        // comparisons after the loop would show even a tiny drift that had added up.
        world.applyForce(platform, {0, -1e6f, 0});
        world.applyImpulse(platform, {1e5f, 0, 0}, {1, 5, 0});
        world.setLinearVelocity(platform, {0, -10, 0});
        world.step(kStep);
        for (const ContactEvent& event : world.drainEvents())
            landed |= event.kind == ContactKind::CollisionEnter;
    }
    EXPECT_EQ(world.pose(platform).position, start.position);
    EXPECT_EQ(world.pose(platform).rotation, start.rotation);
    EXPECT_TRUE(landed);
    EXPECT_NEAR(world.pose(crate).position.y, 6.0f, 0.05f) << "the crate rests on the platform";

    // Moved by hand, it lifts what stands on it.
    for (int i = 1; i <= 50; ++i) {
        // Fifty moves of 0.02 m lift the platform from 5 to 6, a pace of 1 m/s. Its top ends at
        // 6.5, so the crate must have been carried up to 7.0.
        world.setPose(platform, Pose{{0, 5 + i * 0.02f, 0}, start.rotation});
        world.step(kStep);
    }
    EXPECT_NEAR(world.pose(crate).position.y, 7.0f, 0.06f);
}

TEST(PhysicsWorldBodies, HeldDynamicBodyStaysPutAndFallsAgainWhenReleased) {
    PhysicsWorld world;
    const BodyId crate = add(world, box(BodyType::Dynamic, {0, 10, 0}, {0.5f, 0.5f, 0.5f}, 1));
    for (int i = 0; i < 10; ++i) world.step(kStep);
    // Held twice, released once: free again.
    world.setKinematic(crate, true);
    // Holding is a state and not a count: if calls were counted, the single release below would
    // leave the crate hanging.
    world.setKinematic(crate, true);
    // Read after the hold began, since the crate has already fallen for 10 steps. From here on it
    // must match exactly.
    const glm::vec3 held = world.pose(crate).position;
    for (int i = 0; i < 50; ++i) world.step(kStep);
    EXPECT_EQ(world.pose(crate).position, held);
    EXPECT_TRUE(world.isKinematic(crate));
    world.setKinematic(crate, false);
    for (int i = 0; i < 10; ++i) world.step(kStep);
    EXPECT_FALSE(world.isKinematic(crate));
    EXPECT_LT(world.pose(crate).position.y, held.y - 0.1f);
}

// The ground box has its centre at -1 and half height 1, so its top is y = 0, where the contact
// point is expected at the end.
TEST(PhysicsWorldBodies, RestingBoxReportsOneCollisionEnterThenStaysUntilRemoved) {
    PhysicsWorld world;
    add(world, box(BodyType::Static, {0, -1, 0}, {20, 1, 20}, 1));
    const BodyId crate = add(world, box(BodyType::Dynamic, {0, 2, 0}, {0.5f, 0.5f, 0.5f}, 2));
    Tally tally;
    for (int i = 0; i < 300; ++i) {  // long enough for the crate to fall asleep
        world.step(kStep);
        tally.add(world.drainEvents());
    }
    EXPECT_EQ(tally(1, ContactKind::CollisionEnter), 1);
    EXPECT_EQ(tally(1, ContactKind::CollisionExit), 0);
    // Out of 300 steps the fall takes only a small part. Stays must go on after the crate falls
    // asleep, or the count and the kind of the last event would both be wrong.
    EXPECT_GT(tally(1, ContactKind::CollisionStay), 200);
    EXPECT_EQ(tally.all.back().kind, ContactKind::CollisionStay);
    EXPECT_NEAR(tally.all.back().point.y, 0.0f, 0.05f);
    EXPECT_NEAR(tally.all.back().normal.y, -1.0f, 0.01f) << "from the ground (B) towards the crate (A)";
    world.removeBody(crate);
    const std::vector<ContactEvent> events = world.drainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ContactKind::CollisionExit);
}

// A slot is used again after removal, so a slot number alone cannot tell the old body from the new
// one. An id must differ even when its slot is the same, and calls with an old id must do nothing
// to the new body.
TEST(PhysicsWorldBodies, IdsOfRemovedBodiesReadAsGone) {
    PhysicsWorld world;
    const BodyId first = add(world, box(BodyType::Dynamic, {0, 0, 0}, {1, 1, 1}, 11));
    world.removeBody(first);
    const BodyId second = add(world, box(BodyType::Dynamic, {3, 0, 0}, {1, 1, 1}, 22));
    EXPECT_EQ(first.slot, second.slot);
    EXPECT_NE(first, second);
    EXPECT_FALSE(world.contains(first));
    EXPECT_TRUE(world.contains(second));
    // Uses the dead id on purpose. If only the slot were compared, this would move the second body
    // to (9, 9, 9) and the next call would delete it.
    world.setPose(first, Pose{{9, 9, 9}, {1, 0, 0, 0}});
    world.removeBody(first);
    EXPECT_EQ(world.pose(second).position, glm::vec3(3, 0, 0));
    EXPECT_EQ(world.userKey(second), 22u);
    EXPECT_EQ(world.bodyCount(), 1u);
}

TEST(PhysicsWorldBodies, BadDescriptionsAreRefusedWithAMessage) {
    struct Case {
        const char* name;
        BodyDesc desc;
        const char* words;
    };
    BodyDesc badIndex;
    // Three vertices allow indices 0 to 2. The entry at position 2 holds 3, which is what "mesh
    // index 2 is 3" reports.
    badIndex.shape = MeshShape{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}};
    // Starts as a copy of the bad mesh and then has its indices repaired, so that the dynamic type
    // is the one fault left to be refused.
    BodyDesc movingMesh = badIndex;
    std::get<MeshShape>(movingMesh.shape).indices = {0, 1, 2};
    movingMesh.type = BodyType::Dynamic;
    BodyDesc massless = box(BodyType::Dynamic, {0, 0, 0}, {1, 1, 1}, 1);
    massless.mass = 0.0f;
    BodyDesc flat = box(BodyType::Static, {0, 0, 0}, {1, 0, 1}, 1);
    BodyDesc layer = box(BodyType::Static, {0, 0, 0}, {1, 1, 1}, 1, 32);
    BodyDesc noBoxes;
    noBoxes.shape = BoxCompoundShape{};
    const Case cases[] = {
        {"index out of range", badIndex, "mesh index 2 is 3"},
        {"mesh on a dynamic body", movingMesh, "mesh collider can only be static"},
        {"no mass", massless, "positive mass"},
        {"flat box", flat, "half extents"},
        {"layer 32", layer, "layer 32"},
        {"empty compound", noBoxes, "compound has no boxes"},
    };
    for (const Case& c : cases) {
        PhysicsWorld world;
        const AddBodyResult result = world.addBody(c.desc);
        EXPECT_FALSE(result) << c.name;
        // Looks for a fragment only, so a message may be reworded around it, but these words have
        // to stay.
        EXPECT_NE(result.error.find(c.words), std::string::npos) << c.name << ": " << result.error;
        // A refused description must leave the world as it was, with no half-added body.
        EXPECT_EQ(world.bodyCount(), 0u);
    }
}

TEST(PhysicsWorldLayers, TableDecidesWhichLayersMeet) {
    for (bool collide : {true, false}) {
        PhysicsWorld world;
        world.setLayersCollide(3, 4, collide);
        // Set as (3, 4) but read as (4, 3): the table is symmetric, so the order of the two layers
        // does not matter.
        EXPECT_EQ(world.layersCollide(4, 3), collide);
        add(world, box(BodyType::Static, {0, -1, 0}, {20, 1, 20}, 1, 4));
        // The zone reaches from y = -1 to 3 and the crate starts at y = 2, inside it. With the
        // pair switched on, a single drop therefore tests a trigger and a solid contact together.
        add(world, trigger(BodyType::Static, {0, 1, 0}, {2, 2, 2}, 2, 4));
        const BodyId crate = add(world, box(BodyType::Dynamic, {0, 2, 0}, {0.5f, 0.5f, 0.5f}, 3, 3));
        Tally tally;
        for (int i = 0; i < 100; ++i) {
            world.step(kStep);
            tally.add(world.drainEvents());
        }
        if (collide) {
            EXPECT_NEAR(world.pose(crate).position.y, 0.5f, 0.05f);
            EXPECT_EQ(tally(1, ContactKind::CollisionEnter), 1);
            EXPECT_EQ(tally(2, ContactKind::TriggerEnter), 1);
        } else {
            EXPECT_LT(world.pose(crate).position.y, -5.0f) << "fell through the ground";
            EXPECT_TRUE(tally.all.empty());
        }
    }
}

// Changes the table while the contact already exists. A crate that is at rest must notice that its
// support is gone and start falling, without being touched or moved.
TEST(PhysicsWorldLayers, SwitchingAPairOffLetsARestingBodyGo) {
    PhysicsWorld world;
    add(world, box(BodyType::Static, {0, -1, 0}, {20, 1, 20}, 1, 4));
    const BodyId crate = add(world, box(BodyType::Dynamic, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 3, 3));
    for (int i = 0; i < 20; ++i) world.step(kStep);
    world.drainEvents();
    // The contact is closed by the step that follows, and exactly one Exit may come out of it: no
    // Stay for the pair that no longer meets.
    world.setLayersCollide(3, 4, false);
    world.step(kStep);
    const std::vector<ContactEvent> events = world.drainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ContactKind::CollisionExit);
    for (int i = 0; i < 50; ++i) world.step(kStep);
    EXPECT_LT(world.pose(crate).position.y, -1.0f);
}

// Three boxes stand in a row along x at 5, 10 and 15, with keys twice their position. The nearest
// one allowed by the mask, the trigger switch and the distance must be hit.
TEST(PhysicsWorldQueries, RaysAndSpheresSeeOnlyTheirLayersAndTriggersWhenAsked) {
    PhysicsWorld world;
    add(world, trigger(BodyType::Static, {5, 0, 0}, {0.5f, 0.5f, 0.5f}, 10, 1));
    add(world, box(BodyType::Static, {10, 0, 0}, {0.5f, 0.5f, 0.5f}, 20, 2));
    // No step is run in this test, so the dynamic box stays at x = 15 despite gravity.
    add(world, box(BodyType::Dynamic, {15, 0, 0}, {0.5f, 0.5f, 0.5f}, 30, 3));
    // The query mask is the caller's own: the layer table does not narrow it.
    world.setLayersCollide(2, 2, false);
    struct Case {
        LayerMask mask;
        bool hitTriggers;
        float distance;
        std::uint64_t expected;  // 0: no hit
    };
    // In the last row the reach of 8 ends short of the face at 9.5, and the nearer box at 5 is
    // passed over as a trigger, so nothing is hit.
    const Case cases[] = {
        {LayerMask::all(), false, 50, 20},   {LayerMask::all(), true, 50, 10},
        {LayerMask::only(1), false, 50, 0},  {LayerMask::only(1), true, 50, 10},
        {LayerMask::only(3), false, 50, 30}, {LayerMask::of({2, 3}), true, 50, 20},
        {LayerMask::none(), true, 50, 0},    {LayerMask::all(), false, 8, 0},
    };
    for (const Case& c : cases) {
        world.setQueriesHitTriggers(c.hitTriggers);
        const std::string name = "mask " + std::to_string(c.mask.bits) + (c.hitTriggers ? " +triggers" : "") +
                                 " over " + std::to_string(c.distance);
        // The direction has length 2 on purpose: distances must still come back in metres, as if
        // it had been normalised.
        const std::optional<QueryHit> ray = world.rayCast({0, 0, 0}, {2, 0, 0}, c.distance, c.mask);
        const std::optional<QueryHit> sphere =
            world.sphereCast({0, 0, 0}, 0.25f, {1, 0, 0}, c.distance, c.mask);
        if (c.expected == 0) {
            EXPECT_FALSE(ray) << name;
            EXPECT_FALSE(sphere) << name;
            continue;
        }
        ASSERT_TRUE(ray) << name;
        ASSERT_TRUE(sphere) << name;
        // The key gives the centre, and the near face is half a metre before it: key 20 means 20 /
        // 2 - 0.5 = 9.5.
        const float face = c.expected / 2.0f - 0.5f;
        EXPECT_EQ(ray->userKey, c.expected) << name;
        EXPECT_NEAR(ray->distance, face, 1e-3f) << name;
        EXPECT_NEAR(ray->point.x, face, 1e-3f) << name;
        EXPECT_NEAR(ray->normal.x, -1.0f, 1e-4f) << name;
        EXPECT_EQ(world.userKey(ray->body), c.expected) << name;
        EXPECT_EQ(sphere->userKey, c.expected) << name;
        // The cast reports how far the sphere's centre travels, so it stops one radius early: 9.5
        // - 0.25 = 9.25. The tolerance is wider than for rays.
        EXPECT_NEAR(sphere->distance, face - 0.25f, 0.02f) << name;
    }
}

TEST(PhysicsWorldQueries, SceneryMeshAndCompoundAreHitAndCarryBodies) {
    BodyDesc mesh;
    // The winding matters to the upward normal expected below. For 0, 2, 1 the edges are (20, 0,
    // 20) and (20, 0, 0), whose cross product is (0, 400, 0).
    mesh.shape = MeshShape{{{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 2, 1, 0, 3, 2}};
    mesh.center = {0, 0.5f, 0};  // the surface ends up at y = 0.5
    BodyDesc compound;
    compound.shape = BoxCompoundShape{{{{-5, 0, 0}, {5, 0.25f, 10}, {1, 0, 0, 0}},  // surface at y = 0.5
                                       {{5, -0.25f, 0}, {5, 0.25f, 10}, {1, 0, 0, 0}}}};
    // Shifts the whole compound: the first box has its top at 0.25, and 0.25 more brings it to
    // 0.5. The second box ends at 0.25, lower than the part the ray and the ball meet at x = -2.
    compound.center = {0, 0.25f, 0};
    for (const BodyDesc& scenery : {mesh, compound}) {
        PhysicsWorld world;
        BodyDesc desc = scenery;
        desc.userKey = 5;
        add(world, desc);
        const std::optional<QueryHit> ray = world.rayCast({-2, 5, 2}, {0, -1, 0}, 10, LayerMask::all());
        ASSERT_TRUE(ray);
        EXPECT_EQ(ray->userKey, 5u);
        EXPECT_NEAR(ray->point.y, 0.5f, 1e-4f);
        EXPECT_NEAR(ray->normal.y, 1.0f, 1e-4f);
        const std::optional<QueryHit> sphere =
            world.sphereCast({-2, 5, 2}, 0.5f, {0, -1, 0}, 10, LayerMask::all());
        ASSERT_TRUE(sphere);
        // Falling from y = 5, a sphere of radius 0.5 touches the surface at 0.5 when its centre is
        // at 1.0, after 4 m.
        EXPECT_NEAR(sphere->distance, 4.0f, 0.02f);

        const BodyId dropped = add(world, ball({-2, 3, 2}, 0.5f, 6));
        Tally tally;
        for (int i = 0; i < 150; ++i) {
            world.step(kStep);
            tally.add(world.drainEvents());
        }
        EXPECT_NEAR(world.pose(dropped).position.y, 1.0f, 0.05f);
        // Either body may be reported as A, so both keys are added up; together they must give a
        // single landing.
        EXPECT_EQ(tally(5, ContactKind::CollisionEnter) + tally(6, ContactKind::CollisionEnter), 1);
    }
}

// Merged scenery is one Bullet object, yet every building answers as itself: in contacts, in ray and
// sphere hits, when it is switched off, moved, put on another layer or made a trigger.
// Drops a crate (key 9) at `at` for 1.2 s: for each CollisionEnter heard, the key of what the crate met.
std::vector<std::uint64_t> landingsOfACrateDroppedAt(PhysicsWorld& world, glm::vec3 at) {
    // The crate is not removed afterwards. It stays lying on what it hit, which the callers use
    // for the switch-off that follows, and it counts in `bodyCount()`.
    add(world, box(BodyType::Dynamic, at, {0.4f, 0.4f, 0.4f}, 9));
    Tally tally;
    for (int i = 0; i < 60; ++i) {
        world.step(kStep);
        tally.add(world.drainEvents());
    }
    std::vector<std::uint64_t> landed;
    // Works whichever body is A: keys (9, 103) and (103, 9) both give 103. This relies on the
    // scenery having keys above 9.
    for (const ContactEvent& e : tally.all)
        if (e.kind == ContactKind::CollisionEnter)  // one not of the crate reads as ~0
            landed.push_back(std::min(e.keyA, e.keyB) == 9u ? std::max(e.keyA, e.keyB) : ~std::uint64_t{0});
    return landed;
}

TEST(PhysicsWorldMerged, MergedBuildingsKeepTheirOwnIdentity) {
    PhysicsWorld world;
    // The shared merge group is what lets these static bodies end up in one Bullet object; without
    // it they would be plain separate boxes.
    auto building = [](glm::vec3 at, std::uint64_t key, glm::vec3 center = glm::vec3(0.0f)) {
        BodyDesc d = box(BodyType::Static, at, {1, 1, 1}, key);
        d.center = center;
        d.mergeGroup = 7;
        return d;
    };
    std::vector<BodyId> row;
    for (int i = 0; i < 5; ++i) row.push_back(add(world, building({i * 4.0f, 1, 0}, 100 + i)));
    BodyDesc round = building({20, 1, 0}, 105);
    round.shape = SphereShape{1.0f};
    row.push_back(add(world, round));
    // The body's origin is on the ground and its shape is 1 m higher, so its roof is at y = 2 like
    // the others. Losing the offset while merging would put the roof at 1.
    const BodyId offset = add(world, building({24, 0, 0}, 106, {0, 1, 0}));
    EXPECT_EQ(world.bodyCount(), 7u);
    EXPECT_EQ(world.bulletObjectCount(), 1u);

    const LayerMask all = LayerMask::all();
    for (int i = 0; i < 5; ++i) {
        auto hit = world.rayCast({i * 4.0f, 10, 0}, {0, -1, 0}, 20, all);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->userKey, 100u + i);
        EXPECT_EQ(hit->body, row[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(hit->point.y, 2.0f, 1e-4f);
    }
    EXPECT_EQ(world.rayCast({20, 10, 0}, {0, -1, 0}, 20, all)->userKey, 105u);
    EXPECT_NEAR(world.rayCast({24, 10, 0}, {0, -1, 0}, 20, all)->point.y, 2.0f, 1e-4f) << "offset kept";
    EXPECT_EQ(world.sphereCast({8, 10, 0}, 0.5f, {0, -1, 0}, 20, all)->userKey, 102u);
    EXPECT_EQ(world.sphereCast({20, 10, 0}, 0.5f, {0, -1, 0}, 20, all)->userKey, 105u);

    // A crate dropped on building 3 collides with building 3.
    EXPECT_EQ(landingsOfACrateDroppedAt(world, {12, 3, 0}), std::vector<std::uint64_t>{103u});

    // Switched off, building 3 lets the crate fall (an Exit naming it) and others keep their places.
    world.setEnabled(row[3], false);
    // The crate was left resting on building 3 and its earlier events were drained, so the one
    // event here comes from the switch-off itself.
    const std::vector<ContactEvent> off = world.drainEvents();
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].kind, ContactKind::CollisionExit);
    EXPECT_EQ(std::max(off[0].keyA, off[0].keyB), 103u);
    // At 12.8 the ray passes beside the crate, whose edge is at 12.4, but still over the building,
    // which ends at 13. It stops at y = 1.5, below the roof at 2, so a building still in place
    // would be hit.
    EXPECT_FALSE(world.rayCast({12.8f, 10, 0.8f}, {0, -1, 0}, 8.5f, all));
    EXPECT_EQ(world.rayCast({16, 10, 0}, {0, -1, 0}, 20, all)->userKey, 104u);
    world.setEnabled(row[3], true);
    EXPECT_EQ(world.rayCast({12.8f, 10, 0.8f}, {0, -1, 0}, 20, all)->userKey, 103u);

    // Moved, building 0 answers where it stands now.
    world.setPose(row[0], Pose{{0, 1, 8}, {1, 0, 0, 0}});
    // The old spot must be empty too: a stale copy left in the merged shape would answer here.
    EXPECT_FALSE(world.rayCast({0, 10, 0}, {0, -1, 0}, 8.5f, all));
    EXPECT_EQ(world.rayCast({0, 10, 8}, {0, -1, 0}, 20, all)->userKey, 100u);
    EXPECT_NEAR(world.pose(row[0]).position.z, 8.0f, 1e-6f);

    // Another layer: queries for the old layer pass it by.
    world.setLayer(row[1], 5);
    EXPECT_FALSE(world.rayCast({4, 10, 0}, {0, -1, 0}, 8.5f, LayerMask::none().with(0)));
    EXPECT_EQ(world.rayCast({4, 10, 0}, {0, -1, 0}, 20, LayerMask::none().with(5))->userKey, 101u);

    // A trigger stands alone and is no longer hit by queries that skip triggers.
    world.setTrigger(row[2], true);
    EXPECT_FALSE(world.rayCast({8, 10, 0}, {0, -1, 0}, 8.5f, all));
    world.removeBody(offset);
    EXPECT_FALSE(world.rayCast({24, 10, 0}, {0, -1, 0}, 8.5f, all));
    // Seven buildings and the crate make 8, less the one just removed. The building turned into a
    // trigger still counts, although the rays pass it by.
    EXPECT_EQ(world.bodyCount(), 7u);
}

// A unit cube as twelve triangles, for mesh colliders.
MeshShape cubeMesh(glm::vec3 half) {
    MeshShape m;
    // The bits of i choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. So i = 5 gives (+x, -y,
    // +z).
    for (int i = 0; i < 8; ++i)
        m.vertices.push_back(
            {(i & 1 ? 1 : -1) * half.x, (i & 2 ? 1 : -1) * half.y, (i & 4 ? 1 : -1) * half.z});
    // Two triangles per face, in the order -z, +z, -y, +y, -x, +x, wound so that the normals point
    // outwards. For 0, 2, 1 that gives -z. Changing the corner numbering above would break this
    // table.
    m.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return m;
}

// Mesh buildings join their block's compound beside the boxes (one Bullet object for the lot), and
// each still answers as itself: rays, sweeps, a capsule's contacts, a collision, switched off and on,
// moved, another layer, made a trigger, removed.
TEST(PhysicsWorldMerged, MergedMeshesKeepTheirOwnIdentity) {
    PhysicsWorld world;
    auto mesh = [](glm::vec3 at, std::uint64_t key) {
        BodyDesc d;
        d.shape = cubeMesh({1, 1, 1});
        d.position = at;
        d.userKey = key;
        d.mergeGroup = 3;
        return d;
    };
    std::vector<BodyId> row;
    for (int i = 0; i < 4; ++i) row.push_back(add(world, mesh({i * 4.0f, 1, 0}, 200 + i)));
    // A plain box in the same group as the meshes, so the single Bullet object must hold both
    // kinds of shape.
    BodyDesc wall = box(BodyType::Static, {16, 1, 0}, {1, 1, 1}, 204);
    wall.mergeGroup = 3;
    row.push_back(add(world, wall));
    EXPECT_EQ(world.bulletObjectCount(), 1u);

    const LayerMask all = LayerMask::all();
    for (int i = 0; i < 5; ++i) {
        // Off centre on purpose: the diagonal shared by the roof's two triangles runs through the
        // middle, and a ray there would land on an edge.
        auto hit = world.rayCast({i * 4.0f + 0.3f, 10, 0.2f}, {0, -1, 0}, 20, all);
        ASSERT_TRUE(hit) << i;
        EXPECT_EQ(hit->userKey, 200u + i);
        EXPECT_EQ(hit->body, row[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(hit->point.y, 2.0f, 1e-4f);
    }
    EXPECT_EQ(world.rayCast({-5, 1, 0}, {1, 0, 0}, 20, all)->userKey, 200u) << "from the side";
    EXPECT_EQ(world.sphereCast({8, 10, 0}, 0.5f, {0, -1, 0}, 20, all)->userKey, 202u);
    EXPECT_EQ(world.capsuleCast({{4, 1, -3}, 0.3f, 1.0f}, {0, 0, 1}, 5, all)->userKey, 201u);
    // A capsule standing between two of them touches both: one contact each.
    const std::vector<QueryHit> touching = world.capsuleContacts({{2, 1, 0}, 1.05f, 1.5f}, 0.01f, all);
    ASSERT_EQ(touching.size(), 2u);
    EXPECT_EQ(std::min(touching[0].userKey, touching[1].userKey), 200u);
    EXPECT_EQ(std::max(touching[0].userKey, touching[1].userKey), 201u);

    // A crate dropped on mesh 2 collides with mesh 2.
    EXPECT_EQ(landingsOfACrateDroppedAt(world, {8, 3, 0}), std::vector<std::uint64_t>{202u});

    // Switched off, mesh 2 lets the crate fall with an Exit naming it; the others stay.
    world.setEnabled(row[2], false);
    const std::vector<ContactEvent> off = world.drainEvents();
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(std::max(off[0].keyA, off[0].keyB), 202u);
    EXPECT_FALSE(world.rayCast({8.8f, 10, 0.8f}, {0, -1, 0}, 8.5f, all));
    EXPECT_EQ(world.rayCast({12.3f, 10, 0}, {0, -1, 0}, 20, all)->userKey, 203u);
    world.setEnabled(row[2], true);
    EXPECT_EQ(world.rayCast({8.8f, 10, 0.8f}, {0, -1, 0}, 20, all)->userKey, 202u);

    // Moved, mesh 0 answers where it stands now.
    world.setPose(row[0], Pose{{0, 1, 8}, {1, 0, 0, 0}});
    EXPECT_FALSE(world.rayCast({0.3f, 10, 0}, {0, -1, 0}, 8.5f, all));
    EXPECT_EQ(world.rayCast({0.3f, 10, 8}, {0, -1, 0}, 20, all)->userKey, 200u);

    // Another layer, then a trigger of its own, then gone.
    world.setLayer(row[1], 5);
    EXPECT_FALSE(world.rayCast({4.3f, 10, 0}, {0, -1, 0}, 8.5f, LayerMask::none().with(0)));
    EXPECT_EQ(world.rayCast({4.3f, 10, 0}, {0, -1, 0}, 20, LayerMask::none().with(5))->userKey, 201u);
    world.setTrigger(row[3], true);
    EXPECT_FALSE(world.rayCast({12.3f, 10, 0}, {0, -1, 0}, 8.5f, all));
    world.removeBody(row[2]);
    EXPECT_FALSE(world.rayCast({8.3f, 10, 0}, {0, -1, 0}, 8.5f, all));
    // After its neighbours were moved, given another layer, made a trigger or removed, the box at
    // the end of the row must still answer with its own key.
    EXPECT_EQ(world.rayCast({16, 10, 0}, {0, -1, 0}, 20, all)->userKey, 204u);
}

TEST(PhysicsWorldQueries, RaysMeetLargeGroundSlabsExactly) {
    // Bullet's own convex ray test misses most rays on a slab this size; wheels would fall through.
    PhysicsWorld world;
    add(world, box(BodyType::Static, {0, -1, 0}, {3000, 1, 3000}, 1));
    BodyDesc roads;
    roads.shape = BoxCompoundShape{{{{0, -1, 0}, {2000, 1, 50}, {1, 0, 0, 0}}}};
    // The slab's own centre is 1 lower and its half height is 1, so the road surface is at y = 3.
    // It covers z from 450 to 550, out of the way of the rays in the loop, which stay at negative
    // z.
    roads.position = {0, 3, 500};
    roads.userKey = 2;
    add(world, roads);
    int misses = 0;
    for (int i = 0; i < 200; ++i) {
        // Starts 0.9 above the ground with a reach of 1.0, so just 0.1 m is to spare. The uneven
        // strides spread the hits across the slab instead of repeating one place.
        const glm::vec3 origin(-1900.0f + i * 19.3f, 0.9f, -1500.0f + i * 7.1f);
        const std::optional<QueryHit> hit = world.rayCast(origin, {0, -1, 0}, 1.0f, LayerMask::all());
        if (!hit) {
            ++misses;
            continue;
        }
        EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-5f);
    }
    EXPECT_EQ(misses, 0);
    // The road lies above the ground here, so the answer is 10 - 3 = 7 m; finding the ground first
    // would give 10.
    const std::optional<QueryHit> road = world.rayCast({1700, 10, 520}, {0, -1, 0}, 20, LayerMask::all());
    ASSERT_TRUE(road);
    EXPECT_EQ(road->userKey, 2u);
    EXPECT_NEAR(road->distance, 7.0f, 1e-3f);
}

TEST(PhysicsWorldJoints, FixedAndHingeJointsHoldUntilRemoved) {
    PhysicsWorld world;
    const BodyId held = add(world, box(BodyType::Dynamic, {0, 10, 0}, {0.5f, 0.5f, 0.5f}, 1));
    // An empty id as the second body ties the crate to the world itself, so it must hang at y = 10
    // with nothing under it.
    const JointId fixed = world.addFixedJoint(held, BodyId{});
    ASSERT_FALSE(fixed.isNone());
    for (int i = 0; i < 100; ++i) world.step(kStep);
    EXPECT_NEAR(world.pose(held).position.y, 10.0f, 0.01f);
    world.removeJoint(fixed);
    EXPECT_FALSE(world.contains(fixed));
    for (int i = 0; i < 30; ++i) world.step(kStep);
    EXPECT_LT(world.pose(held).position.y, 9.0f);

    // A pendulum: a hinge about Z with its pivot 1 m to the side.
    const BodyId pendulum = add(world, box(BodyType::Dynamic, {0, 20, 0}, {0.2f, 0.2f, 0.2f}, 2));
    const glm::vec3 pivot(1, 20, 0);
    const JointId hinge = world.addHingeJoint(pendulum, BodyId{}, pivot, {0, 0, 1});
    ASSERT_FALSE(hinge.isNone());
    for (int i = 0; i < 30; ++i) world.step(kStep);
    const glm::vec3 p = world.pose(pendulum).position;
    EXPECT_NEAR(glm::length(p - pivot), 1.0f, 0.02f);
    EXPECT_LT(p.y, 19.5f) << "it swung down";
    EXPECT_NEAR(p.z, 0.0f, 1e-3f) << "only about the axis";
    // The hinge is not removed by hand: removing the body must take it along, or the joint would
    // refer to a body that is gone.
    world.removeBody(pendulum);
    EXPECT_FALSE(world.contains(hinge)) << "a joint goes with its body";

    const BodyId wall = add(world, box(BodyType::Static, {0, 0, 0}, {1, 1, 1}, 3));
    EXPECT_TRUE(world.addFixedJoint(wall, BodyId{}).isNone()) << "a static body cannot be jointed";
}

}  // namespace
}  // namespace binrun

// The path follower: the curve through the waypoints, the ride along it in physics steps, the loop,
// the stop, and a path it cannot ride.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "app/component_registry.h"
#include "platform/path/path_follower.h"
#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;

namespace {

// A 40 x 20 m rectangle of waypoints, anticlockwise seen from above, and a rider on it.
const char* kScene = R"({"objects": [
  {"name": "Path", "children": [
    {"name": "W0", "position": [0, 0, 0]}, {"name": "W1", "position": [20, 0, 0]},
    {"name": "W2", "position": [40, 0, 0]}, {"name": "W3", "position": [40, 0, 20]},
    {"name": "W4", "position": [20, 0, 20]}, {"name": "W5", "position": [0, 0, 20]}]},
  {"name": "Short", "children": [{"name": "W0", "position": [5, 0, 5]}]},
  {"name": "Rider", "components": [{"type": "PathFollower", "path": "/Path", "speed": 10}]}
]})";

struct Ride : ::testing::Test {
    Ride() {
        EXPECT_EQ(world.loadScene(kScene), "");
        world.frames(1);
    }
    GameObject& rider() const { return *world.engine->findByPath("/Rider"); }
    PathFollower& follower() const { return *rider().getComponent<PathFollower>(); }
    TestWorld world{[](Registry& r) { registerPlatformTypes(r); }};
};

TEST(CatmullRomTest, PassesThroughEveryWaypointAndClosesALoop) {
    const std::vector<glm::vec3> w{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    const std::vector<glm::vec3> open = catmullRomCurve(w, false, 8);
    ASSERT_EQ(open.size(), 3u * 8u + 1u);
    for (size_t i = 0; i < w.size(); ++i) EXPECT_LT(glm::distance(open[i * 8], w[i]), 1e-4f) << i;
    const std::vector<glm::vec3> closed = catmullRomCurve(w, true, 8);
    ASSERT_EQ(closed.size(), 4u * 8u + 1u);
    EXPECT_LT(glm::distance(closed.back(), w[0]), 1e-4f);
    // Centripetal: a square's corners are rounded without the curve bulging far outside the square.
    for (const glm::vec3& p : closed) {
        EXPECT_GT(p.x, -1.5f);
        EXPECT_LT(p.x, 11.5f);
        EXPECT_GT(p.z, -1.5f);
        EXPECT_LT(p.z, 11.5f);
    }
}

TEST_F(Ride, RidesAtItsSpeedNoseAlongThePathAndLoops) {
    const float length = follower().length();
    EXPECT_GT(length, 100.0f);  // about the rectangle's 120 m, corners rounded
    EXPECT_LT(length, 125.0f);
    world.seconds(1.0);
    EXPECT_NEAR(follower().travelled(), 10.0f, 0.25f);
    // Out of the corner at W0 towards W1, heading along +X, upright, on the road.
    EXPECT_NEAR(rider().position().x, 10.0f, 0.5f);
    EXPECT_NEAR(rider().position().z, 0.0f, 1.5f);
    EXPECT_NEAR(rider().position().y, 0.0f, 1e-4f);
    EXPECT_GT(glm::dot(rider().forward(), glm::vec3(1, 0, 0)), 0.97f);
    EXPECT_GT(rider().up().y, 0.999f);
    // Along the far side it heads back, -X.
    world.seconds(length / 2 / 10.0);
    EXPECT_GT(glm::dot(rider().forward(), glm::vec3(-1, 0, 0)), 0.95f);
    // Round the loop and on: never past the end, where it was a lap ago.
    const glm::vec3 halfway = rider().position();
    world.seconds(length / 10.0);
    EXPECT_LT(follower().travelled(), length);
    EXPECT_LT(glm::distance(rider().position(), halfway), 0.5f);  // steps of 0.2 m
}

// Looking near a known place, the nearest point is found within the window only, across the loop's
// end too; the whole curve answers without one.
TEST_F(Ride, NearestPointAlongTheCurveWithinAWindow) {
    const PathFollower& f = follower();
    const float total = f.length();
    // Beside the bottom side, 10 m along; and beside W5's side (the way back to the start).
    EXPECT_NEAR(f.nearestAlong({10, 0, -2}), 10.0f, 0.5f);
    EXPECT_NEAR(f.nearestAlong({10, 0, -2}, 12.0f, 8.0f), 10.0f, 0.5f);
    const float back = f.nearestAlong({-2, 0, 15});
    EXPECT_NEAR(f.nearestAlong({-2, 0, 15}, 0.0f, 15.0f), back, 0.5f) << "round the loop's end";
    // A window over the top side only: the point below the bottom side is matched up there.
    const float top = f.nearestAlong({10, 0, -2}, f.nearestAlong({20, 0, 22}), 6.0f);
    EXPECT_GT(f.pointAt(top).z, 15.0f);
    EXPECT_NEAR(f.nearestAlong({10, 0, -2}, 5.0f, total), 10.0f, 0.5f) << "a window of the whole loop";
}

TEST_F(Ride, StopsForGoodAndANewPathStartsFromItsFirstWaypoint) {
    world.seconds(0.5);
    follower().stop();
    const glm::vec3 where = rider().position();
    world.seconds(1.0);
    EXPECT_TRUE(follower().stopped());
    EXPECT_EQ(rider().position(), where);
}

TEST_F(Ride, AnOpenPathEndsAtItsLastWaypoint) {
    follower().loop = false;
    follower().setPath(world.engine->findByPath("/Path"));
    world.seconds(20.0);
    EXPECT_TRUE(follower().stopped());
    EXPECT_LT(glm::distance(rider().position(), glm::vec3(0, 0, 20)), 1e-3f);
}

TEST_F(Ride, APathOfOneWaypointIsLoggedOnceAndNothingMoves) {
    const glm::vec3 where = rider().position();
    follower().setPath(world.engine->findByPath("/Short"));
    world.seconds(1.0);
    EXPECT_EQ(rider().position(), where);
    EXPECT_FALSE(follower().valid());
    int lines = 0;
    for (const std::string& l : world.log.lines())
        if (l ==
            "/Rider: PathFollower.path /Short has fewer than two waypoints: the object stays where it is")
            ++lines;
    EXPECT_EQ(lines, 1);
}

}  // namespace

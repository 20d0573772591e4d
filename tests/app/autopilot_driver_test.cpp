#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <memory>

#include "app/autopilot_driver.h"
#include "platform/vehicle/raycast_vehicle.h"

using namespace binrun;

namespace {

constexpr float kStep = 0.02f;

// A 4 x 4 grid of streets 72 m apart (one 60 m block and a 12 m street) on flat ground, and the
// garbage truck standing on the right lane of the first street, heading along it (+Z).
struct GridTown {
    PhysicsWorld world;
    BodyId body;
    std::unique_ptr<RaycastVehicle> truck;
    RoadGraph graph;

    GridTown() {
        BodyDesc floor;
        floor.shape = BoxShape{{600, 1, 600}};
        floor.position = {100, -1, 100};
        world.addBody(floor);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) graph.nodes.push_back({c * 72.0f, 0, r * 72.0f});
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                if (c < 3) graph.edges.push_back({r * 4 + c, r * 4 + c + 1});
                if (r < 3) graph.edges.push_back({r * 4 + c, (r + 1) * 4 + c});
            }
        BodyDesc chassis;
        chassis.type = BodyType::Dynamic;
        chassis.mass = 8000.0f;
        chassis.shape = BoxShape{{1.25f, 1.6f, 4.0f}};
        chassis.center = {0, 1.0f, 0};
        chassis.position = {3.0f, 1.25f, 10.0f};
        body = world.addBody(chassis).id;
        world.setAlwaysAwake(body, true);
        truck = std::make_unique<RaycastVehicle>(world, body, truckSettings());
        for (int i = 0; i < 50; ++i) world.step(kStep);
    }

    // The truck's farthest distance from the line it was told to follow (turning round aside), and
    // from the nearest street's centre line.
    float worstOffLine = 0;
    float worstOffStreet = 0;
    static float distanceToLine(const std::vector<glm::vec3>& line, glm::vec3 p) {
        p.y = 0;
        float best = 1e30f;
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const glm::vec3 a = line[i], ab = line[i + 1] - line[i];
            const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
            best = std::min(best, glm::distance(p, a + ab * t));
        }
        return best;
    }

    TruckState state() const {
        const Pose p = world.pose(body);
        return {p.position, p.rotation * glm::vec3(0, 0, 1), truck->speedKmh()};
    }

    // Drives to `target` until the truck stands within 2 m of it; the seconds it took, or -1.
    float driveTo(AutopilotDriver& d, glm::vec3 target, float limit = 200.0f) {
        d.setTarget(target);
        for (int i = 0; i * kStep < limit; ++i) {
            const DriveControls c = d.step(state(), kStep);
            truck->controls.throttle = c.throttle;
            truck->controls.steer = c.steer;
            truck->controls.brake = c.brake;
            world.step(kStep);
            const TruckState s = state();
            if (!d.turningRound())
                worstOffLine = std::max(worstOffLine, distanceToLine(d.line(), s.position));
            worstOffStreet = std::max(worstOffStreet, graph.nearestEdge(s.position).distance);
            if (glm::distance(glm::vec2(s.position.x, s.position.z), glm::vec2(target.x, target.z)) < 2.0f &&
                std::abs(s.speedKmh) < 1.0f)
                return i * kStep;
        }
        return -1;
    }
};

TEST(AutopilotDriverTest, ReachesLaneTargetsAcrossTheGridThroughRealPhysics) {
    GridTown town;
    AutopilotDriver driver;
    driver.setGraph(&town.graph);
    // Points on the right-hand lane of streets: ahead, round a right turn, round a left turn,
    // behind the truck (it turns round in the street), and far across the town; then two in the
    // oncoming lane, which it crosses over to.
    const glm::vec3 targets[] = {{3, 0, 50},   {36, 0, 69}, {69, 0, 108}, {69, 0, 30},  {180, 0, 213},
                                 {141, 0, 36}, {3, 0, 100}, {-3, 0, 160}, {110, 0, 147}};
    for (const glm::vec3& t : targets) {
        const float s = town.driveTo(driver, t);
        EXPECT_GE(s, 0.0f) << "target " << t.x << "," << t.z << " at " << town.state().position.x << ","
                           << town.state().position.z;
        // Within the 12 m street: never more than 3 m off its lane's centre line (corners included).
        EXPECT_LT(town.worstOffLine, 3.0f) << "target " << t.x << "," << t.z;
        // Turning round too, it never leaves the street: its centre stays between the kerbs.
        EXPECT_LT(town.worstOffStreet, 6.0f) << "target " << t.x << "," << t.z;
        town.worstOffLine = town.worstOffStreet = 0;
        const glm::vec3 up = town.world.pose(town.body).rotation * glm::vec3(0, 1, 0);
        EXPECT_GT(up.y, 0.9f) << "still on its wheels";
    }
    EXPECT_EQ(driver.stuckCount(), 0);
    EXPECT_EQ(driver.blockedCount(), 0);
    EXPECT_GE(driver.turnRounds(), 1);
}

}  // namespace

namespace {

TEST(AutopilotDriverTest, BacksOffAtOnceFromAWallItPushesAgainst) {
    GridTown town;
    BodyDesc wall;  // across the truck's lane, 20 m ahead
    wall.shape = BoxShape{{6, 2, 0.5f}};
    wall.position = {3, 2, 32};
    town.world.addBody(wall);
    AutopilotDriver driver;
    driver.setGraph(&town.graph);
    std::vector<std::string> lines;
    driver.log = [&](const std::string& line) { lines.push_back(line); };
    driver.setTarget({3, 0, 60});
    float slowest = 0;
    for (int i = 0; i * kStep < 10.0f && driver.blockedCount() == 0; ++i) {
        const DriveControls c = driver.step(town.state(), kStep);
        town.truck->controls = {c.throttle, c.steer, c.brake, false};
        town.world.step(kStep);
    }
    ASSERT_EQ(driver.blockedCount(), 1) << "pushed against the wall for 10 s";
    EXPECT_EQ(lines, std::vector<std::string>{"autopilot: blocked: backing off and planning again"});
    for (int i = 0; i * kStep < 1.0f; ++i) {
        const DriveControls c = driver.step(town.state(), kStep);
        town.truck->controls = {c.throttle, c.steer, c.brake, false};
        town.world.step(kStep);
        slowest = std::min(slowest, town.state().speedKmh);
    }
    EXPECT_LT(slowest, -2.0f) << "it backs away from the wall";
    EXPECT_EQ(driver.stuckCount(), 0) << "long before the 20 s of no progress";
}

}  // namespace

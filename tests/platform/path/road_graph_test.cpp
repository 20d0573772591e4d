#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/path/road_graph.h"
#include "support/test_world.h"

using namespace binrun;

namespace {

// A 3 x 3 grid of nodes 60 m apart, numbered row by row (x across, z down the rows):
//   0 - 1 - 2
//   |   |   |
//   3 - 4 - 5
//   |   |   |
//   6 - 7 - 8
RoadGraph grid() {
    RoadGraph g;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g.nodes.push_back({c * 60.0f, 0, r * 60.0f});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            if (c < 2) g.edges.push_back({r * 3 + c, r * 3 + c + 1});
            if (r < 2) g.edges.push_back({r * 3 + c, (r + 1) * 3 + c});
        }
    return g;
}

float pathLength(const RoadGraph& g, const std::vector<int>& p) {
    float len = 0;
    for (size_t i = 1; i < p.size(); ++i) len += glm::distance(g.nodes[p[i - 1]], g.nodes[p[i]]);
    return len;
}

TEST(RoadGraphTest, ShortestPathsOnAGrid) {
    RoadGraph g = grid();
    EXPECT_EQ(g.findPath(4, 4), std::vector<int>{4});
    EXPECT_EQ(g.findPath(0, 2), (std::vector<int>{0, 1, 2}));
    EXPECT_FLOAT_EQ(pathLength(g, g.findPath(0, 8)), 240.0f);
    g.edges.erase(g.edges.begin() + 1);  // cut 0-3: from 0 down to 6 goes round through 1
    EXPECT_FLOAT_EQ(pathLength(g, g.findPath(0, 6)), 240.0f);
    EXPECT_EQ(g.findPath(0, 6)[1], 1);
    g.nodes.push_back({500, 0, 500});  // an island
    EXPECT_TRUE(g.findPath(0, 9).empty());
    EXPECT_TRUE(g.findPath(0, 42).empty());
}

TEST(RoadGraphTest, RoutesNeverTurnBackInTheMiddleOfTheCity) {
    RoadGraph g = grid();
    // On 3 -> 4 heading east, to drive 4 -> 3 (back west) the truck must go round a block.
    auto route = g.findRoute({3, 4}, {4, 3});
    ASSERT_FALSE(route.empty());
    EXPECT_EQ(route.front(), (RoadLeg{3, 4}));
    EXPECT_EQ(route.back(), (RoadLeg{4, 3}));
    for (size_t i = 1; i < route.size(); ++i) {
        EXPECT_EQ(route[i].from, route[i - 1].to) << "legs join up";
        EXPECT_NE(route[i].to, route[i - 1].from) << "no turning back at node " << route[i].from;
    }
    EXPECT_GE(route.size(), 5u);  // 3-4, 4-x, round the block, x-4, 4-3 at the least
    // At a dead end turning back is the only way on.
    RoadGraph line;
    line.nodes = {{0, 0, 0}, {60, 0, 0}, {120, 0, 0}};
    line.edges = {{0, 1}, {1, 2}};
    EXPECT_EQ(line.findRoute({0, 1}, {1, 0}), (std::vector<RoadLeg>{{0, 1}, {1, 2}, {2, 1}, {1, 0}}));
    EXPECT_EQ(line.findRoute({0, 1}, {0, 1}), (std::vector<RoadLeg>{{0, 1}}));
    EXPECT_TRUE(line.findRoute({0, 2}, {0, 1}).empty()) << "not a leg of the graph";
}

TEST(RoadGraphTest, LegCostsPriceEveryGoalAsFindRouteWould) {
    RoadGraph g = grid();
    const RoadLeg start{3, 4};
    const std::vector<float> costs = g.legCosts(start, 10.0f);
    ASSERT_EQ(costs.size(), 2 * g.edges.size());
    // Straight on costs nothing to reach 4 -> 5; a right angle to 4 -> 1 costs its turn; back to
    // 4 -> 3 means round a block: four more legs and four turns.
    EXPECT_FLOAT_EQ(costs[g.legIndex({4, 5})], 0.0f);
    EXPECT_NEAR(costs[g.legIndex({4, 1})], 10.0f * 1.5707964f, 1e-3f);
    EXPECT_NEAR(costs[g.legIndex({4, 3})], 240.0f + 4 * 10.0f * 1.5707964f, 1e-2f);
    // Each agrees with the route findRoute plans to it (its legs but the goal's, with their turns).
    for (const RoadEdge& e : g.edges)
        for (const RoadLeg goal : {RoadLeg{e.a, e.b}, RoadLeg{e.b, e.a}}) {
            const std::vector<RoadLeg> route = g.findRoute(start, goal, 10.0f);
            if (goal == start) continue;
            ASSERT_FALSE(route.empty());
            float cost = 0;
            for (size_t i = 1; i < route.size(); ++i) {
                const glm::vec3 in = glm::normalize(g.nodes[route[i - 1].to] - g.nodes[route[i - 1].from]);
                const glm::vec3 out = glm::normalize(g.nodes[route[i].to] - g.nodes[route[i].from]);
                cost += 10.0f * std::acos(std::clamp(glm::dot(in, out), -1.0f, 1.0f));
                if (i + 1 < route.size()) cost += glm::distance(g.nodes[route[i].from], g.nodes[route[i].to]);
            }
            EXPECT_NEAR(costs[g.legIndex(goal)], cost, 1e-2f) << goal.from << " -> " << goal.to;
        }
    EXPECT_EQ(g.legIndex({0, 4}), -1) << "no edge joins them";
    EXPECT_TRUE(RoadGraph{}.legCosts(start).empty()) << "no graph, no legs";
}

TEST(RoadGraphTest, NearestEdgeAndNode) {
    RoadGraph g = grid();
    RoadSpot s = g.nearestEdge({30, 5, 3});
    EXPECT_EQ(g.edges[s.edge].a, 0);
    EXPECT_EQ(g.edges[s.edge].b, 1);
    EXPECT_NEAR(s.along, 0.5f, 1e-5f);
    EXPECT_NEAR(s.distance, 3.0f, 1e-5f) << "height is ignored";
    EXPECT_EQ(g.nearestNode({110, 0, 70}), 5);
}

// Every edge looked at in turn, the first of the nearest kept: what nearestEdge answered before it
// kept its edges in a grid, and must still answer to the bit (the autopilot's runs are pinned to it).
RoadSpot nearestByEveryEdge(const RoadGraph& g, const glm::vec3& p) {
    RoadSpot best;
    const glm::vec3 q(p.x, 0, p.z);
    for (size_t i = 0; i < g.edges.size(); ++i) {
        const glm::vec3 a = g.nodes[g.edges[i].a], b = g.nodes[g.edges[i].b];
        const glm::vec3 a0(a.x, 0, a.z), ab(b.x - a.x, 0, b.z - a.z);
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0 ? std::clamp(glm::dot(q - a0, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::distance(q, a0 + ab * t);
        if (d < best.distance) best = {static_cast<int>(i), a + (b - a) * t, t, d};
    }
    return best;
}

TEST(RoadGraphTest, NearestEdgeIsTheSameAsLookingAtEveryEdge) {
    // The grid (ties at the nodes and between parallel streets) and a tangle of long and short edges.
    RoadGraph tangle;
    std::uint32_t seed = 12345;
    auto random = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 120; ++i)
        tangle.nodes.push_back({random(-300, 300), random(0, 5), random(-200, 250)});
    for (int i = 0; i < 200; ++i) {
        const int a = static_cast<int>(random(0, 119.99f)),
                  b = (a + 1 + static_cast<int>(random(0, 118.99f))) % 120;
        tangle.edges.push_back({a, b});
    }
    tangle.nodes.push_back(tangle.nodes[0]);  // an edge of no length
    tangle.edges.push_back({0, 120});
    RoadGraph square = grid();
    for (RoadGraph* g : {&square, &tangle}) {
        int looked = 0;
        for (float x = -420; x <= 420; x += 7.5f)
            for (float z = -330; z <= 380; z += 7.5f) {
                for (const glm::vec3 p :
                     {glm::vec3(x, 1, z), glm::vec3(x + random(0, 7.5f), 0, z + random(0, 7.5f))}) {
                    const RoadSpot want = nearestByEveryEdge(*g, p), got = g->nearestEdge(p);
                    ASSERT_EQ(got.edge, want.edge) << p.x << ", " << p.z;
                    ASSERT_EQ(got.distance, want.distance) << p.x << ", " << p.z;
                    ASSERT_EQ(got.along, want.along);
                    ASSERT_EQ(got.point, want.point);
                    ++looked;
                }
            }
        EXPECT_GT(looked, 20000);
    }
    // Nodes moved from the console are seen by the next query.
    tangle.nodes[5] += glm::vec3(40, 0, 0);
    tangle.onFieldWritten();
    EXPECT_EQ(tangle.nearestEdge(tangle.nodes[5]).distance, 0.0f);
}

TEST(RoadGraphTest, BadEdgesAreNamedAndTheGraphFindsNothing) {
    RoadGraph g = grid();
    g.edges.push_back({2, 9});
    EXPECT_EQ(g.check(), "edge 12 [2, 9] names a node that does not exist (9 nodes)");
    EXPECT_TRUE(g.findPath(0, 2).empty());
    EXPECT_EQ(g.nearestNode({0, 0, 0}), -1);
    g.edges.back() = {3, 3};
    EXPECT_EQ(g.check(), "edge 12 joins node 3 with itself");

    test::TestWorld w([](Registry& r) { registerPathTypes(r); });
    const std::string err = w.loadScene(
        R"({"objects": [{"name": "RoadGraph", "components": [{"type": "RoadGraph", "nodes": [[0,0,0]],
            "edges": [[0, 1, 2]]}]}]})");
    EXPECT_NE(err.find("expected an edge [a, b] of two node numbers"), std::string::npos) << err;
    EXPECT_NE(err.find("edges"), std::string::npos) << err;
}

}  // namespace

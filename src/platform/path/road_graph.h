#pragma once
// RoadGraph: the city's streets as a graph the autopilot plans on. Nodes are points on the road
// centre lines (intersections, bends, dead ends); edges join two nodes and are driven both ways.
//
// Scene form: {"nodes": [[x, y, z], ...], "edges": [[a, b], ...]}. An edge naming a node that does
// not exist, or a node with itself, makes the graph invalid: `check()` says which, and every query
// of an invalid graph finds nothing.
//
// Routes are planned over directed edges (a car on edge a->b heading for b) so that a route never
// turns back on itself at a node, unless that node is a dead end: a truck cannot turn round in the
// middle of a street.

#include <array>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

struct RoadEdge {
    int a = 0;
    int b = 0;
};

template <>
struct Codec<RoadEdge> {
    static json save(const RoadEdge& e) { return json::array({e.a, e.b}); }
    static std::string load(const json& v, RoadEdge& out, LoadContext&) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
            return "expected an edge [a, b] of two node numbers, got " + v.dump();
        LoadContext scratch;
        if (Codec<int>::load(v[0], out.a, scratch) != "" || Codec<int>::load(v[1], out.b, scratch) != "")
            return "expected an edge [a, b] of two node numbers, got " + v.dump();
        return "";
    }
};

// A directed edge: travelling from node `from` to node `to`.
struct RoadLeg {
    int from = -1;
    int to = -1;
    bool operator==(const RoadLeg& o) const { return from == o.from && to == o.to; }
};

// Where a point projects onto the graph.
struct RoadSpot {
    int edge = -1;           // index into edges
    glm::vec3 point{0};      // the nearest point on the edge's centre line
    float along = 0;         // 0 at edge.a, 1 at edge.b
    float distance = 1e30f;  // from the queried point to `point`
};

class RoadGraph : public Component {
  public:
    std::vector<glm::vec3> nodes;
    std::vector<RoadEdge> edges;

    // "" when every edge joins two different existing nodes, else what is wrong.
    std::string check() const;

    // The node nearest to `p`, or -1 for an empty or invalid graph.
    int nearestNode(const glm::vec3& p) const;
    // The edge nearest to `p` (distance measured on the ground plane, y ignored); of edges as near,
    // the first. Edges are kept in a grid of the ground, so a query looks at the few edges around p.
    RoadSpot nearestEdge(const glm::vec3& p) const;

    // Shortest path between two nodes (A* on straight-line distance): the nodes in order, both ends
    // included; empty when there is none.
    std::vector<int> findPath(int from, int to) const;

    // Shortest route from leg `start` to leg `goal`, never turning back at a node with other ways
    // out. Each step costs its length plus `turnPenalty` metres per radian of turn. The legs in
    // order, `start` and `goal` included; empty when the goal cannot be reached.
    std::vector<RoadLeg> findRoute(RoadLeg start, RoadLeg goal, float turnPenalty = 10.0f) const;

    // A leg's index into legCosts(): 2 x its edge's, + 1 when driven from the edge's b to its a; -1 when
    // no edge joins the two nodes.
    int legIndex(RoadLeg leg) const;
    // What findRoute would pay from the end of leg `start` to the start of every leg, facing along it
    // (its turn into it paid), by the same rules; INFINITY where no route leads. One search answers
    // for every goal at once.
    std::vector<float> legCosts(RoadLeg start, float turnPenalty = 10.0f) const;

    // Neighbours of a node (rebuilt when the graph changes).
    const std::vector<int>& neighbours(int node) const;

    void onFieldWritten() override { built_ = false; }

    static void reflect(Reflect<RoadGraph>& r) {
        r.field("nodes", &RoadGraph::nodes);
        r.field("edges", &RoadGraph::edges);
    }

  private:
    void buildAdjacency() const;
    void buildEdgeGrid() const;
    // How far p is from edge i on the ground, and where it projects: the one measure every query uses.
    RoadSpot spotOn(int edge, const glm::vec3& p) const;
    static constexpr float kGridCell = 32.0f;  // metres
    mutable glm::vec2 gridOrigin_{0.0f};
    mutable int gridColumns_ = 0, gridRows_ = 0;
    mutable std::vector<std::vector<int>> gridEdges_;  // the edges crossing each cell's square
    mutable std::vector<std::vector<int>> adjacency_;
    mutable std::vector<std::vector<int>> adjacentEdges_;  // the edge to each neighbour, in step
    mutable size_t builtNodes_ = 0, builtEdges_ = 0;
    mutable bool built_ = false, valid_ = false;
};

void registerPathTypes(Registry& r);

}  // namespace binrun

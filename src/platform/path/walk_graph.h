#pragma once
// WalkGraph: where a walking character can go, as the autopilot plans it. Nodes stand on the floor,
// in the graph object's own space (so a graph moves with the house it belongs to);
// edges join two nodes and are walked both ways in a straight line (authored clear of walls and water,
// crossing doorways square); jumps lead one way from a node to another at no cost (a portal's pad to
// the spot one arrives at). `names` name the nodes for people reading the scene.
//
// Scene form: {"nodes": [[x, y, z], ...], "names": [...], "edges": [[a, b], ...], "jumps": [[a, b], ...]}.
// An edge or jump naming a node that does not exist makes the graph invalid: sceneProblem() says
// which, and no path is found.

#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/path/road_graph.h"

namespace binrun {

class WalkGraph : public Component {
  public:
    std::vector<glm::vec3> nodes;
    std::vector<std::string> names;
    std::vector<RoadEdge> edges;
    std::vector<RoadEdge> jumps;

    std::string sceneProblem() const override;
    // Node `i` in world space.
    glm::vec3 worldNode(int i) const;
    // The node nearest to the world point `p`, or -1 for an empty graph.
    int nearestNode(const glm::vec3& p) const;
    // The shortest way from `from` to `to` (Dijkstra: edges cost their length, jumps nothing): the
    // nodes in order, both ends included; empty when there is none or the graph is invalid.
    std::vector<int> findPath(int from, int to) const;
    // Whether `a` to `b` is a jump.
    bool isJump(int a, int b) const;

    static void reflect(Reflect<WalkGraph>& r);
};

}  // namespace binrun

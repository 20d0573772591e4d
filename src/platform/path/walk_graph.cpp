/*
 * Plans walks over a small graph held in its object's own space. Nothing is cached: findPath()
 * checks the graph and builds its links afresh on every call, so edits to the lists count at once.
 * nearestNode() turns world positions into the node numbers findPath() takes, and worldNode()
 * turns the resulting nodes back into positions, while isJump() tells which steps of a path are
 * jumps.
 */
#include "platform/path/walk_graph.h"

#include <functional>
#include <limits>
#include <queue>

#include <glm/geometric.hpp>

#include "platform/core/game_object.h"

namespace binrun {

// Edges are checked before jumps and the first fault found is reported. A link from a node to
// itself counts as a fault too.
std::string WalkGraph::sceneProblem() const {
    const auto bad = [&](const std::vector<RoadEdge>& list, const char* what) -> std::string {
        const int n = static_cast<int>(nodes.size());
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].a < 0 || list[i].a >= n || list[i].b < 0 || list[i].b >= n || list[i].a == list[i].b)
                return std::string("WalkGraph.") + what + "[" + std::to_string(i) + "] joins " +
                       std::to_string(list[i].a) + " and " + std::to_string(list[i].b) + ", but the " +
                       std::to_string(n) + " nodes are 0 to " + std::to_string(n - 1);
        return "";
    };
    if (std::string e = bad(edges, "edges"); !e.empty()) return e;
    return bad(jumps, "jumps");
}

// `i` is not checked: it must be a valid index.
glm::vec3 WalkGraph::worldNode(int i) const {
    return gameObject().transformPoint(nodes[static_cast<size_t>(i)]);
}

int WalkGraph::nearestNode(const glm::vec3& p) const {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const float d = glm::distance(worldNode(static_cast<int>(i)), p);
        if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return best;
}

// Direction matters: a jump 2 to 5 does not make 5 to 2 one.
bool WalkGraph::isJump(int a, int b) const {
    for (const RoadEdge& j : jumps)
        if (j.a == a && j.b == b) return true;
    return false;
}

std::vector<int> WalkGraph::findPath(int from, int to) const {
    const int n = static_cast<int>(nodes.size());
    if (!sceneProblem().empty() || from < 0 || to < 0 || from >= n || to >= n) return {};
    std::vector<std::vector<std::pair<int, float>>> next(static_cast<size_t>(n));
    for (const RoadEdge& e : edges) {
        // Lengths are taken in the graph's own space, so the object's scale does not enter into
        // them.
        const float d = glm::distance(nodes[e.a], nodes[e.b]);
        next[e.a].push_back({e.b, d});
        next[e.b].push_back({e.a, d});
    }
    // Free jumps rule out a straight-line estimate as in RoadGraph: two nodes 50 m apart may cost
    // 0.
    for (const RoadEdge& j : jumps) next[j.a].push_back({j.b, 0.0f});
    std::vector<float> best(static_cast<size_t>(n), std::numeric_limits<float>::infinity());
    std::vector<int> previous(static_cast<size_t>(n), -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    best[from] = 0.0f;
    open.push({0.0f, from});
    while (!open.empty()) {
        const auto [cost, at] = open.top();
        open.pop();
        if (cost > best[at]) continue;
        if (at == to) break;
        // The strict comparison also ends loops of free jumps, since going round one again gains
        // nothing.
        for (const auto& [other, d] : next[at])
            if (cost + d < best[other]) {
                best[other] = cost + d;
                previous[other] = at;
                open.push({best[other], other});
            }
    }
    // With `from` equal to `to` there is no previous node, yet the one-node path is valid.
    if (from != to && previous[to] < 0) return {};
    std::vector<int> path{to};
    while (path.back() != from) path.push_back(previous[path.back()]);
    return {path.rbegin(), path.rend()};
}

void WalkGraph::reflect(Reflect<WalkGraph>& r) {
    r.field("nodes", &WalkGraph::nodes);
    r.field("names", &WalkGraph::names);
    r.field("edges", &WalkGraph::edges);
    r.field("jumps", &WalkGraph::jumps);
}

}  // namespace binrun

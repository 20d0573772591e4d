/*
 * Answers nearest-point and route queries on the street graph from tables derived from `nodes` and
 * `edges`. The queries first go through buildAdjacency(), which refills the tables after a change
 * and otherwise returns at once; an invalid graph gets no links, and queries then give their empty
 * result. Nearest-edge lookups walk a ground grid outwards from the point. findPath() searches
 * over nodes, while findRoute() and legCosts() search over directed legs, because the price of a
 * turn depends on the leg before it; legIndex() gives a leg its slot in their arrays.
 */
#include "platform/path/road_graph.h"

#include "platform/path/path_follower.h"
#include "platform/path/walk_graph.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <queue>

namespace binrun {

std::string RoadGraph::check() const {
    const int n = static_cast<int>(nodes.size());
    for (size_t i = 0; i < edges.size(); ++i) {
        const RoadEdge& e = edges[i];
        if (e.a < 0 || e.a >= n || e.b < 0 || e.b >= n)
            return "edge " + std::to_string(i) + " [" + std::to_string(e.a) + ", " + std::to_string(e.b) +
                   "] names a node that does not exist (" + std::to_string(n) + " nodes)";
        if (e.a == e.b)
            return "edge " + std::to_string(i) + " joins node " + std::to_string(e.a) + " with itself";
    }
    return "";
}

// The tables count as fresh while the flag is set and both list sizes are unchanged. Moving a node
// or re-pointing an edge in place changes neither size, so such an edit is picked up only after
// onFieldWritten() clears the flag.
void RoadGraph::buildAdjacency() const {
    if (built_ && builtNodes_ == nodes.size() && builtEdges_ == edges.size()) return;
    built_ = true;
    builtNodes_ = nodes.size();
    builtEdges_ = edges.size();
    valid_ = check().empty();
    adjacency_.assign(nodes.size(), {});
    adjacentEdges_.assign(nodes.size(), {});
    // Must come before the loop below: a bad edge's node numbers would index outside the tables.
    if (!valid_) return;
    for (size_t i = 0; i < edges.size(); ++i) {
        const RoadEdge& e = edges[i];
        // The two tables are filled in step, so entry i of a node's neighbours is reached by entry
        // i of its edges. legIndex() and legCosts() rely on this pairing.
        adjacency_[e.a].push_back(e.b);
        adjacency_[e.b].push_back(e.a);
        adjacentEdges_[e.a].push_back(static_cast<int>(i));
        adjacentEdges_[e.b].push_back(static_cast<int>(i));
    }
    buildEdgeGrid();
}

void RoadGraph::buildEdgeGrid() const {
    gridEdges_.clear();
    gridColumns_ = gridRows_ = 0;
    if (edges.empty()) return;
    glm::vec2 lo(INFINITY), hi(-INFINITY);
    for (const glm::vec3& n : nodes) {
        lo = glm::min(lo, glm::vec2(n.x, n.z));
        hi = glm::max(hi, glm::vec2(n.x, n.z));
    }
    gridOrigin_ = lo;
    // The extra cell holds what lies on or past the last whole boundary: a span of 100 m gives 3 +
    // 1 = 4 columns, one of exactly 64 m gives 3.
    gridColumns_ = static_cast<int>((hi.x - lo.x) / kGridCell) + 1;
    gridRows_ = static_cast<int>((hi.y - lo.y) / kGridCell) + 1;
    // The product is taken in double so that it cannot overflow int before it is compared; past
    // this test the int product used for the allocation is at most a million.
    if (!std::isfinite(hi.x - lo.x) || !std::isfinite(hi.y - lo.y) ||
        static_cast<double>(gridColumns_) * gridRows_ > 1e6) {
        gridColumns_ = gridRows_ = 0;  // no grid: every query looks at every edge
        return;
    }
    gridEdges_.assign(static_cast<std::size_t>(gridColumns_ * gridRows_), {});
    auto cellOf = [&](float v, float origin, int count) {
        return std::clamp(static_cast<int>((v - origin) / kGridCell), 0, count - 1);
    };
    // Each edge goes in every cell its box on the ground touches: every point of it lies in one of them.
    for (std::size_t i = 0; i < edges.size(); ++i) {
        // For example, an edge from (10, 10) to (70, 40) measured from the grid's origin covers
        // columns 0 to 2 and rows 0 to 1, so it is listed in six cells, even those its line
        // misses. A query may therefore meet it more than once.
        const glm::vec3 a = nodes[edges[i].a], b = nodes[edges[i].b];
        const int x0 = cellOf(std::min(a.x, b.x), lo.x, gridColumns_),
                  x1 = cellOf(std::max(a.x, b.x), lo.x, gridColumns_);
        const int z0 = cellOf(std::min(a.z, b.z), lo.y, gridRows_),
                  z1 = cellOf(std::max(a.z, b.z), lo.y, gridRows_);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                gridEdges_[static_cast<std::size_t>(z * gridColumns_ + x)].push_back(static_cast<int>(i));
    }
}

// Bad node numbers get a shared empty list, so a reference can be returned in every case. The
// reference points into a table that the next rebuild refills: do not hold it across a change to
// the graph.
const std::vector<int>& RoadGraph::neighbours(int node) const {
    static const std::vector<int> none;
    buildAdjacency();
    if (!valid_ || node < 0 || node >= static_cast<int>(adjacency_.size())) return none;
    return adjacency_[node];
}

// Measures in full 3D, height included, unlike nearestEdge(). Of nodes equally near, the lowest
// index wins.
int RoadGraph::nearestNode(const glm::vec3& p) const {
    buildAdjacency();
    if (!valid_) return -1;
    int best = -1;
    float bestD = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const float d = glm::distance(nodes[i], p);
        if (best < 0 || d < bestD) best = static_cast<int>(i), bestD = d;
    }
    return best;
}

// The projection is done on the ground, then the same fraction is applied to the real edge, so
// `point` keeps the road's height. For an edge from (0, 0, 0) to (10, 2, 0) and p = (5, 9, 3), t
// is 0.5, the point is (5, 1, 0) and the distance 3. An edge with no ground length projects to its
// node a. The caller must pass an existing edge of a valid graph.
RoadSpot RoadGraph::spotOn(int edge, const glm::vec3& p) const {
    const glm::vec3 q(p.x, 0, p.z);
    const glm::vec3 a = nodes[edges[edge].a], b = nodes[edges[edge].b];
    const glm::vec3 a0(a.x, 0, a.z), ab(b.x - a.x, 0, b.z - a.z);
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(q - a0, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return {edge, a + (b - a) * t, t, glm::distance(q, a0 + ab * t)};
}

RoadSpot RoadGraph::nearestEdge(const glm::vec3& p) const {
    RoadSpot best;
    buildAdjacency();
    if (!valid_) return best;
    // The nearest, and of the nearest the first, whatever order the edges are looked at in.
    auto consider = [&](int edge) {
        const RoadSpot s = spotOn(edge, p);
        // Ties are settled by index because the grid's visiting order differs from the edge order.
        // Meeting the same edge again changes nothing.
        if (s.distance < best.distance || (s.distance == best.distance && edge < best.edge)) best = s;
    };
    if (gridColumns_ == 0) {
        for (std::size_t i = 0; i < edges.size(); ++i) consider(static_cast<int>(i));
        return best;
    }
    // Rings of cells round p's, until every edge not yet looked at is surely farther than the best.
    const float fx = (p.x - gridOrigin_.x) / kGridCell, fz = (p.z - gridOrigin_.y) / kGridCell;
    // A point outside the grid starts at most one cell beyond its border, which spares it the long
    // run of empty rings on the way in.
    const int cx = std::clamp(static_cast<int>(std::floor(fx)), -1, gridColumns_),
              cz = std::clamp(static_cast<int>(std::floor(fz)), -1, gridRows_);
    for (int ring = 0;; ++ring) {
        // Only the rim of the square is visited, since earlier rings covered its inside; the loop
        // bounds clip it to the grid.
        const int x0 = cx - ring, x1 = cx + ring, z0 = cz - ring, z1 = cz + ring;
        for (int z = std::max(z0, 0); z <= std::min(z1, gridRows_ - 1); ++z)
            for (int x = std::max(x0, 0); x <= std::min(x1, gridColumns_ - 1); ++x)
                if (z == z0 || z == z1 || x == x0 || x == x1)
                    for (const int edge : gridEdges_[static_cast<std::size_t>(z * gridColumns_ + x)])
                        consider(edge);
        if (x0 <= 0 && z0 <= 0 && x1 >= gridColumns_ - 1 && z1 >= gridRows_ - 1) break;  // every cell seen
        // Whatever lies outside the rings seen is at least this far from p (less a margin for rounding).
        const float outside = std::min({fx - static_cast<float>(x0), static_cast<float>(x1 + 1) - fx,
                                        fz - static_cast<float>(z0), static_cast<float>(z1 + 1) - fz}) *
                                  kGridCell -
                              0.01f;
        // With p in the middle of its cell, ring 0 guarantees 0.5 x 32 - 0.01 = 15.99 m: a best of
        // 10 m ends the search, one of 20 m needs ring 1, which guarantees 47.99 m. While p lies
        // outside the rings the figure is negative and cannot stop the search.
        if (best.distance < outside) break;
    }
    return best;
}

std::vector<int> RoadGraph::findPath(int from, int to) const {
    buildAdjacency();
    const int n = static_cast<int>(nodes.size());
    if (!valid_ || from < 0 || to < 0 || from >= n || to >= n) return {};
    std::vector<float> g(n, INFINITY);
    std::vector<int> came(n, -1);
    using Item = std::pair<float, int>;  // f = g + straight-line distance to the goal
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    g[from] = 0;
    open.push({glm::distance(nodes[from], nodes[to]), from});
    while (!open.empty()) {
        auto [f, u] = open.top();
        open.pop();
        // Stopping when the goal is popped, not when it is first pushed, is what makes the path
        // shortest: a cheaper way to it may still be queued.
        if (u == to) break;
        // The queue cannot lower an entry's priority, so an improved node is pushed again and its
        // old entry dropped here. The tolerance keeps rounding from discarding a live entry.
        if (f > g[u] + glm::distance(nodes[u], nodes[to]) + 1e-3f) continue;  // stale entry
        for (int v : adjacency_[u]) {
            const float cost = g[u] + glm::distance(nodes[u], nodes[v]);
            if (cost < g[v]) {
                g[v] = cost;
                came[v] = u;
                open.push({cost + glm::distance(nodes[v], nodes[to]), v});
            }
        }
    }
    if (from != to && came[to] < 0) return {};
    std::vector<int> path{to};
    while (path.back() != from) path.push_back(came[path.back()]);
    std::reverse(path.begin(), path.end());
    return path;
}

// A* over legs, for a `turnPenalty` of zero or more; a negative one would break the estimate.
// Neither the start's length nor the goal's is counted. From 0->1 through a 50 m leg 1->2 at a
// right angle to a goal 2->3 straight ahead, the cost at the default penalty is 50 + 10 x 1.571 =
// 65.7.
std::vector<RoadLeg> RoadGraph::findRoute(RoadLeg start, RoadLeg goal, float turnPenalty) const {
    buildAdjacency();
    const int n = static_cast<int>(nodes.size());
    auto okLeg = [&](RoadLeg l) {
        if (l.from < 0 || l.to < 0 || l.from >= n || l.to >= n) return false;
        const auto& adj = adjacency_[l.from];
        return std::find(adj.begin(), adj.end(), l.to) != adj.end();
    };
    if (!valid_ || !okLeg(start) || !okLeg(goal)) return {};
    if (start == goal) return {start};
    // States are legs, queued by from * n + to (which settles ties) and kept by legIndex (a second edge
    // between the same two nodes is the first one's leg, as under the key). The heuristic is the
    // straight line from the end of a leg to the start of the goal leg (never more than the true
    // remaining cost).
    auto key = [n](RoadLeg l) { return static_cast<long long>(l.from) * n + l.to; };
    auto h = [&](RoadLeg l) { return l == goal ? 0.0f : glm::distance(nodes[l.to], nodes[goal.from]); };
    const size_t legs = 2 * edges.size();
    std::vector<float> g(legs, 0.0f);
    // Needed because `g` starts at zero, which is also a real cost.
    std::vector<char> reached(legs, 0);
    std::vector<RoadLeg> came(legs);
    using Item = std::pair<float, long long>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    reached[legIndex(start)] = 1;
    open.push({h(start), key(start)});
    auto legOf = [n](long long k) { return RoadLeg{static_cast<int>(k / n), static_cast<int>(k % n)}; };
    bool found = false;
    while (!open.empty()) {
        auto [f, k] = open.top();
        open.pop();
        const RoadLeg u = legOf(k);
        const float gu = g[legIndex(u)];
        if (f > gu + h(u) + 1e-3f) continue;
        if (u == goal) {
            found = true;
            break;
        }
        const auto& outs = adjacency_[u.to];
        const glm::vec3 inDir = glm::normalize(nodes[u.to] - nodes[u.from]);
        for (int w : outs) {
            // At a dead end the only way out is back, and it pays for a half turn: about 31.4 m at
            // the default penalty.
            if (w == u.from && outs.size() > 1) continue;  // no turning back where there is a way on
            const RoadLeg v{u.to, w};
            const glm::vec3 outDir = glm::normalize(nodes[w] - nodes[u.to]);
            // Rounding can push the dot product just past 1, where acos would give NaN.
            const float turn = std::acos(std::clamp(glm::dot(inDir, outDir), -1.0f, 1.0f));
            // The cost of a leg is paid on entering it: its length, plus the turn into it.
            const float cost =
                gu + glm::distance(nodes[u.to], nodes[w]) * (v == goal ? 0.0f : 1.0f) + turnPenalty * turn;
            const int iv = legIndex(v);
            if (!reached[iv] || cost < g[iv]) {
                reached[iv] = 1;
                g[iv] = cost;
                came[iv] = u;
                open.push({cost + h(v), key(v)});
            }
        }
    }
    if (!found) return {};
    // The start leg keeps cost 0, which nothing can undercut, so its `came` is never written and
    // the walk back ends there.
    std::vector<RoadLeg> route{goal};
    while (!(route.back() == start)) route.push_back(came[legIndex(route.back())]);
    std::reverse(route.begin(), route.end());
    return route;
}

// If edge 3 is {5, 9}, leg 5->9 is 6 and leg 9->5 is 7. With parallel edges the first in the list
// answers for both.
int RoadGraph::legIndex(RoadLeg leg) const {
    buildAdjacency();
    if (!valid_ || leg.from < 0 || leg.from >= static_cast<int>(nodes.size())) return -1;
    const auto& adj = adjacency_[leg.from];
    for (size_t i = 0; i < adj.size(); ++i)
        if (adj[i] == leg.to) {
            const int e = adjacentEdges_[leg.from][i];
            return 2 * e + (edges[e].a == leg.from ? 0 : 1);
        }
    return -1;
}

// Dijkstra with no goal, so no estimate. The start's own entry is not zero: it stays INFINITY
// unless a way leads round and back into it.
std::vector<float> RoadGraph::legCosts(RoadLeg start, float turnPenalty) const {
    std::vector<float> cost(2 * edges.size(), INFINITY);
    // This call also brings the tables up to date for the code below.
    if (legIndex(start) < 0) return cost;
    // The inverse of legIndex(): 7 is edge 3, driven from b to a.
    auto legOf = [&](int index) {
        const RoadEdge& e = edges[index / 2];
        return index % 2 == 0 ? RoadLeg{e.a, e.b} : RoadLeg{e.b, e.a};
    };
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    // Going on from the end of `u`, having paid `paid` to get there: every way on but back.
    auto goOn = [&](RoadLeg u, float paid) {
        const auto& outs = adjacency_[u.to];
        const glm::vec3 inDir = glm::normalize(nodes[u.to] - nodes[u.from]);
        for (size_t i = 0; i < outs.size(); ++i) {
            const int w = outs[i];
            if (w == u.from && outs.size() > 1) continue;
            // The edge is taken by position, so parallel edges each get their own cost here.
            const int e = adjacentEdges_[u.to][i];
            const int v = 2 * e + (edges[e].a == u.to ? 0 : 1);
            const glm::vec3 outDir = glm::normalize(nodes[w] - nodes[u.to]);
            const float c = paid + turnPenalty * std::acos(std::clamp(glm::dot(inDir, outDir), -1.0f, 1.0f));
            if (c < cost[v]) {
                cost[v] = c;
                open.push({c, v});
            }
        }
    };
    goOn(start, 0.0f);
    while (!open.empty()) {
        auto [c, v] = open.top();
        open.pop();
        if (c > cost[v]) continue;  // stale
        const RoadLeg leg = legOf(v);
        // A leg's length is paid on leaving it, so cost[v] stops at its start.
        goOn(leg, c + glm::distance(nodes[leg.from], nodes[leg.to]));
    }
    return cost;
}

void registerPathTypes(Registry& r) {
    r.add<RoadGraph>("RoadGraph");
    r.add<WalkGraph>("WalkGraph");
    r.add<PathFollower>("PathFollower");
}

}  // namespace binrun

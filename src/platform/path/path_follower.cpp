/*
 * Moves an object at a steady speed along a smooth curve through the children of a path object.
 * The curve is sampled once, on first need, into points and a parallel table of distances from the
 * start; position, heading and nearest-point queries all read those two. Each fixed step advances
 * the distance travelled, wraps or ends it, and places the object there facing along the curve.
 * Queries call build() first, so they can be used before the object starts.
 */
#include "platform/path/path_follower.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/engine.h"

namespace binrun {

namespace {

constexpr int kSamplesPerSegment = 12;

// One span of a centripetal Catmull-Rom curve (Barry and Goldman's pyramid), from p1 (s = 0) to
// p2 (s = 1).
glm::vec3 centripetal(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                      float s) {
    // Knots are spaced by the square root of the distance: points 4 apart get knots 2 apart. The
    // floor keeps coincident points from causing a division by zero below.
    auto knot = [](float t, const glm::vec3& a, const glm::vec3& b) {
        return t + std::max(std::sqrt(glm::length(b - a)), 1e-3f);
    };
    const float t0 = 0, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
    // Maps s onto the middle knot interval. At s = 0, t equals t1, so a1, a2 and b1 all come to p1
    // and the curve passes exactly through the waypoint.
    const float t = t1 + (t2 - t1) * s;
    const glm::vec3 a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
    const glm::vec3 a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    const glm::vec3 a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    const glm::vec3 b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
    const glm::vec3 b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

glm::vec3 flat(glm::vec3 v) {
    v.y = 0;
    return v;
}

}  // namespace

// The order of the children is the order of travel.
std::vector<glm::vec3> waypointsOf(const GameObject& path) {
    std::vector<glm::vec3> out;
    out.reserve(path.childCount());
    for (const GameObject* w : path.children()) out.push_back(w->position());
    return out;
}

// Gives spans * perSegment + 1 points: three waypoints at 12 per segment make 25 when open and 37
// when closed. Fewer than two waypoints come back unchanged.
std::vector<glm::vec3> catmullRomCurve(const std::vector<glm::vec3>& w, bool closed, int perSegment) {
    const int n = static_cast<int>(w.size());
    if (n < 2) return w;
    perSegment = std::max(perSegment, 1);
    // The point before the first and after the last: the neighbours round a loop, or the end
    // segments mirrored so an open curve leaves its ends straight.
    auto at = [&](int i) -> glm::vec3 {
        // The remainder is taken twice because % keeps the sign: with n = 4, index -1 gives -1,
        // then 3.
        if (closed) return w[static_cast<size_t>(((i % n) + n) % n)];
        if (i < 0) return 2.0f * w[0] - w[1];
        if (i >= n) return 2.0f * w[static_cast<size_t>(n - 1)] - w[static_cast<size_t>(n - 2)];
        return w[static_cast<size_t>(i)];
    };
    const int spans = closed ? n : n - 1;
    std::vector<glm::vec3> out;
    out.reserve(static_cast<size_t>(spans * perSegment + 1));
    for (int i = 0; i < spans; ++i)
        for (int k = 0; k < perSegment; ++k)
            out.push_back(centripetal(at(i - 1), at(i), at(i + 1), at(i + 2),
                                      static_cast<float>(k) / static_cast<float>(perSegment)));
    // Each span stops short of its end, which is the next span's first sample, so the last point
    // is added here. A closed curve repeats its first point, which makes the closing stretch count
    // in the length.
    out.push_back(closed ? w[0] : w.back());
    return out;
}

// Only marks the curve as stale; the next query rebuilds it and may log again for the new path.
// The object itself moves at its next placement, and stopped_ keeps its value.
void PathFollower::setPath(ObjectRef newPath) {
    path = newPath;
    built_ = false;
    reported_ = false;
    travelled_ = startAt;
}

void PathFollower::stop() {
    stopped_ = true;
}

// Waypoints all on one spot give points but no length, and are refused too. The callers rely on a
// positive length before wrapping by it.
bool PathFollower::valid() const {
    build();
    return points_.size() >= 2 && at_.back() > 0;
}

void PathFollower::build() const {
    if (built_) return;
    // Set before the work so that a bad path is not retried at every call. Waypoints moved later,
    // or a changed loop, take effect only after built_ is cleared, as setPath does.
    built_ = true;
    points_.clear();
    at_.clear();
    if (path) points_ = catmullRomCurve(waypointsOf(*path), loop, kSamplesPerSegment);
    if (points_.size() < 2) {
        if (!reported_)
            gameLog(gameObject().path() + ": PathFollower.path " +
                    (path ? path->path() + " has fewer than two waypoints" : std::string("is not set")) +
                    ": the object stays where it is");
        reported_ = true;
        points_.clear();
        return;
    }
    // at_[i] is the distance from the start to points_[i], height included. The two arrays must
    // stay the same length, and at_ never decreases, which the binary searches need.
    at_.reserve(points_.size());
    float sum = 0;
    at_.push_back(0);
    for (size_t i = 1; i < points_.size(); ++i)
        at_.push_back(sum += glm::length(points_[i] - points_[i - 1]));
}

float PathFollower::length() const {
    build();
    return at_.empty() ? 0.0f : at_.back();
}

const std::vector<glm::vec3>& PathFollower::samples() const {
    build();
    return points_;
}

glm::vec3 PathFollower::pointAt(float metres) const {
    build();
    if (points_.empty()) return gameObject().position();
    const float total = at_.back();
    if (loop && total > 0)
        metres = std::fmod(std::fmod(metres, total) + total, total);
    else
        metres = std::clamp(metres, 0.0f, total);
    // Finds the first sample beyond metres. With at_ = {0, 3, 7} and metres = 4, i is 2 and f is
    // 0.25. At the full length there is none, and the last point is returned.
    const size_t i = static_cast<size_t>(std::upper_bound(at_.begin(), at_.end(), metres) - at_.begin());
    if (i == 0) return points_.front();
    if (i >= points_.size()) return points_.back();
    const float span = at_[i] - at_[i - 1];
    const float f = span > 0 ? (metres - at_[i - 1]) / span : 0.0f;
    return points_[i - 1] + f * (points_[i] - points_[i - 1]);
}

// Heading over a metre centred on the spot, level with the ground. At the ends of an open path
// pointAt clamps, so only half a metre is used; with no horizontal change the answer is +z.
glm::vec3 PathFollower::directionAt(float metres) const {
    const glm::vec3 d = flat(pointAt(metres + 0.5f) - pointAt(metres - 0.5f));
    const float l = glm::length(d);
    return l > 1e-5f ? d / l : glm::vec3(0, 0, 1);
}

// Improves best and along only when a segment is closer, so several calls can share them. q must
// already be flat. Whole segments are tested, so the result can lie slightly outside from..to.
void PathFollower::searchNearest(const glm::vec3& q, float from, float to, float& best, float& along) const {
    const size_t first = static_cast<size_t>(std::upper_bound(at_.begin(), at_.end(), from) - at_.begin());
    for (size_t i = std::max<size_t>(first, 1); i < points_.size() && at_[i - 1] <= to; ++i) {
        const glm::vec3 a = flat(points_[i - 1]), ab = flat(points_[i]) - a;
        const float len2 = glm::dot(ab, ab);
        const float f = len2 > 0 ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::length(q - (a + f * ab));
        if (d < best) {
            best = d;
            // Closeness is measured on the ground, but the answer is in the same distances as at_,
            // so it can be passed to pointAt.
            along = at_[i - 1] + f * (at_[i] - at_[i - 1]);
        }
    }
}

float PathFollower::nearestAlong(const glm::vec3& p) const {
    build();
    if (points_.size() < 2) return 0;
    float best = 1e30f, along = 0;
    searchNearest(flat(p), 0.0f, at_.back(), best, along);
    return along;
}

// Searches only around a known distance, so where a path crosses or runs beside itself the answer
// stays on the nearby stretch. A window covering the whole path falls back to the full search.
float PathFollower::nearestAlong(const glm::vec3& p, float near, float window) const {
    build();
    if (points_.size() < 2) return 0;
    const float total = at_.back();
    if (2 * window >= total) return nearestAlong(p);
    const glm::vec3 q = flat(p);
    // Taken before near is wrapped: near comes back as given if no segment lies in the window.
    float best = 1e30f, along = near;
    if (loop) near = std::fmod(std::fmod(near, total) + total, total);
    const float from = near - window, to = near + window;
    searchNearest(q, std::max(from, 0.0f), std::min(to, total), best, along);
    // On a loop of 100 with near 5 and window 10, the first search covers 0..15 and this one
    // 95..100.
    if (loop && from < 0) searchNearest(q, from + total, total, best, along);  // round the end of the loop
    if (loop && to > total) searchNearest(q, 0.0f, to - total, best, along);
    return along;
}

void PathFollower::onStart() {
    travelled_ = startAt;
    place();
}

void PathFollower::onFixedUpdate() {
    // valid() also guarantees a total above zero for the fmod below.
    if (stopped_ || !valid()) return;
    travelled_ += speed * engine().time().fixedDeltaTime();
    const float total = length();
    if (loop)
        travelled_ = std::fmod(travelled_, total);
    else if (travelled_ >= total) {
        // Pinned to the end before the last place(), so the object finishes on the final point
        // rather than a step short.
        travelled_ = total;
        stopped_ = true;
    }
    place();
}

void PathFollower::place() {
    if (!valid()) return;
    GameObject& o = gameObject();
    const glm::vec3 p = pointAt(travelled_);
    const glm::vec3 d = directionAt(travelled_);
    o.setPosition(p);
    // The direction is level and of unit length, so the target never coincides with the object and
    // the object does not pitch on slopes.
    o.lookAt(p + d);
}

void PathFollower::reflect(Reflect<PathFollower>& r) {
    r.field("path", &PathFollower::path);
    r.field("speed", &PathFollower::speed);
    r.field("loop", &PathFollower::loop);
    r.field("startAt", &PathFollower::startAt);
    r.op("stop", &PathFollower::stop);
}

}  // namespace binrun

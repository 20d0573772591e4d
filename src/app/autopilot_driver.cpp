#include "app/autopilot_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <glm/geometric.hpp>

namespace binrun {

namespace {

glm::vec3 flat(glm::vec3 v) {
    return {v.x, 0, v.z};
}
float flatDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(flat(a - b));
}
glm::vec3 flatDirection(glm::vec3 from, glm::vec3 to) {
    const glm::vec3 d = flat(to - from);
    const float len = glm::length(d);
    return len > 1e-6f ? d / len : glm::vec3(0, 0, 1);
}
// Right of a ground direction: +X is right of +Z.
glm::vec3 rightOf(glm::vec3 d) {
    return {d.z, 0, -d.x};
}

}  // namespace

void AutopilotDriver::setTarget(const glm::vec3& point) {
    if (hasTarget_ && flatDistance(point, target_) <= 1.0f) return;
    target_ = point;
    hasTarget_ = true;
    planned_ = false;
    arrived_ = false;
    turnedForTarget_ = false;
    turnPhase_ = 0;  // a turn round for the old target is no use
    sinceProgress_ = 0;
    best_ = 1e30f;
}

void AutopilotDriver::clearTarget() {
    hasTarget_ = false;
    turnPhase_ = 0;
    planned_ = false;
    arrived_ = false;
}

glm::vec3 AutopilotDriver::laneRight(const RoadLeg& leg) const {
    return rightOf(flatDirection(graph_->nodes[leg.from], graph_->nodes[leg.to]));
}

float AutopilotDriver::routeLength(const std::vector<RoadLeg>& legs) const {
    if (legs.empty()) return 1e30f;
    float length = 0;
    for (const RoadLeg& l : legs) length += glm::distance(graph_->nodes[l.from], graph_->nodes[l.to]);
    return length;
}

std::vector<RoadLeg> AutopilotDriver::route(const TruckState& truck, const glm::vec3& heading) const {
    const glm::vec3& target = target_;
    if (!graph_ || graph_->edges.empty() || !graph_->check().empty()) return {};
    const auto& nodes = graph_->nodes;
    const RoadSpot here = graph_->nearestEdge(truck.position);
    const RoadSpot there = graph_->nearestEdge(target);
    const RoadEdge& he = graph_->edges[here.edge];
    const RoadEdge& te = graph_->edges[there.edge];
    const RoadLeg start = glm::dot(flat(heading), flat(nodes[he.b] - nodes[he.a])) >= 0 ? RoadLeg{he.a, he.b}
                                                                                        : RoadLeg{he.b, he.a};
    // The target's lane: the side of the street it stands on gives the way to drive past it.
    const glm::vec3 side = flat(target - there.point);
    const RoadLeg goal = glm::dot(side, rightOf(flatDirection(nodes[te.a], nodes[te.b]))) >= 0
                             ? RoadLeg{te.a, te.b}
                             : RoadLeg{te.b, te.a};
    if (!(start == goal)) return graph_->findRoute(start, goal, settings_.turnPenalty);

    // Same street, same way: straight on when the target is ahead, else once round the block.
    const glm::vec3 dir = flatDirection(nodes[start.from], nodes[start.to]);
    const float truckAlong = glm::dot(flat(truck.position - nodes[start.from]), dir);
    const float targetAlong = glm::dot(flat(target - nodes[start.from]), dir);
    if (targetAlong > truckAlong + 3.0f) return {start};
    std::vector<RoadLeg> best;
    float bestLength = 1e30f;
    const auto& outs = graph_->neighbours(start.to);
    for (int w : outs) {
        if (w == start.from && outs.size() > 1) continue;
        std::vector<RoadLeg> r = graph_->findRoute({start.to, w}, goal, settings_.turnPenalty);
        if (r.empty()) continue;
        const float length = routeLength(r);
        if (length < bestLength) bestLength = length, best = std::move(r);
    }
    if (!best.empty()) best.insert(best.begin(), start);
    return best;
}

void AutopilotDriver::buildLine(const TruckState& truck, const std::vector<RoadLeg>& legs) {
    line_.clear();
    line_.push_back(flat(truck.position));
    const float off = settings_.laneOffset;
    if (!legs.empty()) {
        const auto& nodes = graph_->nodes;
        // Join the first leg's lane a few metres ahead of where the truck stands.
        const RoadLeg& first = legs.front();
        const glm::vec3 a = flat(nodes[first.from]), b = flat(nodes[first.to]);
        const glm::vec3 dir = flatDirection(a, b);
        const float legLength = glm::length(b - a);
        const float along = std::clamp(glm::dot(flat(truck.position) - a, dir) + 6.0f, 0.0f, legLength);
        if (legs.size() > 1 || along < glm::dot(flat(target_) - a, dir))
            line_.push_back(a + dir * along + laneRight(first) * off);
        for (size_t i = 0; i + 1 < legs.size(); ++i) {
            const glm::vec3 node = flat(nodes[legs[i].to]);
            const glm::vec3 r1 = laneRight(legs[i]), r2 = laneRight(legs[i + 1]);
            const float c = glm::dot(r1, r2);
            if (c < -0.9f) {  // turning round at a dead end
                line_.push_back(node + r1 * off);
                line_.push_back(node + r2 * off);
            } else {
                // Where the two lanes' centre lines cross; for a right turn, nearer the middle of the
                // junction, so that the truck's swept path keeps clear of the kerb corner's lamp.
                const glm::vec3 d1 = flatDirection(nodes[legs[i].from], node),
                                d2 = flatDirection(node, nodes[legs[i + 1].to]);
                const bool right = glm::cross(d1, d2).y > 0.3f;
                line_.push_back(node +
                                (r1 + r2) * (off / (1.0f + c)) * (right ? settings_.rightTurnInset : 1.0f));
            }
        }
    }
    line_.push_back(flat(target_));
    lineAt_.assign(line_.size(), 0.0f);
    for (size_t i = 1; i < line_.size(); ++i)
        lineAt_[i] = lineAt_[i - 1] + glm::distance(line_[i - 1], line_[i]);
}

void AutopilotDriver::plan(const TruckState& truck) {
    std::vector<RoadLeg> legs = route(truck, truck.forward);
    // Standing with the target behind: turning round here may save going round the blocks.
    if (!turnedForTarget_ && std::abs(truck.speedKmh) < 4.0f && graph_) {
        const std::vector<RoadLeg> back = route(truck, -truck.forward);
        if (routeLength(back) + settings_.turnRoundSaves < routeLength(legs)) {
            turnedForTarget_ = true;
            turnPhase_ = 1;
            turnFrom_ = std::atan2(truck.forward.x, truck.forward.z);
            turnTime_ = 0;
            ++turnRounds_;
            sinceProgress_ = 0;
            return;
        }
    }
    buildLine(truck, legs);
    planned_ = true;
    segment_ = 0;
    along_ = 0;
    best_ = 1e30f;
    sinceProgress_ = 0;
    ++plans_;
}

DriveControls AutopilotDriver::turnRound(const TruckState& truck, float dt) {
    // How far it has turned to the left since the turn began, in (-pi, pi].
    float turned = turnFrom_ - std::atan2(truck.forward.x, truck.forward.z);
    while (turned > 3.14159265f) turned -= 6.2831853f;
    while (turned <= -3.14159265f) turned += 6.2831853f;
    turnTime_ += dt;
    const float v = truck.speedKmh;
    if (turnPhase_ == 1) {
        if (turned < 1.13f && turnTime_ < settings_.turnRoundSeconds)  // 65 degrees
            return {v < 12.0f ? 0.6f : 0.0f, -1.0f, 0.0f};
        turnPhase_ = 2;
        turnTime_ = 0;
    }
    if (turnPhase_ == 2) {
        if (turned < 2.53f && turned > -0.5f && turnTime_ < settings_.turnRoundSeconds)  // 145 degrees
            return {v > -10.0f ? -0.7f : 0.0f, 1.0f, 0.0f};
        turnPhase_ = 0;
        planned_ = false;
    }
    return {0.0f, 0.0f, 1.0f};
}

float AutopilotDriver::track(const glm::vec3& position) {
    const glm::vec3 p = flat(position);
    float lateral = 0;
    // Move on while the truck is past the end of its segment; never back.
    while (true) {
        const glm::vec3 a = line_[segment_], b = line_[segment_ + 1];
        const float len = glm::distance(a, b);
        const float t = len > 1e-6f ? glm::dot(p - a, b - a) / (len * len) : 1.0f;
        if (t > 1.0f && segment_ + 2 < static_cast<int>(line_.size())) {
            ++segment_;
            continue;
        }
        const float tc = std::clamp(t, 0.0f, 1.0f);
        along_ = lineAt_[segment_] + tc * len;
        lateral = glm::distance(p, a + (b - a) * tc);
        break;
    }
    remaining_ = lineAt_.back() - along_;
    return lateral;
}

glm::vec3 AutopilotDriver::pointAhead(float metres) const {
    const float at = along_ + metres;
    for (size_t i = segment_; i + 1 < line_.size(); ++i)
        if (lineAt_[i + 1] >= at) {
            const float len = lineAt_[i + 1] - lineAt_[i];
            const float t = len > 1e-6f ? (at - lineAt_[i]) / len : 1.0f;
            return line_[i] + (line_[i + 1] - line_[i]) * t;
        }
    return line_.back();
}

float AutopilotDriver::allowedSpeed() const {
    const float a = settings_.comfortDecel;
    const float cruise = settings_.cruiseKmh / 3.6f;
    float v = cruise;
    for (size_t i = segment_ + 1; i + 1 < line_.size(); ++i) {
        const float d = lineAt_[i] - along_;
        if (d > 80.0f) break;
        const glm::vec3 in = flatDirection(line_[i - 1], line_[i]),
                        out = flatDirection(line_[i], line_[i + 1]);
        const float turn = std::acos(std::clamp(glm::dot(in, out), -1.0f, 1.0f));  // radians
        // A right turn hugs the near kerb on a tight arc; a left turn crosses the junction wide.
        const bool right = glm::cross(in, out).y > 0;
        const float corner = (right ? settings_.rightTurnKmh : settings_.leftTurnKmh) / 3.6f;
        const float frac = std::clamp(turn / 1.5708f, 0.0f, 1.3f);
        const float vc = frac > 1.0f ? corner * 0.7f : cruise + (corner - cruise) * frac;
        v = std::min(v, std::sqrt(vc * vc + 2 * a * std::max(0.0f, d)));
    }
    const float toStop = std::max(0.0f, remaining_ - settings_.stopRadius * 0.5f);
    const float approach = settings_.approachKmh / 3.6f;
    v = std::min(v, std::sqrt(approach * approach * (toStop > 8.0f ? 1.0f : toStop / 8.0f) + 2 * a * toStop));
    return std::max(v, remaining_ > settings_.stopRadius ? 1.2f : 0.0f);
}

DriveControls AutopilotDriver::step(const TruckState& truck, float dt, bool held) {
    DriveControls c;
    c.brake = 1.0f;
    if (held || !hasTarget_) {
        sinceProgress_ = 0;
        reversing_ = 0;
        return c;
    }
    if (reversing_ > 0) {
        reversing_ -= dt;
        if (reversing_ > 0) return {-0.8f, reverseSteer_, 0.0f};
        planned_ = false;
    }
    if (turnPhase_ == 0 && !planned_) plan(truck);
    if (turnPhase_ == 0 && track(truck.position) > settings_.offRouteMetres) {
        plan(truck);
        if (turnPhase_ == 0) track(truck.position);
    }
    if (turnPhase_ > 0) return turnRound(truck, dt);

    // Progress: the way left to the target shrinks. Standing at the target with no pickup counts as
    // no progress too, so a zone that never fires is left and approached again.
    if (remaining_ < best_ - 2.0f) {
        best_ = remaining_;
        sinceProgress_ = 0;
    } else {
        sinceProgress_ += dt;
    }
    if (sinceProgress_ > settings_.stuckSeconds) {
        ++stuck_;
        if (log)
            log("autopilot: no progress for " + std::to_string(static_cast<int>(settings_.stuckSeconds)) +
                " s: reversing and planning again");
        reversing_ = settings_.reverseSeconds;
        reverseSteer_ = lastSteer_ > 0 ? -1.0f : 1.0f;
        sinceProgress_ = 0;
        return {-0.8f, reverseSteer_, 0.0f};
    }

    const float distance = flatDistance(truck.position, target_);
    arrived_ = remaining_ <= settings_.stopRadius || distance <= settings_.arriveRadius;
    if (arrived_) return c;

    // Pure pursuit: steer along the arc through a point some metres ahead on the line.
    const float v = truck.speedKmh / 3.6f;
    // Never less than about the truck's turning circle, so a turn begins early enough to stay in the street.
    const float look = std::clamp(8.5f + 0.4f * std::abs(v), 8.5f, 15.0f);
    const glm::vec3 to = flat(pointAhead(look) - truck.position);
    const glm::vec3 fwd = flatDirection({0, 0, 0}, truck.forward);
    const float alpha = std::atan2(glm::dot(to, rightOf(fwd)), glm::dot(to, fwd));
    const float dist = std::max(glm::length(to), 1.0f);
    const float steerAngle = std::atan(settings_.wheelbase * 2.0f * std::sin(alpha) / dist);
    c.steer = std::clamp(steerAngle / settings_.maxSteerRadians, -1.0f, 1.0f);
    if (std::abs(alpha) > 1.57f) c.steer = alpha > 0 ? 1.0f : -1.0f;
    lastSteer_ = c.steer;

    float want = allowedSpeed();
    if (std::abs(alpha) > 0.6f) want = std::min(want, settings_.rightTurnKmh / 3.6f);
    const float err = want - v;
    if (err >= 0) {
        c.throttle = std::clamp(0.25f + err * 0.5f, 0.0f, 1.0f);
        c.brake = 0;
    } else if (err > -0.7f) {
        c.throttle = 0;
        c.brake = 0;
    } else {
        c.throttle = 0;
        c.brake = std::clamp(-err * 0.3f, 0.0f, 1.0f);
    }
    return c;
}

}  // namespace binrun

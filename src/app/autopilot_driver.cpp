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

void AutopilotDriver::setTarget(const glm::vec3& point, bool mayCrossOver) {
    if (hasTarget_ && flatDistance(point, target_) <= 1.0f && mayCrossOver == mayCrossOver_) return;
    target_ = point;
    mayCrossOver_ = mayCrossOver;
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

float AutopilotDriver::metresAlong(const TruckState& truck, const std::vector<RoadLeg>& legs) const {
    if (legs.empty()) return 1e30f;
    const auto& nodes = graph_->nodes;
    if (legs.size() == 1) return flatDistance(truck.position, target_);
    float length = flatDistance(truck.position, nodes[legs.front().to]);
    for (size_t i = 1; i + 1 < legs.size(); ++i)
        length += glm::distance(nodes[legs[i].from], nodes[legs[i].to]);
    const RoadLeg& last = legs.back();
    const glm::vec3 dir = flatDirection(nodes[last.from], nodes[last.to]);
    return length + std::max(0.0f, glm::dot(flat(target_ - nodes[last.from]), dir));
}

std::vector<RoadLeg> AutopilotDriver::routeTo(const TruckState& truck, RoadLeg start, RoadLeg goal) const {
    if (!(start == goal)) return graph_->findRoute(start, goal, settings_.turnPenalty);
    // Same street, same way: straight on when the target is ahead, else once round the block.
    const auto& nodes = graph_->nodes;
    const glm::vec3 dir = flatDirection(nodes[start.from], nodes[start.to]);
    const float truckAlong = glm::dot(flat(truck.position - nodes[start.from]), dir);
    const float targetAlong = glm::dot(flat(target_ - nodes[start.from]), dir);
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

std::vector<RoadLeg> AutopilotDriver::route(const TruckState& truck, const glm::vec3& heading) const {
    if (!graph_ || graph_->edges.empty() || !graph_->check().empty()) return {};
    const auto& nodes = graph_->nodes;
    const RoadSpot here = graph_->nearestEdge(truck.position);
    const RoadSpot there = graph_->nearestEdge(target_);
    const RoadEdge& he = graph_->edges[here.edge];
    const RoadEdge& te = graph_->edges[there.edge];
    const RoadLeg start = glm::dot(flat(heading), flat(nodes[he.b] - nodes[he.a])) >= 0 ? RoadLeg{he.a, he.b}
                                                                                        : RoadLeg{he.b, he.a};
    // The target's own lane: the side of the street it stands on gives the way to drive past it.
    const glm::vec3 side = flat(target_ - there.point);
    const RoadLeg kerbSide = glm::dot(side, rightOf(flatDirection(nodes[te.a], nodes[te.b]))) >= 0
                                 ? RoadLeg{te.a, te.b}
                                 : RoadLeg{te.b, te.a};
    std::vector<RoadLeg> best = routeTo(truck, start, kerbSide);
    if (!mayCrossOver_) return best;
    // The streets are the truck's own: coming the other way it crosses over to the target for the
    // last metres rather than going round the block.
    std::vector<RoadLeg> across = routeTo(truck, start, {kerbSide.to, kerbSide.from});
    if (metresAlong(truck, across) + settings_.crossOverMetres < metresAlong(truck, best))
        best = std::move(across);
    return best;
}

void AutopilotDriver::buildLine(const TruckState& truck, const std::vector<RoadLeg>& legs) {
    line_.clear();
    line_.push_back(flat(truck.position));
    const float off = settings_.laneOffset;
    size_t intoLastStreet = 1;  // the line's points from here on lie on the last street, in its lane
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
            if (c < 0.95f) intoLastStreet = line_.size() + (c < -0.9f ? 2 : 1);  // a turn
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
    if (!legs.empty()) {
        // A target in the oncoming lane: keep right until the last metres, then cross over to it.
        const RoadLeg& last = legs.back();
        const glm::vec3 a = flat(graph_->nodes[last.from]);
        const glm::vec3 dir = flatDirection(a, graph_->nodes[last.to]), right = laneRight(last);
        const glm::vec3 t = flat(target_);
        if (glm::dot(t - a, right) < 0) {
            // Straight for the last metres, so that it stands square in the lane for the next start.
            const float straight = 6.0f;
            const float at = glm::dot(t - a, dir) - settings_.crossOverRun - straight;
            while (line_.size() > intoLastStreet && glm::dot(line_.back() - a, dir) > at) line_.pop_back();
            if (glm::dot(line_.back() - a, dir) < at) line_.push_back(a + dir * at + right * off);
            line_.push_back(t - dir * straight);
        }
    }
    line_.push_back(flat(target_));
    lineAt_.assign(line_.size(), 0.0f);
    for (size_t i = 1; i < line_.size(); ++i)
        lineAt_[i] = lineAt_[i - 1] + glm::distance(line_[i - 1], line_[i]);
    // How sharply and which way the line turns at each inner point, for the speed it allows there.
    corners_.assign(line_.size(), Corner{});
    for (size_t i = 1; i + 1 < line_.size(); ++i) {
        const glm::vec3 in = flatDirection(line_[i - 1], line_[i]),
                        out = flatDirection(line_[i], line_[i + 1]);
        corners_[i].turn = std::acos(std::clamp(glm::dot(in, out), -1.0f, 1.0f));
        corners_[i].right = glm::cross(in, out).y > 0;
    }
}

void AutopilotDriver::plan(const TruckState& truck) {
    std::vector<RoadLeg> legs = route(truck, truck.forward);
    // Standing with the target behind: turning round here may save going round the blocks.
    if (!turnedForTarget_ && std::abs(truck.speedKmh) < 4.0f && graph_) {
        const std::vector<RoadLeg> back = route(truck, -truck.forward);
        if (metresAlong(truck, back) + settings_.turnRoundSaves < metresAlong(truck, legs)) {
            turnedForTarget_ = true;
            startTurnRound(truck);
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

void AutopilotDriver::startTurnRound(const TruckState& truck) {
    const RoadSpot spot = graph_->nearestEdge(truck.position);
    const RoadEdge& e = graph_->edges[spot.edge];
    glm::vec3 along = flatDirection(graph_->nodes[e.a], graph_->nodes[e.b]);
    if (glm::dot(along, flat(truck.forward)) > 0) along = -along;
    turnCentre_ = flat(spot.point);
    turnGoal_ = along;
    // The shorter way round; facing straight away from the goal, the way with room for the nose.
    const glm::vec3 fwd = flatDirection({0, 0, 0}, truck.forward);
    const float a = std::atan2(glm::dot(along, rightOf(fwd)), glm::dot(along, fwd));
    if (std::abs(a) < 2.8f)
        turnSign_ = a > 0 ? 1.0f : -1.0f;
    else
        turnSign_ = glm::dot(flat(truck.position) - turnCentre_, rightOf(fwd)) > 0 ? -1.0f : 1.0f;
    turnPhase_ = 1;
    turnMoveForward_ = true;
}

DriveControls AutopilotDriver::turnRound(const TruckState& truck, float dt) {
    turnTime_ += dt;
    const glm::vec3 fwd = flatDirection({0, 0, 0}, truck.forward);
    // Near enough to facing down the street (or out of moves): the line does the rest.
    const float toGoal = std::atan2(glm::dot(turnGoal_, rightOf(fwd)), glm::dot(turnGoal_, fwd));
    if (std::abs(toGoal) < settings_.turnRoundDoneRadians || turnPhase_ > 6) {
        turnPhase_ = 0;
        planned_ = false;
        return {0.0f, 0.0f, 1.0f};
    }
    // Across the street (from its centre line, kerbs at +-kerbOffset): where the bumpers are, and the
    // room left before the one leading the move meets a kerb.
    const glm::vec3 w = rightOf(turnGoal_);
    const float nose = glm::dot(flat(truck.position) + fwd * settings_.frontReach - turnCentre_, w);
    const float tail = glm::dot(flat(truck.position) - fwd * settings_.rearReach - turnCentre_, w);
    const float room = settings_.kerbOffset - settings_.kerbMargin;
    const float h = glm::dot(fwd, w);
    auto roomAhead = [&](float bumper, float way) {
        return way > 0.2f ? room - bumper : way < -0.2f ? room + bumper : 8.0f;
    };
    const float noseRoom = roomAhead(nose, h);
    // Backing, the nose swings along the street and a little out: it may reach over the kerb, not the
    // pavement.
    const float tailRoom = std::min(roomAhead(tail, -h), room + 1.2f - std::abs(nose));
    if (turnPhase_ == 1 && turnTime_ <= dt) turnMoveForward_ = noseRoom > 1.5f;  // the first move
    const float gap = turnMoveForward_ ? noseRoom : tailRoom;
    if (gap <= 0 || turnTime_ > settings_.turnRoundSeconds) {
        turnMoveForward_ = !turnMoveForward_;
        ++turnPhase_;
        turnTime_ = 0;
        return {0.0f, 0.0f, 1.0f};
    }
    // Throttle towards a speed that can still stop in `gap` metres, braking at about 3 m/s²; the
    // wheels turned so that either way the truck turns towards the goal.
    const float sign = turnMoveForward_ ? 1.0f : -1.0f;
    const float want = std::clamp(std::sqrt(6.0f * gap), 1.0f, settings_.turnRoundKmh / 3.6f);
    const float ahead = truck.speedKmh / 3.6f * sign;
    const float steer = turnSign_ * sign;
    if (ahead < want) return {sign * 0.8f, steer, 0.0f};
    return {0.0f, steer, ahead > want + 0.5f ? 0.5f : 0.0f};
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
        const float turn = corners_[i].turn;
        // A right turn hugs the near kerb on a tight arc; a left turn crosses the junction wide.
        const bool right = corners_[i].right;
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

glm::vec3 AutopilotDriver::aimPast(const TruckState& truck, glm::vec3 aim, bool& dodging,
                                   bool& tooNear) const {
    const glm::vec3 fwd = flatDirection({0, 0, 0}, truck.forward);
    for (const glm::vec3& o : obstacles_) {
        const float ahead = glm::dot(flat(o - truck.position), fwd);
        if (ahead < 0 || ahead > 25.0f) continue;
        // In the way: near the line over the next 25 m.
        float nearest = 1e30f;
        for (float d = 0; d <= 25.0f; d += 2.5f) nearest = std::min(nearest, flatDistance(pointAhead(d), o));
        if (nearest > settings_.obstacleReach) continue;
        // Touching it, or about to, with no room to swerve: square in front of the truck.
        const float side = glm::dot(flat(o - truck.position), rightOf(fwd));
        if (ahead < settings_.obstacleTooNear && std::abs(side) < settings_.obstacleReach) {
            tooNear = true;
            return aim;
        }
        dodging = true;
        aim = flat(o) - rightOf(fwd) * settings_.obstaclePass;
    }
    return aim;
}

DriveControls AutopilotDriver::step(const TruckState& truck, float dt, bool held) {
    const float pushed = lastThrottle_;  // the throttle it held the step before, when following the line
    lastThrottle_ = 0;
    DriveControls c;
    c.brake = 1.0f;
    if (held || !hasTarget_) {
        sinceProgress_ = 0;
        reversing_ = 0;
        return c;
    }
    if (reversing_ > 0) {
        reversing_ -= dt;
        if (backingAway_ && reversing_ > 0) {
            // Until the obstacle in front is far enough to swerve round.
            bool near = false;
            const glm::vec3 fwd = flatDirection({0, 0, 0}, truck.forward);
            for (const glm::vec3& o : obstacles_) {
                const glm::vec3 rel = flat(o - truck.position);
                const float ahead = glm::dot(rel, fwd);
                near = near || (ahead > 0 && ahead < settings_.obstacleBackTo &&
                                std::abs(glm::dot(rel, rightOf(fwd))) < settings_.obstacleReach + 1.5f);
            }
            if (!near) reversing_ = 0;
        }
        if (reversing_ > 0) return {-0.8f, reverseSteer_, 0.0f};
        backingAway_ = false;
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
    // Pushing against something (a kerb post, a wall): back off at once rather than wait.
    blockedFor_ = pushed > 0.5f && std::abs(truck.speedKmh) < 1.5f ? blockedFor_ + dt : 0.0f;
    if (blockedFor_ > settings_.blockedSeconds) {
        blockedFor_ = 0;
        ++blocked_;
        if (log) log("autopilot: blocked: backing off and planning again");
        reversing_ = settings_.backOffSeconds;
        reverseSteer_ = lastSteer_ > 0 ? -1.0f : 1.0f;
        return {-0.8f, reverseSteer_, 0.0f};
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
    bool dodging = false, tooNear = false;
    const glm::vec3 aim = aimPast(truck, pointAhead(look), dodging, tooNear);
    if (tooNear) {  // back away straight, then come again and swerve
        reversing_ = 4.0f;
        reverseSteer_ = 0;
        backingAway_ = true;
        return {-0.8f, 0.0f, 0.0f};
    }
    const glm::vec3 to = flat(aim - truck.position);
    const glm::vec3 fwd = flatDirection({0, 0, 0}, truck.forward);
    const float alpha = std::atan2(glm::dot(to, rightOf(fwd)), glm::dot(to, fwd));
    const float dist = std::max(glm::length(to), 1.0f);
    const float steerAngle = std::atan(settings_.wheelbase * 2.0f * std::sin(alpha) / dist);
    c.steer = std::clamp(steerAngle / settings_.maxSteerRadians, -1.0f, 1.0f);
    if (std::abs(alpha) > 1.57f) c.steer = alpha > 0 ? 1.0f : -1.0f;
    lastSteer_ = c.steer;

    float want = allowedSpeed();
    if (std::abs(alpha) > 0.6f) want = std::min(want, settings_.rightTurnKmh / 3.6f);
    if (dodging) want = std::min(want, settings_.approachKmh / 3.6f);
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
    lastThrottle_ = c.throttle;
    return c;
}

}  // namespace binrun

#include "app/bike_hunter.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace binrun {

namespace {

glm::vec3 flat(glm::vec3 v) {
    v.y = 0;
    return v;
}

glm::vec3 flatUnit(glm::vec3 v) {
    v.y = 0;
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : glm::vec3(0, 0, 1);
}

float flatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(flat(a - b));
}

// `metres` brought into [-length / 2, length / 2): the shorter way round a loop.
float wrapped(float metres, float length) {
    if (length <= 0) return metres;
    metres = std::fmod(metres + length / 2, length);
    if (metres < 0) metres += length;
    return metres - length / 2;
}

// `metres` brought into [0, length): how far on round the loop.
float onward(float metres, float length) {
    if (length <= 0) return metres;
    metres = std::fmod(metres, length);
    return metres < 0 ? metres + length : metres;
}

}  // namespace

void BikeHunter::setGraph(const RoadGraph* graph) {
    if (graph == graph_) return;
    graph_ = graph;
    loopOf_ = nullptr;
    goal_.reset();
}

void BikeHunter::learnLoop(const PathFollower& f) const {
    if (loopOf_ == &f) return;
    loopOf_ = &f;
    spots_.clear();
    if (!graph_ || !f.valid()) return;
    const float length = f.length();
    for (float along = 0; along < length; along += s_.sampleMetres) {
        const glm::vec3 p = f.pointAt(along);
        const RoadSpot spot = graph_->nearestEdge(p);
        if (spot.edge < 0 || spot.distance > 5.0f) continue;  // off the graph's streets
        const RoadEdge& e = graph_->edges[static_cast<size_t>(spot.edge)];
        const glm::vec3 a = graph_->nodes[static_cast<size_t>(e.a)],
                        b = graph_->nodes[static_cast<size_t>(e.b)];
        const float c = glm::dot(f.directionAt(along), flatUnit(b - a));
        if (std::abs(c) < 0.95f) continue;  // in a turn: not a place to join
        const float len = flatDistance(a, b);
        // Nor the junctions, where the loop turns and the truck turns onto it.
        if (inJunction(p)) continue;
        const RoadLeg leg = c > 0 ? RoadLeg{e.a, e.b} : RoadLeg{e.b, e.a};
        spots_.push_back({along, graph_->legIndex(leg), c > 0 ? spot.along * len : (1 - spot.along) * len});
    }
}

bool BikeHunter::inJunction(const glm::vec3& p) const {
    for (size_t n = 0; n < graph_->nodes.size(); ++n)
        if (graph_->neighbours(static_cast<int>(n)).size() > 2 && flatDistance(graph_->nodes[n], p) < 16.0f)
            return true;
    return false;
}

BikeHunter::Routes BikeHunter::routesFrom(const TruckState& truck, bool forward) const {
    Routes r;
    const RoadSpot spot = graph_->nearestEdge(truck.position);
    if (spot.edge < 0) return r;
    const RoadEdge& e = graph_->edges[static_cast<size_t>(spot.edge)];
    const glm::vec3 a = graph_->nodes[static_cast<size_t>(e.a)], b = graph_->nodes[static_cast<size_t>(e.b)];
    const float len = flatDistance(a, b);
    const bool ab = glm::dot(flat(truck.forward) * (forward ? 1.0f : -1.0f), flat(b - a)) >= 0;
    const RoadLeg leg = ab ? RoadLeg{e.a, e.b} : RoadLeg{e.b, e.a};
    r.leg = graph_->legIndex(leg);
    r.legMetres = ab ? spot.along * len : (1 - spot.along) * len;
    r.toLegEnd = len - r.legMetres;
    r.costs = graph_->legCosts(leg, s_.turnPenalty);
    return r;
}

std::optional<BikeHunter::Intercept> BikeHunter::price(const PathFollower& f, const Spot& spot,
                                                       const Routes& ahead, const Routes* behind,
                                                       float later) const {
    auto metresBy = [&](const Routes& r) {
        if (r.leg < 0 || spot.leg < 0) return INFINITY;
        if (spot.leg == r.leg && spot.legMetres > r.legMetres + 2.0f) return spot.legMetres - r.legMetres;
        return r.toLegEnd + r.costs[static_cast<size_t>(spot.leg)] + spot.legMetres;
    };
    float metres = metresBy(ahead);
    if (behind) metres = std::min(metres, metresBy(*behind) + s_.turnRoundMetres);
    if (!std::isfinite(metres)) return std::nullopt;
    return priceAt(f, spot.along, metres, later);
}

std::optional<BikeHunter::Intercept> BikeHunter::priceAt(const PathFollower& f, float along, float metres,
                                                         float later) const {
    const float length = f.length();
    const float v = std::max(f.speed, 0.1f);
    const float bikeAt = onward(f.travelled() + v * later, length);
    Intercept out;
    out.along = along;
    out.routeSeconds = metres / s_.graphSpeed;
    // A point the bike has passed: the truck turns onto the line behind it. A point it has yet to
    // pass: either the bike goes by first, with a margin for the route's error (the truck must not
    // turn onto the line just in front of it), or the truck is there well before it, on a straight
    // where it can pull over into the other lane and let the bike by.
    const bool passed = onward(bikeAt - along, length) < length / 2;
    const float bikeThere = onward(along - bikeAt, length) / v;  // seconds
    if (!passed && out.routeSeconds < bikeThere + s_.joinBehind / v + s_.joinSlack * out.routeSeconds) {
        if (out.routeSeconds + s_.ambushMargin > bikeThere || !straightAhead(f, along, 45.0f))
            return std::nullopt;
        out.seconds = bikeThere + s_.ambushSeconds;
        out.ambush = true;
        return out;
    }
    // Where the bike is, ahead of the point, when the truck gets there.
    const float gap = onward(bikeAt + v * out.routeSeconds - along, length);
    out.seconds = out.routeSeconds + gap / std::max(s_.chaseSpeed - v, 1.0f);
    return out;
}

std::optional<BikeHunter::Intercept> BikeHunter::bestIntercept(const TruckState& truck, const PathFollower& f,
                                                               float later) const {
    if (!graph_ || !f.valid()) return std::nullopt;
    learnLoop(f);
    const Routes ahead = routesFrom(truck, true);
    // Standing, the truck may turn round in the street first (the driver does when that pays).
    const bool standing = std::abs(truck.speedKmh) < 4.0f;
    const Routes behind = standing ? routesFrom(truck, false) : Routes{};
    std::optional<Intercept> best;
    for (const Spot& spot : spots_)
        if (auto i = price(f, spot, ahead, standing ? &behind : nullptr, later);
            i && (!best || i->seconds < best->seconds))
            best = i;
    return best;
}

std::optional<BikeHunter::Intercept> BikeHunter::priceIntercept(const TruckState& truck,
                                                                const PathFollower& f, float along) const {
    if (!graph_ || !f.valid()) return std::nullopt;
    learnLoop(f);
    const Spot* nearest = nullptr;
    for (const Spot& spot : spots_)
        if (!nearest || std::abs(wrapped(spot.along - along, f.length())) <
                            std::abs(wrapped(nearest->along - along, f.length())))
            nearest = &spot;
    if (!nearest) return std::nullopt;
    const bool standing = std::abs(truck.speedKmh) < 4.0f;
    const Routes behind = standing ? routesFrom(truck, false) : Routes{};
    return price(f, *nearest, routesFrom(truck, true), standing ? &behind : nullptr, 0.0f);
}

float BikeHunter::secondsToBringDown(float health, float damageRate) const {
    const float perHit = std::max(damageRate, 0.01f) * 0.33333334f;
    const float hits = std::floor(health / perHit) + 1;  // the last one takes the sliver left
    return (hits - 1) * (s_.invulnerableSeconds + 0.15f);
}

float BikeHunter::speedLimit(const PathFollower& f, float along) const {
    // Each bend of the loop ahead allows sqrt(lateral grip x radius); the truck must be able to brake
    // down to that by the time it gets there.
    float limit = s_.maxSpeed;
    constexpr float step = 2.0f;
    glm::vec3 d0 = f.directionAt(along);
    for (float ahead = 0; ahead < s_.bendLookahead; ahead += step) {
        const glm::vec3 d1 = f.directionAt(along + ahead + step);
        const float turn = std::acos(std::clamp(glm::dot(d0, d1), -1.0f, 1.0f));  // radians over `step`
        d0 = d1;
        if (turn < 1e-4f) continue;
        const float bend = std::sqrt(s_.lateralGrip * step / turn);
        limit = std::min(limit, std::sqrt(bend * bend + 2.0f * s_.brakeDecel * ahead));
    }
    return limit;
}

bool BikeHunter::straightAhead(const PathFollower& f, float from, float metres) const {
    // No turn sharper than 20 degrees over 10 m anywhere in the stretch.
    for (float a = from; a < from + metres; a += 5.0f)
        if (glm::dot(f.directionAt(a), f.directionAt(a + 10.0f)) < 0.94f) return false;
    return true;
}

void BikeHunter::decide(const TruckState& truck, const PathFollower& f, float along, float lateral,
                        bool aligned, bool manoeuvring) {
    if (mode_ == Mode::intercept && goal_ && manoeuvring) return;
    const float length = f.length();
    const float v = std::max(f.speed, 0.1f);
    const float gap = onward(f.travelled() - along, length);  // the bike ahead of the truck, round the loop
    const bool chasing = mode_ == Mode::chase;
    // On the line with the bike coming up behind: pull over and let it by, then chase it.
    const float behindBy = length - gap;
    if (mode_ == Mode::wait) {
        if (gap < 100.0f) {
            mode_ = Mode::chase, sinceHit_ = 100;
        } else if (!aligned || lateral > 9.0f) {
            mode_ = Mode::intercept, replanIn_ = 0;
        } else if (replanIn_ <= 0) {
            // Going to meet the bike elsewhere may beat waiting for it here.
            replanIn_ = s_.replanSeconds;
            const std::optional<Intercept> best = bestIntercept(truck, f);
            if (best && best->seconds + s_.switchGain < behindBy / v + s_.ambushSeconds)
                goal_ = best, mode_ = Mode::intercept;
        }
        return;
    }
    // Waiting is the plan at an ambush point however far off the bike still is (driving on to the
    // next point only creeps along the line).
    const bool atAmbush = mode_ == Mode::intercept && goal_ && goal_->ambush && gap > 100.0f &&
                          std::abs(wrapped(along - goal_->along, length)) < 20.0f;
    if (aligned && lateral < s_.onPathMetres + 1.5f && (behindBy < s_.ambushMetres || atAmbush) &&
        straightAhead(f, along, 30.0f)) {
        mode_ = Mode::wait;
        return;
    }
    // Close behind the bike, coming round onto its line will do.
    const bool near = gap < 60.0f && lateral < 6.0f;
    const bool canChase = (aligned || (near && turnedOnto_)) &&
                          lateral < (chasing ? s_.leavePathMetres : s_.onPathMetres + (near ? 1.5f : 0.0f)) &&
                          gap < length - s_.aheadMetres;
    const float chaseSeconds = gap / std::max(s_.chaseSpeed - v, 1.0f);

    const bool due = replanIn_ <= 0 || (chasing && !canChase) || (!chasing && !goal_);
    if (due) {
        replanIn_ = s_.replanSeconds;
        const std::optional<Intercept> best = bestIntercept(truck, f);
        if (goal_) goal_ = priceIntercept(truck, f, goal_->along);  // the kept plan, priced afresh
        // A new plan is taken when it saves enough, and never in a junction (a route changed there
        // turns too late for the kerb) unless the old one has failed.
        if (best &&
            (!goal_ || (best->seconds + s_.switchGain < goal_->seconds && !inJunction(truck.position))))
            goal_ = best;
    }
    if (!canChase) {
        mode_ = Mode::intercept;
    } else if (!chasing) {
        if (gap < 150.0f || !goal_ || chaseSeconds <= goal_->seconds + s_.switchGain) {
            mode_ = Mode::chase;
            sinceHit_ = 100;
        }
    } else if (due && goal_ && goal_->seconds + s_.switchGain < chaseSeconds) {
        mode_ = Mode::intercept;  // round the blocks is quicker than round the loop
    }
}

BikeHunter::Plan BikeHunter::step(const TruckState& truck, const Bike& bike, float dt, bool manoeuvring) {
    Plan plan;
    if (!bike.follower || !bike.follower->valid()) return plan;
    const PathFollower& f = *bike.follower;
    if (bike_ != &f) {
        bike_ = &f;
        lastHealth_ = bike.health;
        mode_ = Mode::intercept;
        goal_.reset();
        along_ = -1;
        replanIn_ = 0;
        sinceHit_ = 100;
    }
    if (bike.health < lastHealth_) {
        ++contacts_;
        sinceHit_ = 0;
    }
    lastHealth_ = bike.health;
    sinceHit_ += dt;
    replanIn_ -= dt;

    // Where along the loop the truck is: followed from step to step near where it was, and looked for
    // over the whole loop a few times a second while intercepting (the truck may come onto it anywhere).
    searchIn_ -= dt;
    const bool anywhere = along_ < 0 || (mode_ == Mode::intercept && searchIn_ <= 0);
    if (anywhere) searchIn_ = 0.2f;
    const float along =
        anywhere ? f.nearestAlong(truck.position) : f.nearestAlong(truck.position, along_, 25.0f);
    along_ = along;
    const float lateral = flatDistance(truck.position, f.pointAt(along));
    const float facing = glm::dot(flatUnit(truck.forward), f.directionAt(along));
    const bool aligned = facing > 0.7f;
    turnedOnto_ = facing > 0.3f;
    decide(truck, f, along, lateral, aligned, manoeuvring);

    plan.onPath = mode_ != Mode::intercept;
    if (mode_ == Mode::chase) {
        plan.controls = chase(truck, f, along, dt);
        return plan;
    }
    if (mode_ == Mode::wait) {
        plan.controls = pullOver(truck, f, along, lateral);
        return plan;
    }
    reversing_ = 0;
    stillFor_ = 0;
    if (goal_)
        plan.graphTarget = f.pointAt(goal_->along);
    else  // no graph, or nothing to reach: straight for the bike
        plan.graphTarget = bike.position;
    return plan;
}

DriveControls BikeHunter::pullOver(const TruckState& truck, const PathFollower& f, float along,
                                   float lateral) {
    // Into the other lane, 6 m to the left of the bike's line, and stand there.
    const float want = lateral < s_.pullOverMetres - 1.0f ? 4.0f : 0.0f;
    return follow(truck, f, along, want, s_.pullOverMetres);
}

DriveControls BikeHunter::follow(const TruckState& truck, const PathFollower& f, float along, float want,
                                 float leftOffset) {
    const float speed = truck.speedKmh / 3.6f;
    DriveControls c;
    const float error = want - speed;
    if (error > -0.5f && want > 0)
        c.throttle = std::clamp(0.35f * error + 0.15f, 0.0f, 1.0f);
    else
        c.brake = std::clamp(want <= 0 ? 1.0f : -0.3f * error, 0.0f, 1.0f);
    const float ahead = std::max(s_.lookahead, 0.9f * std::abs(speed));
    const glm::vec3 d = f.directionAt(along + ahead);
    const glm::vec3 to =
        flat(f.pointAt(along + ahead) - glm::vec3(d.z, 0, -d.x) * leftOffset - truck.position);
    const glm::vec3 forward = flatUnit(truck.forward);
    const glm::vec3 right(forward.z, 0, -forward.x);
    const float alpha = std::atan2(glm::dot(to, right), glm::dot(to, forward));
    const float wheel = std::atan(2.0f * s_.wheelbase * std::sin(alpha) / ahead);
    c.steer = std::clamp(wheel / s_.maxSteerRadians, -1.0f, 1.0f);
    return c;
}

DriveControls BikeHunter::chase(const TruckState& truck, const PathFollower& f, float along, float dt) {
    // The bike ahead, round the loop (a bike just behind the truck counts as touching it).
    float gap = onward(f.travelled() - along, f.length());
    if (gap > f.length() - s_.aheadMetres) gap -= f.length();
    const float speed = truck.speedKmh / 3.6f;
    const float bikeSpeed = f.speed;
    const float room = gap - s_.contactGap;  // metres from the bumper to the bike

    // Pressed against the bike once its invulnerable second is over, with no hit: the contact began
    // too early and a hit needs a new one. Drop back a moment to part from it.
    const float vulnerableIn = s_.invulnerableSeconds - sinceHit_;
    pressedFor_ = room < s_.touchRoom ? pressedFor_ + dt : 0.0f;
    if (pressedFor_ > 0.1f && vulnerableIn <= 0) partFor_ = s_.partSeconds, pressedFor_ = 0;
    partFor_ -= dt;

    // The closing speed it can still shed before the bike: sqrt(2 a d).
    auto closing = [&](float metres) { return std::sqrt(2.0f * s_.brakeDecel * std::max(metres, 0.0f)); };
    float want;
    if (room > 15.0f) {  // catching up
        want = bikeSpeed + closing(room - s_.holdGap);
    } else if (partFor_ > 0) {
        want = bikeSpeed - s_.dropBack;
    } else {
        // Time the ram: on full throttle from here, when would the truck touch the bike? Not before
        // the invulnerable second is over (that contact would be wasted and leave it pressed against
        // the bike), so until then it holds back, and it goes the moment full throttle arrives on time.
        const float u = speed - bikeSpeed;  // closing speed
        const float a = s_.rammingAccel;
        const float r = std::max(room, 0.0f);
        const float touchIn = (-u + std::sqrt(std::max(u * u + 2.0f * a * r, 0.0f))) / a;
        want = touchIn >= vulnerableIn ? bikeSpeed + s_.ramExtra : bikeSpeed - s_.dropBack;
    }
    const float cap = speedLimit(f, along);
    want = std::clamp(want, 0.0f, cap);

    DriveControls c;
    const float error = want - speed;
    if (error > -0.5f)
        c.throttle = std::clamp(0.35f * error + 0.15f, 0.0f, 1.0f);
    else
        c.brake = std::clamp(-0.3f * error, 0.0f, 1.0f);

    // Pure pursuit on the bike's line.
    const float ahead = std::max(s_.lookahead, 0.9f * std::abs(speed));
    const glm::vec3 to = flat(f.pointAt(along + ahead) - truck.position);
    const glm::vec3 forward = flatUnit(truck.forward);
    const glm::vec3 right(forward.z, 0, -forward.x);
    const float alpha = std::atan2(glm::dot(to, right), glm::dot(to, forward));
    const float wheel = std::atan(2.0f * s_.wheelbase * std::sin(alpha) / ahead);
    c.steer = std::clamp(wheel / s_.maxSteerRadians, -1.0f, 1.0f);

    // Held against something: reverse out for a moment, wheels the other way.
    if (reversing_ > 0) {
        reversing_ -= dt;
        return DriveControls{-1.0f, -c.steer, 0.0f};
    }
    stillFor_ = (want > 1.0f && std::abs(speed) < 0.5f) ? stillFor_ + dt : 0.0f;
    if (stillFor_ > s_.stuckSeconds) {
        stillFor_ = 0;
        reversing_ = s_.reverseSeconds;
    }
    return c;
}

}  // namespace binrun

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

}  // namespace

BikeHunter::Plan BikeHunter::step(const TruckState& truck, const Bike& bike, float dt) {
    Plan plan;
    if (!bike.follower || !bike.follower->valid()) return plan;
    const PathFollower& f = *bike.follower;
    if (bike_ != &f) {
        bike_ = &f;
        lastHealth_ = bike.health;
        separating_ = 0;
        onPath_ = false;
        meetAlong_ = -1;
        replanIn_ = 0;
    }
    const float length = f.length();
    const float along = f.nearestAlong(truck.position);
    const float lateral = flatDistance(truck.position, f.pointAt(along));
    const float gap = wrapped(f.travelled() - along, length);
    const bool aligned =
        glm::dot(glm::normalize(flat(truck.forward) + glm::vec3(0, 1e-6f, 0)), f.directionAt(along)) > 0.3f;

    if (bike.health < lastHealth_) {
        ++contacts_;
        separating_ = s_.separateSeconds;
    }
    lastHealth_ = bike.health;

    if (!onPath_)
        onPath_ = lateral < s_.onPathMetres && std::abs(gap) < s_.joinMetres && aligned;
    else if (lateral > s_.leavePathMetres || std::abs(gap) > 1.5f * s_.joinMetres)
        onPath_ = false;
    plan.onPath = onPath_;
    if (onPath_) {
        meetAlong_ = -1;
        plan.controls = drive(truck, bike, along, dt);
        return plan;
    }

    // Off the path: drive on the graph to a point of the path that the truck reaches before the bike.
    replanIn_ -= dt;
    const float bikeSpeed = std::max(f.speed, 0.1f);
    if (meetAlong_ < 0 || replanIn_ <= 0 || wrapped(meetAlong_ - f.travelled(), length) < 15.0f) {
        replanIn_ = 3.0f;
        meetAlong_ = f.travelled() + length / 2;
        for (float ahead = 20.0f; ahead < length - 20.0f; ahead += 10.0f) {
            const glm::vec3 p = f.pointAt(f.travelled() + ahead);
            const float truckSeconds = 1.3f * flatDistance(truck.position, p) / s_.truckSpeedGuess;
            if (truckSeconds + s_.meetMargin < ahead / bikeSpeed) {
                meetAlong_ = f.travelled() + ahead;
                break;
            }
        }
        meetAlong_ = std::fmod(meetAlong_, length);
    }
    plan.graphTarget = f.pointAt(meetAlong_);
    return plan;
}

float BikeHunter::cornerLimit(const PathFollower& f, float along) const {
    // The sharpest turn over 10 m anywhere in the next 30 m.
    float worst = 0;
    for (float a = along; a < along + 30.0f; a += 5.0f)
        worst = std::max(
            worst, std::acos(std::clamp(glm::dot(f.directionAt(a), f.directionAt(a + 10.0f)), -1.0f, 1.0f)));
    return worst > 0.35f ? s_.cornerSpeed : s_.maxSpeed;
}

DriveControls BikeHunter::drive(const TruckState& truck, const Bike& bike, float along, float dt) {
    const PathFollower& f = *bike.follower;
    const float gap = wrapped(f.travelled() - along, f.length());
    const float speed = truck.speedKmh / 3.6f;
    const float bikeSpeed = f.speed;

    // Touching the bike counts as a contact too: back off for a new hit even when the bike is still
    // invulnerable and lost nothing.
    if (separating_ <= 0 && std::abs(gap) < s_.contactGap) separating_ = s_.separateSeconds;
    separating_ -= dt;

    float want;
    if (gap >= 0)  // the bike is ahead: close in, ram, drop back
        want = separating_ > 0 ? bikeSpeed - s_.separateDelta
                               : bikeSpeed + std::clamp(0.4f * (gap - s_.contactGap), s_.ramExtra, 10.0f);
    else  // the truck is ahead: let the bike run into it, then pull away a little
        want = separating_ > 0 ? bikeSpeed + s_.separateDelta : std::max(0.0f, bikeSpeed - s_.separateDelta);
    want = std::clamp(want, 0.0f, std::min(s_.maxSpeed, cornerLimit(f, along)));

    DriveControls c;
    const float error = want - speed;
    if (error > -0.5f)
        c.throttle = std::clamp(0.35f * error + 0.15f, 0.0f, 1.0f);
    else
        c.brake = std::clamp(-0.3f * error, 0.0f, 1.0f);

    // Pure pursuit on the bike's line.
    const float ahead = std::max(s_.lookahead, 0.9f * std::abs(speed));
    const glm::vec3 to = flat(f.pointAt(along + ahead) - truck.position);
    const glm::vec3 forward = glm::normalize(flat(truck.forward) + glm::vec3(0, 1e-6f, 0));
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

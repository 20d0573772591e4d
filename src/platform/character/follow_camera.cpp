#include "platform/character/follow_camera.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/codec.h"
#include "platform/core/engine.h"
#include "platform/core/smooth_follow.h"
#include "platform/physics/layer_mask_codec.h"
#include "platform/physics/line_of_sight.h"

namespace binrun {

void FollowCamera::onStart() {
    if (target) snap();
}

namespace {
// Closer than this share of `distance`, the camera looks for a higher angle with a clear view.
constexpr float kLiftBelow = 0.6f;
constexpr float kLiftStep = 7.5f;
}  // namespace

void FollowCamera::snap() {
    yawVelocity_ = 0.0f;
    pitchVelocity_ = 0.0f;
    lastTarget_ = target->position();
    place(target->eulerAngles().y, 0.0f);
}

float FollowCamera::clearance(float pitch, float yaw) const {
    const glm::vec3 back = -(quatFromEulerDegrees({pitch, yaw, 0.0f}) * glm::vec3(0, 0, 1));
    const glm::vec3 pivot = target->position() + glm::vec3(0.0f, height, 0.0f);
    return lineOfSightDistance(pivot, back, distance + margin, lineOfSightMask) - margin;
}

bool FollowCamera::legsHidden(float pitch, float yaw, float clear) const {
    const glm::vec3 back = -(quatFromEulerDegrees({pitch, yaw, 0.0f}) * glm::vec3(0, 0, 1));
    const glm::vec3 pivot = target->position() + glm::vec3(0.0f, height, 0.0f);
    const glm::vec3 legs = target->position() + glm::vec3(0.0f, 0.3f * height, 0.0f);
    const glm::vec3 toEye = pivot + back * std::max(clear, 0.1f) - legs;
    const float length = glm::length(toEye);
    return lineOfSightDistance(legs, toEye / length, length, lineOfSightMask) < length - 1e-3f;
}

void FollowCamera::place(float yaw, float dt) {
    // The lowest angle from `Angle` up that sees the character from far enough, its legs as well as
    // its head (the look at the pivot can pass just over a wall or the eaves that hide the rest);
    // rising is quick so the camera is over the wall before it reaches the character, settling back
    // is slow.
    float wanted = Angle;
    float wantedClear = clearance(wanted, yaw);
    while (wanted < maxAngle &&
           (wantedClear < kLiftBelow * distance || legsHidden(wanted, yaw, wantedClear))) {
        wanted = std::min(wanted + kLiftStep, maxAngle);
        wantedClear = clearance(wanted, yaw);
    }
    if (dt <= 0.0f) {
        pitch_ = wanted;
    } else {
        const float smoothTime = wanted > pitch_ ? 0.12f : 0.6f;
        pitch_ = smoothDamp(pitch_, wanted, pitchVelocity_, smoothTime, dt);
    }
    // Where the angle settled on the one it looked at, that look's distance serves.
    const float clear = pitch_ == wanted ? wantedClear : clearance(pitch_, yaw);
    GameObject& camera = gameObject();
    camera.setEulerAngles({pitch_, yaw, 0.0f});
    const glm::vec3 pivot = target->position() + glm::vec3(0.0f, height, 0.0f);
    camera.setPosition(pivot - camera.forward() * std::max(clear, 0.1f));
}

void FollowCamera::onLateUpdate() {
    if (!target) return;
    const float dt = engine().time().deltaTime;
    const glm::vec3 now = target->position();
    glm::vec3 moved = now - lastTarget_;
    moved.y = 0.0f;
    lastTarget_ = now;
    if (glm::length(moved) > 5.0f) return snap();  // a jump through a portal
    const float yaw = gameObject().eulerAngles().y;
    const float heading = target->eulerAngles().y;
    float next = yaw;
    const bool walking = dt > 0.0f && glm::length(moved) > 0.3f * dt;
    if (walking && std::abs(deltaAngle(yaw, heading)) < 100.0f)
        next = smoothDampAngle(yaw, heading, yawVelocity_, smooth, dt);
    else
        yawVelocity_ = 0.0f;
    place(next, dt);
}

void FollowCamera::reflect(Reflect<FollowCamera>& r) {
    r.field("target", &FollowCamera::target);
    r.field("distance", &FollowCamera::distance);
    r.field("height", &FollowCamera::height);
    r.field("Angle", &FollowCamera::Angle);
    r.field("smooth", &FollowCamera::smooth);
    r.field("margin", &FollowCamera::margin);
    r.field("maxAngle", &FollowCamera::maxAngle);
    r.field("lineOfSightMask", &FollowCamera::lineOfSightMask);
    r.op("snap", &FollowCamera::snap);
}

}  // namespace binrun

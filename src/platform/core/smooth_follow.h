#pragma once
// Small motion helpers for followers such as the chase camera.

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace binrun {

/// The signed difference `to - from` in degrees, taken along the shorter arc: -180..180.
inline float deltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

/// One step of critically damped smoothing from `current` towards `target` (a spring that arrives
/// in about `smoothTime` seconds without overshoot). `velocity` carries the state between steps.
inline float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                        float maxSpeed = std::numeric_limits<float>::infinity()) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never pass the target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = dt > 0.0f ? (output - originalTarget) / dt : 0.0f;
    }
    return output;
}

/// smoothDamp for angles in degrees: turns along the shorter arc (350 to 10 goes through 0).
inline float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
    return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, dt);
}

/// Moves `from` straight towards `to` by at most `maxStep`; arrives exactly when closer than that.
inline glm::vec3 moveTowards(glm::vec3 from, glm::vec3 to, float maxStep) {
    const glm::vec3 d = to - from;
    const float length = glm::length(d);
    if (length <= maxStep || length == 0.0f) return to;
    return from + d / length * maxStep;
}

/// Normalised linear blend of two rotations, `t` clamped to 0..1, along the shorter way round.
inline glm::quat lerpRotation(const glm::quat& a, glm::quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(a * (1.0f - t) + b * t);
}

}  // namespace binrun

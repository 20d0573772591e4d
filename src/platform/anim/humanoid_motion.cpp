#include "platform/anim/humanoid_motion.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

namespace binrun {

namespace {

// Signs of the rest pose's axes, so the motions below read as a body moves: a limb hanging down
// swings forward with a negative pitch, a spine leans forward and a head looks down with a positive
// one, and an arm lifts away from the body with a roll towards its own side.
constexpr float kForward = -1.0f;  // pitch of a hanging limb swinging forward
constexpr float kBend = 1.0f;      // pitch of a knee folding back (an elbow folds the other way)

void add(HumanoidPose& p, HumanBone b, glm::vec3 degrees, float weight = 1.0f) {
    p.turn[boneIndex(b)] += degrees * weight;
}

void idle(HumanoidPose& p, float clock) {
    const float breath = std::sin(glm::two_pi<float>() * 0.3f * clock);
    add(p, HumanBone::Spine, {2.0f + 1.0f * breath, 0, 0});
    add(p, HumanBone::Head, {-1.0f * breath, 0, 0});
    add(p, HumanBone::LeftUpperArm, {kForward * 2.0f * breath, 0, -6.0f});
    add(p, HumanBone::RightUpperArm, {kForward * 2.0f * breath, 0, 6.0f});
    add(p, HumanBone::LeftLowerArm, {kForward * 10.0f, 0, 0});
    add(p, HumanBone::RightLowerArm, {kForward * 10.0f, 0, 0});
    add(p, HumanBone::LeftLowerLeg, {kBend * 2.0f, 0, 0});
    add(p, HumanBone::RightLowerLeg, {kBend * 2.0f, 0, 0});
}

void walk(HumanoidPose& p, float phase, float speed, float w) {
    const float k = std::clamp(speed / 1.4f, 0.3f, 1.6f);  // 1 at an ordinary walk
    const float angle = glm::two_pi<float>() * phase;
    const float s = std::sin(angle), c = std::cos(angle);
    // The left leg swings forward while c > 0, the right half a cycle later; a knee lifts in its swing.
    add(p, HumanBone::LeftUpperLeg, {kForward * 26.0f * k * s, 0, 0}, w);
    add(p, HumanBone::RightUpperLeg, {kForward * -26.0f * k * s, 0, 0}, w);
    add(p, HumanBone::LeftLowerLeg, {kBend * (4.0f + 42.0f * k * std::max(0.0f, c)), 0, 0}, w);
    add(p, HumanBone::RightLowerLeg, {kBend * (4.0f + 42.0f * k * std::max(0.0f, -c)), 0, 0}, w);
    add(p, HumanBone::LeftFoot, {kBend * -10.0f * k * std::max(0.0f, c), 0, 0}, w);
    add(p, HumanBone::RightFoot, {kBend * -10.0f * k * std::max(0.0f, -c), 0, 0}, w);
    // Arms swing against the legs.
    add(p, HumanBone::LeftUpperArm, {kForward * -22.0f * k * s, 0, -3.0f}, w);
    add(p, HumanBone::RightUpperArm, {kForward * 22.0f * k * s, 0, 3.0f}, w);
    add(p, HumanBone::LeftLowerArm, {kForward * (12.0f + 10.0f * k), 0, 0}, w);
    add(p, HumanBone::RightLowerArm, {kForward * (12.0f + 10.0f * k), 0, 0}, w);
    // The body leans into the walk and the shoulders turn against the hips.
    add(p, HumanBone::Spine, {3.0f + 4.0f * k, 5.0f * k * s, 0}, w);
    add(p, HumanBone::Hips, {0, -5.0f * k * s, 0}, w);
    // Lowest with the legs apart, highest as one passes the other.
    p.hipsOffset.y += w * (-0.035f * k * s * s + 0.01f * k);
}

void pick(HumanoidPose& p, float u) {
    const float e = glm::smoothstep(0.0f, 0.35f, u) * (1.0f - glm::smoothstep(0.6f, 1.0f, u));
    add(p, HumanBone::Spine, {48.0f, 0, 0}, e);
    add(p, HumanBone::Head, {-18.0f, 0, 0}, e);
    add(p, HumanBone::LeftUpperLeg, {kForward * 40.0f, 0, 0}, e);
    add(p, HumanBone::RightUpperLeg, {kForward * 40.0f, 0, 0}, e);
    add(p, HumanBone::LeftLowerLeg, {kBend * 62.0f, 0, 0}, e);
    add(p, HumanBone::RightLowerLeg, {kBend * 62.0f, 0, 0}, e);
    add(p, HumanBone::LeftFoot, {kBend * -22.0f, 0, 0}, e);
    add(p, HumanBone::RightFoot, {kBend * -22.0f, 0, 0}, e);
    add(p, HumanBone::LeftUpperArm, {kForward * 55.0f, 0, 4.0f}, e);
    add(p, HumanBone::RightUpperArm, {kForward * 55.0f, 0, -4.0f}, e);
    add(p, HumanBone::LeftLowerArm, {kForward * 12.0f, 0, 0}, e);
    add(p, HumanBone::RightLowerArm, {kForward * 12.0f, 0, 0}, e);
    p.hipsOffset.y -= 0.22f * e;
    p.hipsOffset.z -= 0.06f * e;
}

}  // namespace

void HumanoidMotion::advance(float dt, float speed) {
    dt = std::max(0.0f, dt);
    speed_ = std::max(0.0f, speed);
    clock_ = std::fmod(clock_ + dt, 1000.0f);
    phase_ = std::fmod(phase_ + dt * speed_ / std::max(0.1f, strideLength), 1.0f);
    // The walk fades in over the first half metre per second, and eases in and out over ~0.2 s.
    const float wanted = std::clamp(speed_ / 0.5f, 0.0f, 1.0f);
    walkWeight_ += (wanted - walkWeight_) * (1.0f - std::exp(-dt / 0.2f));
    if (pickTime_ >= 0.0f) {
        pickTime_ += dt;
        if (pickTime_ >= pickDuration) pickTime_ = -1.0f;
    }
}

HumanoidPose HumanoidMotion::pose() const {
    HumanoidPose p;
    HumanoidPose moving;
    idle(p, clock_);
    for (auto& t : p.turn) t *= 1.0f - walkWeight_;
    walk(moving, phase_, speed_, walkWeight_);
    for (int i = 0; i < kHumanBoneCount; ++i) p.turn[i] += moving.turn[i];
    p.hipsOffset += moving.hipsOffset;
    if (pickTime_ >= 0.0f) pick(p, pickTime_ / std::max(0.1f, pickDuration));
    return p;
}

}  // namespace binrun

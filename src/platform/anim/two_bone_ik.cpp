#include "platform/anim/two_bone_ik.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

namespace binrun {

namespace {

// The part of `v` across `axis` (a unit vector), normalised; zero when there is none to speak of.
glm::vec3 across(const glm::vec3& v, const glm::vec3& axis, float scale) {
    const glm::vec3 p = v - glm::dot(v, axis) * axis;
    const float len = glm::length(p);
    return len > 1e-4f * scale ? p / len : glm::vec3(0.0f);
}

glm::quat turnBetween(const glm::vec3& from, const glm::vec3& to) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-9f || lt < 1e-9f) return glm::quat(1, 0, 0, 0);
    return glm::rotation(from / lf, to / lt);
}

}  // namespace

TwoBoneSolution solveTwoBone(const TwoBoneChain& c, const glm::vec3& target, const glm::vec3& bendHint) {
    TwoBoneSolution s;
    const float a = glm::length(c.mid - c.root), b = glm::length(c.end - c.mid);
    const float limb = a + b;
    if (a < 1e-6f || b < 1e-6f) {  // a degenerate limb cannot bend: leave it
        s.mid = c.mid;
        s.end = c.end;
        return s;
    }
    // Which way the end should lie from the root; a target at the root keeps the limb's own direction.
    const glm::vec3 toTarget = target - c.root;
    const float wanted = glm::length(toTarget);
    glm::vec3 dir;
    if (wanted > 1e-6f * limb) {
        dir = toTarget / wanted;
    } else {
        const glm::vec3 now = c.end - c.root;
        dir = glm::length(now) > 1e-6f * limb ? glm::normalize(now) : (c.mid - c.root) / a;
    }
    // Reach clamped, with a hair of slack so the bend angle stays defined.
    const float slack = 1e-5f * limb;
    const float reach = std::clamp(wanted, std::abs(a - b) + slack, limb - slack);
    s.reached = std::abs(reach - wanted) <= 2.0f * slack;

    // The bend plane is kept: its normal comes from the limb as it is now (or from the hint when it is
    // straight), and the mid joint goes to the same side of the new line from root to end.
    const glm::vec3 nowLine = c.end - c.root;
    const glm::vec3 dirNow = glm::length(nowLine) > 1e-6f * limb ? glm::normalize(nowLine) : dir;
    glm::vec3 side = across(c.mid - c.root, dirNow, limb);
    if (side == glm::vec3(0.0f)) side = across(bendHint, dirNow, 1.0f);
    if (side == glm::vec3(0.0f)) side = across(glm::vec3(0, 0, 1), dirNow, 1.0f);
    if (side == glm::vec3(0.0f)) side = across(glm::vec3(1, 0, 0), dirNow, 1.0f);
    const glm::vec3 normal = glm::cross(dirNow, side);
    glm::vec3 bend = across(glm::cross(normal, dir), dir, 1.0f);
    if (bend == glm::vec3(0.0f)) bend = across(side, dir, 1.0f);  // the target lies along the normal
    if (bend == glm::vec3(0.0f)) bend = across(glm::vec3(0, 0, 1), dir, 1.0f);

    // Law of cosines: the angle at the root between the target line and the upper bone.
    const float cosRoot = std::clamp((a * a + reach * reach - b * b) / (2.0f * a * reach), -1.0f, 1.0f);
    const float sinRoot = std::sqrt(std::max(0.0f, 1.0f - cosRoot * cosRoot));
    s.mid = c.root + a * (cosRoot * dir + sinRoot * bend);
    s.end = c.root + reach * dir;

    s.upperTurn = turnBetween(c.mid - c.root, s.mid - c.root);
    const glm::vec3 lowerAfterUpper = s.upperTurn * (c.end - c.mid);
    s.lowerTurn = turnBetween(lowerAfterUpper, s.end - s.mid);
    return s;
}

}  // namespace binrun

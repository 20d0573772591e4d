#pragma once
// The analytic two-bone solver of arms and legs: given the joint positions of a limb (root: shoulder
// or hip, mid: elbow or knee, end: wrist or ankle) and a target for the end, it places the mid and end
// joints so that the end reaches the target with both bone lengths kept.
//
// - Reach is clamped: a target beyond the stretched limb (or closer than the folded one) gets the end
//   as near as the limb allows, on the line from the root towards the target.
// - The bend plane is kept: the mid joint stays on the side it bends to now (a knee keeps pointing
//   forward). A limb held straight has no side of its own; `bendHint` (a direction) gives it one.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace binrun {

struct TwoBoneChain {
    glm::vec3 root{0.0f}, mid{0.0f}, end{0.0f};
};

struct TwoBoneSolution {
    glm::vec3 mid{0.0f}, end{0.0f};
    bool reached = false;  // the end is at the target
    // World rotations that turn the upper bone (root-mid) and then the lower bone (mid-end) from where
    // they were to where they go: upperNew = upperTurn * upperOld, lowerNew = lowerTurn * lowerOld
    // (lowerOld being its world rotation before the upper bone turned). Shortest arcs, no twist added.
    glm::quat upperTurn{1, 0, 0, 0}, lowerTurn{1, 0, 0, 0};
};

TwoBoneSolution solveTwoBone(const TwoBoneChain& chain, const glm::vec3& target, const glm::vec3& bendHint);

}  // namespace binrun

#include "platform/anim/two_bone_ik.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace binrun {
namespace {

// A leg of 0.42 m + 0.40 m from a hip at 0.9 m, the knee a little forward (bent).
const TwoBoneChain kLeg{{0, 0.9f, 0}, {0, 0.48f, 0.03f}, {0, 0.08f, 0.0f}};

float len(const glm::vec3& v) {
    return glm::length(v);
}

TEST(TwoBoneIK, ReachableAndUnreachableGoals) {
    const float a = len(kLeg.mid - kLeg.root), b = len(kLeg.end - kLeg.mid);
    struct Case {
        const char* what;
        glm::vec3 target;
        bool reachable;
    };
    const Case cases[] = {
        {"where the foot already is", kLeg.end, true},         {"a step forward", {0, 0.2f, 0.3f}, true},
        {"up on a kerb", {0.05f, 0.3f, 0.1f}, true},           {"out to the side", {0.4f, 0.3f, 0.0f}, true},
        {"far below: too long", {0, -1.5f, 0}, false},         {"far ahead: too long", {0, 0.9f, 3}, false},
        {"at the hip: too short", {0, 0.895f, 0.001f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TwoBoneSolution s = solveTwoBone(kLeg, c.target, {0, 0, 1});
        EXPECT_EQ(s.reached, c.reachable);
        // Bones keep their lengths, and the turns move the old bones onto the new ones.
        EXPECT_NEAR(len(s.mid - kLeg.root), a, 1e-4f);
        EXPECT_NEAR(len(s.end - s.mid), b, 1e-4f);
        const glm::vec3 upper = s.upperTurn * (kLeg.mid - kLeg.root);
        const glm::vec3 lower = s.lowerTurn * (s.upperTurn * (kLeg.end - kLeg.mid));
        EXPECT_NEAR(len(upper - (s.mid - kLeg.root)), 0.0f, 1e-4f);
        EXPECT_NEAR(len(lower - (s.end - s.mid)), 0.0f, 1e-4f);
        // The end is on the line from the root to the target, as far along as the limb allows.
        const glm::vec3 dir = glm::normalize(c.target - kLeg.root);
        const float along = glm::clamp(len(c.target - kLeg.root), std::abs(a - b), a + b);
        EXPECT_NEAR(len(s.end - (kLeg.root + dir * along)), 0.0f, 1e-3f);
        if (c.reachable) {
            EXPECT_NEAR(len(s.end - c.target), 0.0f, 1e-4f);
        }
        // The bend plane is kept: the knee bends across the old plane's normal (-x), to the side
        // that turns forward as the leg does.
        const glm::vec3 normal(-1, 0, 0);
        const glm::vec3 bend = (s.mid - kLeg.root) - glm::dot(s.mid - kLeg.root, dir) * dir;
        if (len(bend) > 1e-3f) {
            EXPECT_NEAR(glm::dot(glm::normalize(bend), normal), 0.0f, 1e-3f);
            EXPECT_GT(glm::dot(glm::normalize(bend), glm::normalize(glm::cross(normal, dir))), 0.999f);
        }
    }
}

TEST(TwoBoneIK, StraightLimbBendsTowardsTheHint) {
    const TwoBoneChain straight{{0, 0.9f, 0}, {0, 0.48f, 0}, {0, 0.08f, 0}};
    for (const glm::vec3 hint : {glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), glm::vec3(1, 0, 0)}) {
        const TwoBoneSolution s = solveTwoBone(straight, {0, 0.4f, 0}, hint);
        EXPECT_TRUE(s.reached);
        EXPECT_NEAR(len(s.end - glm::vec3(0, 0.4f, 0)), 0.0f, 1e-4f);
        EXPECT_GT(glm::dot(s.mid - glm::vec3(0, s.mid.y, 0), hint), 0.1f);
    }
}

TEST(TwoBoneIK, DegenerateInputsLeaveTheLimbSane) {
    // A target at the root keeps the limb's direction, folded as far as it goes.
    const TwoBoneSolution atRoot = solveTwoBone(kLeg, kLeg.root, {0, 0, 1});
    EXPECT_FALSE(atRoot.reached);
    EXPECT_LT(atRoot.end.y, kLeg.root.y);
    EXPECT_FALSE(std::isnan(atRoot.mid.x) || std::isnan(atRoot.end.y));
    // A limb with a bone of no length is left as it is.
    const TwoBoneChain broken{{0, 1, 0}, {0, 1, 0}, {0, 0.5f, 0}};
    const TwoBoneSolution s = solveTwoBone(broken, {0, 0, 1}, {0, 0, 1});
    EXPECT_EQ(s.end, broken.end);
}

}  // namespace
}  // namespace binrun

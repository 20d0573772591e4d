// The humanoid figure, its procedural motions and the IK pass, on a figure built in code.

#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/anim/animation_system.h"
#include "platform/anim/humanoid_figure.h"
#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;

namespace {

void registerTypes(Registry& r) {
    registerAnimTypes(r);
}

// Sets the goals a test asks for, in the IK pass of its object.
struct GoalSetter : Component {
    std::function<void(Animator&)> set;
    void onAnimatorIK(int) override {
        if (set) set(*getComponent<Animator>());
    }
};

struct Figure {
    Figure() {
        person = world.engine->createObject("Person");
        person->addComponent<Animator>();
        person->addComponent<HumanoidFigure>();
        goals = person->addComponent<GoalSetter>();
        world.frames(1);
    }
    Animator& animator() const { return *person->getComponent<Animator>(); }
    GameObject* bone(HumanBone b) const { return animator().getBoneTransform(b); }
    glm::vec3 at(HumanBone b) const { return bone(b)->position(); }
    // Degrees the upper leg points away from straight down, forward positive.
    float legSwing(HumanBone upperLeg) const {
        const glm::vec3 d = glm::normalize(
            at(upperLeg == HumanBone::LeftUpperLeg ? HumanBone::LeftLowerLeg : HumanBone::RightLowerLeg) -
            at(upperLeg));
        return glm::degrees(std::atan2(d.z, -d.y));
    }

    TestWorld world{registerTypes};
    GameObject* person = nullptr;
    GoalSetter* goals = nullptr;
};

TEST(Humanoid, BonesAreFoundByNameAndTheFigureStandsOnItsFeet) {
    Figure f;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        SCOPED_TRACE(std::string(kHumanBoneNames[i]));
        ASSERT_NE(f.animator().getBoneTransform(static_cast<HumanBone>(i)), nullptr);
        EXPECT_EQ(f.animator().getBoneTransform(static_cast<HumanBone>(i))->name, kHumanBoneNames[i]);
    }
    EXPECT_EQ(f.animator().headBone(), f.bone(HumanBone::Head));
    EXPECT_NEAR(f.at(HumanBone::Head).y, 1.5f, 0.1f);
    EXPECT_NEAR(f.at(HumanBone::LeftFoot).y, 0.08f, 0.05f);
    EXPECT_LT(f.at(HumanBone::LeftHand).x, 0.0f);  // +X is the figure's right
    EXPECT_GT(f.at(HumanBone::RightHand).x, 0.0f);

    // A copy carries its own skeleton (not a second one) and its animator finds that one.
    GameObject* copy = f.world.engine->instantiate(*f.person);
    copy->setPosition({5, 0, 0});
    f.world.frames(1);
    int hips = 0;
    for (GameObject* c : copy->children()) hips += c->name == "Hips";
    EXPECT_EQ(hips, 1);
    GameObject* head = copy->getComponent<Animator>()->headBone();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->root(), copy);
}

TEST(Humanoid, WalkSwingsWiderAndFasterWithSpeed) {
    struct Result {
        float swing;
        int cycles;
    };
    auto walkFor = [](float speed) {
        Figure f;
        float widest = 0.0f;
        int cycles = 0;
        float lastPhase = 0.0f;
        for (int i = 0; i < 180; ++i) {  // 3 s, straight ahead
            f.person->translate({0, 0, speed / 60.0f});
            f.world.frames(1);
            if (i > 60) widest = std::max(widest, std::abs(f.legSwing(HumanBone::LeftUpperLeg)));
            cycles += f.animator().motion().phase() < lastPhase;
            lastPhase = f.animator().motion().phase();
        }
        EXPECT_NEAR(f.animator().groundSpeed(), speed, 0.05f + 0.02f * speed);
        return Result{widest, cycles};
    };
    const Result standing = walkFor(0.0f), walking = walkFor(1.4f), running = walkFor(3.0f);
    EXPECT_LT(standing.swing, 3.0f);
    EXPECT_GT(walking.swing, 15.0f);
    EXPECT_GT(running.swing, walking.swing + 5.0f);
    EXPECT_EQ(standing.cycles, 0);
    EXPECT_NEAR(walking.cycles, 3, 1);  // one stride of 1.4 m a second
    EXPECT_GT(running.cycles, walking.cycles);
}

TEST(Humanoid, PickUpGestureStartsOnTheMessageAndEnds) {
    Figure f;
    const float standingHead = f.at(HumanBone::Head).y;
    EXPECT_EQ(f.world.engine->sendMessage(*f.person, "G_pick"), 1);
    EXPECT_TRUE(f.animator().picking());
    f.world.seconds(0.7);
    EXPECT_LT(f.at(HumanBone::Head).y, standingHead - 0.3f);  // bowed down
    EXPECT_LT(f.at(HumanBone::LeftHand).y, 0.6f);             // reaching low
    f.world.seconds(1.0);
    EXPECT_FALSE(f.animator().picking());
    EXPECT_NEAR(f.at(HumanBone::Head).y, standingHead, 0.02f);
}

TEST(Humanoid, LimbGoalsPlaceHandsAndFeetWithTheirWeights) {
    Figure f;
    const glm::vec3 restHand = f.at(HumanBone::RightHand);
    const glm::vec3 reach{0.35f, 1.2f, 0.35f};  // in front, within the arm's length
    const glm::quat palmDown = glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0));
    f.goals->set = [&](Animator& a) {
        a.setIKPositionWeight(AvatarIKGoal::RightHand, 1);
        a.setIKPosition(AvatarIKGoal::RightHand, reach);
        a.setIKRotationWeight(AvatarIKGoal::RightHand, 1);
        a.setIKRotation(AvatarIKGoal::RightHand, palmDown);
        a.setIKPositionWeight(AvatarIKGoal::LeftFoot, 1);
        a.setIKPosition(AvatarIKGoal::LeftFoot, {-0.1f, 0.3f, 0.2f});  // up on a step
    };
    f.world.frames(1);
    EXPECT_NEAR(glm::length(f.at(HumanBone::RightHand) - reach), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(f.at(HumanBone::LeftFoot) - glm::vec3(-0.1f, 0.3f, 0.2f)), 0.0f, 1e-3f);
    // The rotation goal is the hand's pose relative to the body: the figure faces +Z unturned.
    EXPECT_NEAR(std::abs(glm::dot(f.bone(HumanBone::RightHand)->rotation(), palmDown)), 1.0f, 1e-4f);
    // The knee still points forward, the elbow back.
    EXPECT_GT(f.at(HumanBone::LeftLowerLeg).z, 0.2f);
    EXPECT_LT(f.at(HumanBone::RightLowerArm).z, reach.z);

    // Out of reach: the arm stretches straight towards it.
    f.goals->set = [&](Animator& a) {
        a.setIKPositionWeight(AvatarIKGoal::RightHand, 1);
        a.setIKPosition(AvatarIKGoal::RightHand, {3, 1.4f, 0});
    };
    f.world.frames(1);
    const glm::vec3 shoulder = f.at(HumanBone::RightUpperArm);
    const float arm = glm::length(f.at(HumanBone::RightLowerArm) - shoulder) +
                      glm::length(f.at(HumanBone::RightHand) - f.at(HumanBone::RightLowerArm));
    EXPECT_NEAR(glm::length(f.at(HumanBone::RightHand) - shoulder), arm, 1e-3f);
    EXPECT_GT(glm::dot(glm::normalize(f.at(HumanBone::RightHand) - shoulder),
                       glm::normalize(glm::vec3(3, 1.4f, 0) - shoulder)),
              0.9999f);

    // Half weight: half way from the animated hand to the goal.
    f.goals->set = [&](Animator& a) {
        a.setIKPositionWeight(AvatarIKGoal::RightHand, 0.5f);
        a.setIKPosition(AvatarIKGoal::RightHand, restHand + glm::vec3(0, 0.2f, 0.2f));
    };
    f.world.frames(1);
    EXPECT_NEAR(glm::length(f.at(HumanBone::RightHand) - (restHand + glm::vec3(0, 0.1f, 0.1f))), 0.0f, 0.02f);

    // Goals hold for one pass: set nothing and the animation has the hand again.
    f.goals->set = nullptr;
    f.world.frames(1);
    EXPECT_NEAR(glm::length(f.at(HumanBone::RightHand) - restHand), 0.0f, 0.02f);
}

TEST(Humanoid, HeadLooksAtTheTargetWithinANaturalRange) {
    Figure f;
    glm::vec3 target;
    f.goals->set = [&](Animator& a) {
        a.setLookAtWeight(1);
        a.setLookAtPosition(target);
    };
    auto headTurn = [&] {
        const glm::vec3 fwd = f.bone(HumanBone::Head)->forward();
        return glm::degrees(std::atan2(fwd.x, fwd.z));
    };
    const glm::vec3 eyes = f.at(HumanBone::Head) + glm::vec3(0, 0.15f, 0);
    target = eyes + glm::vec3(1, 0, 1);  // 45 degrees to the right
    f.world.frames(1);
    EXPECT_NEAR(headTurn(), 45.0f, 4.0f);
    target = eyes + glm::vec3(-1, 0, -0.2f);  // behind on the left: as far as a neck turns
    f.world.frames(1);
    EXPECT_NEAR(headTurn(), -70.0f, 4.0f);
    target = eyes + glm::vec3(0, -5, 0.1f);  // straight down at the feet
    f.world.frames(1);
    EXPECT_NEAR(glm::degrees(std::asin(-f.bone(HumanBone::Head)->forward().y)), 45.0f, 6.0f);
}

}  // namespace

// GenericIks, transform_l and lookAtTargetZ on a humanoid built in code.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "app/component_registry.h"
#include "level_run/gameController.h"
#include "platform/anim/animator.h"
#include "platform/anim/humanoid_figure.h"
#include "player/GenericIks.h"
#include "player/lookAtTargetZ.h"
#include "player/transform_l.h"
#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;
using Goal = AvatarIKGoal;

namespace {

// Runs GenericIks, transform_l and lookAtTargetZ in small code-built worlds and checks the IK
// weights, goals and facing directions they leave behind. registerTypes is handed to each
// TestWorld so that the components can be created. The IK tests share Character, set targets on
// its GenericIks, run frames and read the result back from the Animator. The transform_l test also
// goes through the static gameController::instance, which it sets before the first frame and
// clears at the end.
void registerTypes(Registry& r) {
    registerAnimTypes(r);
    registerLevelRunTypes(r);
    registerPlayerTypes(r);
}

struct Character {
    Character() {
        person = world.engine->createObject("Person");
        animator = person->addComponent<Animator>();
        person->addComponent<HumanoidFigure>();
        iks = person->addComponent<GenericIks>();
        iks->animator = animator;
    }
    // The default rotation is the identity, w first.
    GameObject* target(const char* name, glm::vec3 at, glm::quat rotation = {1, 0, 0, 0}) {
        GameObject* o = world.engine->createObject(name);
        o->setPosition(at);
        o->setRotation(rotation);
        return o;
    }
    // Its initializer runs before the constructor body, which already needs the engine. The
    // pointers below refer to objects created in this world and must not be used after it.
    TestWorld world{registerTypes};
    GameObject* person;
    Animator* animator;
    GenericIks* iks;
};

TEST(GenericIks, SetTargetsGetFullWeightsAndOthersAreLeftAlone) {
    Character c;
    const glm::quat turned = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
    c.iks->leftHandIK = c.target("LH", {-0.3f, 1.1f, 0.3f}, turned);
    c.iks->rightFootIK = c.target("RF", {0.1f, 0.2f, 0.2f});
    c.world.frames(2);
    const Animator& a = *c.animator;
    EXPECT_EQ(a.getIKPositionWeight(Goal::LeftHand), 1.0f);
    EXPECT_EQ(a.getIKRotationWeight(Goal::LeftHand), 1.0f);
    EXPECT_EQ(a.getIKPosition(Goal::LeftHand), glm::vec3(-0.3f, 1.1f, 0.3f));
    // q and -q are the same rotation, so only the size of the dot product counts.
    EXPECT_NEAR(std::abs(glm::dot(a.getIKRotation(Goal::LeftHand), turned)), 1.0f, 1e-5f);
    EXPECT_EQ(a.getIKPositionWeight(Goal::RightFoot), 1.0f);
    for (Goal g : {Goal::RightHand, Goal::LeftFoot}) {
        EXPECT_EQ(a.getIKPositionWeight(g), 0.0f);
        EXPECT_EQ(a.getIKRotationWeight(g), 0.0f);
    }
    EXPECT_EQ(a.lookAtWeight(), 0.0f);
    // And the hand is there.
    EXPECT_NEAR(
        glm::length(a.getBoneTransform(HumanBone::LeftHand)->position() - glm::vec3(-0.3f, 1.1f, 0.3f)), 0.0f,
        1e-3f);
}

TEST(GenericIks, HeadOnlyChangesOnlyTheLookAtAndDoNowFalseNothing) {
    Character c;
    c.iks->HEAD_IK = c.target("Look", {2, 1.6f, 2});
    c.world.frames(2);
    EXPECT_EQ(c.animator->lookAtWeight(), 1.0f);
    EXPECT_EQ(c.animator->lookAtPosition(), glm::vec3(2, 1.6f, 2));
    for (Goal g : {Goal::LeftHand, Goal::RightHand, Goal::LeftFoot, Goal::RightFoot})
        EXPECT_EQ(c.animator->getIKPositionWeight(g), 0.0f);

    // The head target stays set and its weight was 1 a frame ago, so a weight of 0 now shows that
    // the earlier pass does not linger.
    c.iks->doNow = false;
    c.iks->leftHandIK = c.target("LH", {-0.3f, 1.1f, 0.3f});
    c.world.frames(1);
    EXPECT_EQ(c.animator->lookAtWeight(), 0.0f);
    EXPECT_EQ(c.animator->getIKPositionWeight(Goal::LeftHand), 0.0f);
}

TEST(GenericIks, MissingAnimatorStopsOnlyItsPass) {
    Character c;
    c.iks->animator = nullptr;
    c.iks->HEAD_IK = c.target("Look", {2, 1.6f, 2});
    c.world.frames(3);
    int lines = 0;
    // Three frames ran but a single line is expected, so the failure must not be reported again on
    // every frame.
    for (const auto& l : c.world.log.lines()) lines += l.find("GenericIks.onAnimatorIK") != std::string::npos;
    EXPECT_EQ(lines, 1);
    // Character keeps its own pointer to the animator, so it can still be read after the one in
    // GenericIks was cleared.
    EXPECT_EQ(c.animator->lookAtWeight(), 0.0f);
}

TEST(TransformL, FacesTheCurrentPlayersHeadFromStart) {
    Character c;
    GameObject* level = c.world.engine->createObject("Level");
    level->setActive(false);  // a controller that only names the player
    auto* controller = level->addComponent<gameController>();
    controller->currentPlayer = c.person;
    gameController::instance = controller;
    auto* watcher = c.world.engine->createObject("Camera")->addComponent<transform_l>();
    watcher->gameObject().setPosition({0, 3, 6});
    c.world.frames(1);
    ASSERT_EQ(watcher->head.get(), c.animator->headBone());
    EXPECT_EQ(watcher->target_.get(), c.person);
    // Moved after the watcher has found the head, so it has to follow the current position and not
    // the one it started with.
    c.person->setPosition({4, 0, 0});
    c.world.frames(1);
    const glm::vec3 toHead =
        glm::normalize(c.animator->headBone()->position() - watcher->gameObject().position());
    // A dot product of 0.999 allows about 2.6 degrees of error.
    EXPECT_GT(glm::dot(watcher->gameObject().forward(), toHead), 0.999f);
    // The instance is static and outlives this test, while the controller goes with the world;
    // clearing it keeps later tests from seeing it.
    gameController::instance.reset();
}

TEST(LookAtTargetZ, TurningModes) {
    struct Case {
        lookAtTargetZ::t type;
        float speed;
        float afterOneStep;  // degrees still to turn, of 90
    };
    // The def type turns fully even at speed 0. For t1 the speed sets the share turned in one
    // step: none at 0, half at 50, all at 100. The t2 case is expected not to turn at all.
    const Case cases[] = {
        {lookAtTargetZ::t::def, 0, 0},  {lookAtTargetZ::t::t1, 0, 90},   {lookAtTargetZ::t::t1, 100, 0},
        {lookAtTargetZ::t::t1, 50, 45}, {lookAtTargetZ::t::t2, 100, 90},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(k.type)) + " at " + std::to_string(k.speed));
        // A new world for each case, so the fixed step count waited on below starts afresh.
        TestWorld w(registerTypes);
        GameObject* target = w.engine->createObject("Target");
        target->setPosition({10, 0, 0});  // 90 degrees to the right of +Z
        auto* turner = w.engine->createObject("Turner")->addComponent<lookAtTargetZ>();
        turner->type = k.type;
        turner->speed = k.speed;
        turner->target = target;
        w.frames(1);  // start (and t1's pivot)
        EXPECT_EQ(static_cast<bool>(turner->xcv), k.type == lookAtTargetZ::t::t1);
        while (w.engine->time().fixedStepCount < 1) w.frames(1);
        const glm::vec3 f = turner->gameObject().forward();
        // The target lies along +X, so the angle left is the arc cosine of forward.x: 0 gives 90
        // degrees, 0.707 gives 45. Rounding can push a unit vector's x just past 1, where acos
        // returns NaN, hence the clamp.
        const float left = glm::degrees(std::acos(std::clamp(f.x, -1.0f, 1.0f)));
        EXPECT_NEAR(left, k.afterOneStep, 2.0f);  // nlerp halves the angle closely enough
    }
}

}  // namespace

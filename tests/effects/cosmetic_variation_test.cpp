/*
 * Steps small scenes frame by frame and checks a sign that turns back and forth and the masks put
 * on enemies. Each test makes its own TestWorld with the same registration function, then runs one
 * frame so that start code has run before anything is read. The enemy tests share one scene
 * builder, whose two switches decide whether there is a Head bone and whether a mask is wanted.
 * The mask pool is reached through static members of mask_placement, so a scene with a pool must
 * be loaded and started before a mask is asked for.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "effects/enemySettingScript.h"
#include "effects/mask_placement.h"
#include "effects/rotate_script.h"
#include "platform/anim/animator.h"
#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;

namespace {

void registerTypes(Registry& r) {
    registerAnimTypes(r);
    r.add<rotate_script>("rotate_script");
    r.add<mask_placement>("mask_placement");
    r.add<enemySettingScript>("enemySettingScript");
}

// Heading about the object's up axis, in degrees in (-180, 180].
float heading(const GameObject& o) {
    // Measured from +z towards +x: a forward of (0, 0, 1) gives 0 and (1, 0, 0) gives 90.
    const glm::vec3 f = o.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

TEST(RotateScriptTest, TurnsPerFrameAndReversesEveryFiveSeconds) {
    TestWorld w(registerTypes);
    auto* spin = w.engine->createObject("Sign")->addComponent<rotate_script>();
    w.frames(1);  // start: the reversal is scheduled
    const float h0 = heading(spin->gameObject());
    int framesOneWay = 0;
    // The cap of 1000 frames ends the loop if the speed never changes sign; the count check below
    // then fails instead of the test hanging.
    while (spin->speed > 0 && framesOneWay < 1000) {
        w.frames(1);
        ++framesOneWay;
    }
    // 5 s at 60 frames a second, and 0.1 degrees each of those frames, whatever the frame time.
    EXPECT_NEAR(framesOneWay, 300, 2);
    // 300 frames of 0.1 degrees make 30. The tolerance covers the two frames of slack above, 0.2
    // degrees, and some rounding.
    EXPECT_NEAR(heading(spin->gameObject()) - h0, 30.0f, 0.25f);
    int back = 0;
    while (spin->speed < 0 && back < 1000) {
        w.frames(1);
        ++back;
    }
    EXPECT_NEAR(back, 300, 2);
    EXPECT_NEAR(heading(spin->gameObject()), h0, 0.4f) << "5 s back the other way";
    // The loop also ends at speed 0 or at its cap, so this shows that a second reversal really
    // came.
    EXPECT_GT(spin->speed, 0.0f);
}

// A pool of three masks and one enemy whose skeleton may or may not have a head.
std::string enemyScene(bool withHead, bool useMask = true) {
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Masks", "components": [{"type": "mask_placement"}], "children": [
            {"name": "MaskA", "position": [5, 5, 5]}, {"name": "MaskB", "children": [{"name": "Strap"}]},
            {"name": "MaskC"}]},
        {"name": "Enemy", "position": [10, 0, 0], "components": [{"type": "Animator"},
            {"type": "enemySettingScript"}], "children": [{"name": "Hips", "children": [
                {"name": "Spine", "children": [{"name": "Neck", "position": [0, 1.6, 0]}]}]}]}
    ]})");
    // A reference into the scene, reached by position: Enemy, Hips, Spine, Neck. Reordering the
    // objects in the text above breaks these indices.
    auto& neck = scene["objects"][1]["children"][0]["children"][0]["children"][0];
    // The outer braces make a list of one child; the name and value pairs inside become its
    // object.
    if (withHead) neck["children"] = {{{"name", "Head"}, {"position", {0.0, 0.2, 0.0}}}};
    scene["objects"][1]["components"][1]["useRandomMask"] = useMask;
    return scene.dump();
}

TEST(EnemyMaskTest, MaskGoesOnTheHeadBoneAtItsOrigin) {
    TestWorld w(registerTypes);
    ASSERT_EQ(w.loadScene(enemyScene(true)), "");
    w.frames(1);
    // Only the direct children count as masks: MaskB's Strap is not a fourth.
    EXPECT_EQ(mask_placement::count, 3);
    auto* enemy = w.engine->find("Enemy")->getComponent<enemySettingScript>();
    enemy->Start1();
    EXPECT_TRUE(enemy->_animator);
    GameObject* head = w.engine->findByPath("/Enemy/Hips/Spine/Neck/Head");
    ASSERT_EQ(head->childCount(), 1u);
    GameObject* mask = head->child(0);
    EXPECT_TRUE(mask->name.rfind("Mask", 0) == 0) << mask->name;
    // MaskA stands at (5, 5, 5) in the pool, so a copy that kept its template's offset would fail
    // here.
    EXPECT_EQ(mask->localPosition(), glm::vec3(0));
    EXPECT_LT(glm::distance(mask->position(), head->position()), 1e-5f);
    EXPECT_LT(glm::length(mask->localEulerAngles()), 1e-3f);
    EXPECT_EQ(w.engine->findByPath("/Masks")->childCount(), 3u) << "the templates stay in the pool";
}

TEST(EnemyMaskTest, NoHeadBoneLogsNotFoundAndNoMaskWhenSwitchedOff) {
    TestWorld w(registerTypes);
    ASSERT_EQ(w.loadScene(enemyScene(false)), "");
    w.frames(1);
    // Counted after the start frame, so a mask that was copied but never attached would still show
    // as an extra object.
    const size_t objectsBefore = w.engine->allObjects().size();
    w.engine->find("Enemy")->getComponent<enemySettingScript>()->Start1();
    EXPECT_EQ(w.log.lines().back(), "not found");
    EXPECT_EQ(w.engine->allObjects().size(), objectsBefore);

    TestWorld w2(registerTypes);
    // This skeleton has a head, so the missing mask can only come from the switch.
    ASSERT_EQ(w2.loadScene(enemyScene(true, false)), "");
    w2.frames(1);
    w2.engine->find("Enemy")->getComponent<enemySettingScript>()->Start1();
    EXPECT_EQ(w2.engine->findByPath("/Enemy/Hips/Spine/Neck/Head")->childCount(), 0u);
}

TEST(EnemyMaskTest, EveryTemplateIsDrawnAndCopiedWithItsChildren) {
    TestWorld w(registerTypes);
    ASSERT_EQ(w.loadScene(enemyScene(true)), "");
    w.frames(1);
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) {
        GameObject* m = mask_placement::getAMask();
        ASSERT_NE(m, nullptr);
        // The copy comes without a parent; placing it under a bone is left to the caller.
        EXPECT_EQ(m->parent(), nullptr);
        if (m->name == "MaskB") {
            EXPECT_EQ(m->childCount(), 1u);
        }
        seen.insert(m->name);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"MaskA", "MaskB", "MaskC"}));
}

}  // namespace

// What the truck draws only: the arrow's chevron turned to show the camera its face, and the middle
// axle's wheels turning with the simulated ones.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "effects/chevron_facing.h"
#include "effects/drawn_wheel.h"
#include "platform/platform_types.h"
#include "support/test_world.h"

using namespace binrun;
using binrun::test::TestWorld;

namespace {

void registerTypes(Registry& r) {
    registerPlatformTypes(r);
    r.add<ChevronFacing>("ChevronFacing");
    r.add<DrawnWheel>("DrawnWheel");
}

// The arrow 4.4 m up, its pointer turned to a target, the chevron under it; a main camera.
constexpr const char* kArrow = R"({"objects": [
  {"name": "Arrow", "position": [0, 4.4, 0], "children": [
    {"name": "Pointer", "children": [
      {"name": "Chevron", "scale": [2.6, 3.0, 3.2], "components": [{"type": "ChevronFacing", "lean": 1.0}]}]}]},
  {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]}
]})";

// A direction over the ground.
glm::vec3 level(glm::vec3 v) {
    return glm::normalize(glm::vec3(v.x, 0.0f, v.z));
}

TEST(ChevronFacingTest, FaceLeansToTheCameraAndTheTipKeepsThePointersHeading) {
    struct Case {
        const char* what;
        glm::vec3 camera;  // from the arrow
        glm::vec3 target;  // from the arrow: the zone, below it
        float minFacing;   // the face's normal against the way to the camera
    };
    // Seen from the chase camera (12.5 m behind, 1.8 m above) a flat chevron shows its edge: facing 0.14.
    const Case cases[] = {
        {"chase camera, zone ahead", {0, 1.8f, -12.5f}, {0, -5, 40}, 0.7f},
        {"chase camera, zone to the right", {0, 1.8f, -12.5f}, {30, -5, 2}, 0.7f},
        {"chase camera, zone behind", {0, 1.8f, -12.5f}, {3, -5, -30}, 0.7f},
        {"chase camera, zone just ahead and below", {0, 1.8f, -12.5f}, {1, -5.5f, 3}, 0.7f},
        {"high view, zone to the left", {0, 4.6f, -14}, {-20, -5, 5}, 0.78f},
        {"straight above", {0, 20, 0.01f}, {5, -5, 5}, 0.99f},
        {"side view, a little below", {9, -1.4f, 2}, {10, -5, 10}, 0.6f},
    };
    for (const Case& c : cases) {
        TestWorld w(registerTypes);
        ASSERT_EQ(w.loadScene(kArrow), "");
        GameObject* pointer = w.engine->findByPath("/Arrow/Pointer");
        GameObject* chevron = w.engine->findByPath("/Arrow/Pointer/Chevron");
        const glm::vec3 arrow = w.engine->findByPath("/Arrow")->position();
        w.engine->findByPath("/Camera")->setPosition(arrow + c.camera);
        pointer->lookAt(arrow + c.target);
        w.frames(1);
        const glm::quat turn = chevron->rotation();
        const glm::vec3 face = turn * glm::vec3(0, 1, 0), tip = turn * glm::vec3(0, 0, 1);
        EXPECT_GT(glm::dot(face, glm::normalize(c.camera)), c.minFacing) << c.what;
        // The tip is the pointer's heading over the ground laid into the face's plane.
        EXPECT_NEAR(glm::dot(level(c.target), glm::cross(tip, face)), 0.0f, 1e-4f) << c.what;
        EXPECT_GT(glm::dot(tip, level(c.target)), 0.5f) << c.what << ": points the pointer's way";
        EXPECT_GT(face.y, 0.0f) << c.what << ": the top stays up";
        EXPECT_NEAR(chevron->lossyScale().z, 3.2f, 1e-4f) << c.what;
    }
}

TEST(ChevronFacingTest, HeadlessRunsLeaveIt) {
    TestWorld w(registerTypes);
    ASSERT_EQ(w.loadScene(kArrow), "");
    w.engine->findByPath("/Camera")->setPosition({0, 6.2f, -12.5f});
    w.engine->findByPath("/Arrow/Pointer")->lookAt({30, 0, 0});
    w.engine->setShown(false);
    w.frames(1);
    const glm::quat turn = w.engine->findByPath("/Arrow/Pointer/Chevron")->localRotation();
    EXPECT_FLOAT_EQ(turn.w, 1.0f);
}

TEST(DrawnWheelTest, TurnsAsTheSimulatedWheelDoes) {
    TestWorld w(registerTypes);
    ASSERT_EQ(w.loadScene(R"({"objects": [
      {"name": "Truck", "position": [5, 1, 5], "rotation": [0, 30, 0], "children": [
        {"name": "WheelRL", "position": [-1, -0.65, -2.4]},
        {"name": "Body", "children": [
          {"name": "WheelML", "position": [-1, -0.65, -1.2], "components": [
            {"type": "DrawnWheel", "like": "/Truck/WheelRL"}]}]}]}]})"),
              "");
    GameObject* rear = w.engine->findByPath("/Truck/WheelRL");
    GameObject* middle = w.engine->findByPath("/Truck/Body/WheelML");
    rear->setRotation(w.engine->findByPath("/Truck")->rotation() * glm::angleAxis(1.3f, glm::vec3(1, 0, 0)));
    w.frames(1);
    EXPECT_GT(std::abs(glm::dot(middle->rotation(), rear->rotation())), 0.99999f);
    EXPECT_EQ(middle->localPosition(), glm::vec3(-1, -0.65f, -1.2f));
}

}  // namespace

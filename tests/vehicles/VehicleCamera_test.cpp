// The chase camera: where it stands, the line of sight, the heading follow and the view points.

#include <gtest/gtest.h>

#include "platform/physics/physics_scene.h"
#include "vehicles/VehicleCamera.h"

namespace binrun::test {
namespace {

// A target with two view points under its child 1; a wall on the scenery layer, switched off.
// The wall faces the camera's line from the pivot 3 units out (the line is pitched 20 degrees).
constexpr const char* kScene = R"({"objects": [
  {"name": "Truck", "position": [0, 0, 0], "children": [
    {"name": "Body"},
    {"name": "Views", "children": [
      {"name": "Far", "position": [0, 2, -50], "rotation": [0, 90, 0]},
      {"name": "Side", "position": [3, 2, 0]}]}]},
  {"name": "Wall", "layer": 11, "active": false, "position": [0, 2.197, -3.289], "rotation": [20, 0, 0],
   "components": [{"type": "BoxCollider", "size": [10, 10, 1]}]},
  {"name": "Camera", "tag": "MainCamera",
   "components": [{"type": "VehicleCamera", "target": "/Truck", "cameraSwitchView": [null, null],
                   "lineOfSightMask": [11]}]}
]})";

struct CameraScene : PhysicsScene {
    CameraScene() { load(kScene); }
    VehicleCamera& camera() { return component<VehicleCamera>("/Camera"); }
    glm::vec3 cameraPosition() { return object("/Camera").position(); }
    glm::vec3 pivot() { return object("/Truck").position() + glm::vec3(0, 1, 0); }
};

TEST(VehicleCamera, ChaseViewHangsBehindAndAboveAtItsPitchAndPullsInToAWallAtOnce) {
    CameraScene s;
    s.frames(1);
    glm::vec3 offset = s.cameraPosition() - s.pivot();
    EXPECT_NEAR(offset.z, -4.698f, 1e-3f);
    EXPECT_NEAR(offset.y, 1.710f, 1e-3f);
    EXPECT_NEAR(s.object("/Camera").eulerAngles().x, 20.0f, 1e-3f);

    // The wall 3 units out puts the camera exactly on it in the same frame, and back when it goes.
    s.object("/Wall").setActive(true);
    s.frames(1);
    EXPECT_NEAR(glm::length(s.cameraPosition() - s.pivot()), 3.0f, 2e-3f);
    s.object("/Wall").setActive(false);
    s.frames(1);
    EXPECT_NEAR(glm::length(s.cameraPosition() - s.pivot()), 5.0f, 1e-4f);

    // With an empty mask nothing blocks it.
    s.object("/Wall").setActive(true);
    s.camera().lineOfSightMask = LayerMask::none();
    s.frames(1);
    EXPECT_NEAR(glm::length(s.cameraPosition() - s.pivot()), 5.0f, 1e-4f);
}

TEST(VehicleCamera, PitchIgnoresTheVehiclesSlopeAndHeadingTurnsAlongTheShorterArcThroughZero) {
    CameraScene s;
    s.object("/Truck").setEulerAngles({-15, 350, 0});  // nose up a slope, heading 350
    s.object("/Camera").setEulerAngles({20, 350, 0});
    s.frames(1);
    EXPECT_NEAR(s.object("/Camera").eulerAngles().x, 20.0f, 1e-3f);
    s.object("/Truck").setEulerAngles({-15, 10, 0});
    float previous = s.object("/Camera").eulerAngles().y;
    for (int i = 0; i < 120; ++i) {
        s.frames(1);
        const float now = s.object("/Camera").eulerAngles().y;
        const float turned = deltaHeading(previous, now);
        EXPECT_GE(turned, -1e-3f) << "frame " << i;  // never back round through 180
        EXPECT_LT(turned, 5.0f) << "frame " << i;
        previous = now;
    }
    EXPECT_NEAR(deltaHeading(previous, 10.0f), 0.0f, 0.05f);
}

TEST(VehicleCamera, ViewsCycleOneTwoChaseWithTheirRotationSmoothing) {
    struct Case {
        int vehicleNo;
        float smoothOfView2;
    };
    for (const Case c : {Case{0, 3.0f}, Case{1, 1.4f}}) {
        SCOPED_TRACE(c.vehicleNo);
        CameraScene s;
        s.engine->store().set("VehicleNo", c.vehicleNo);
        s.load(kScene);  // the number is read at creation and at start
        s.frames(1);
        VehicleCamera& cam = s.camera();
        std::vector<int> views;
        std::vector<float> smooths;
        for (int i = 0; i < 4; ++i) {
            cam.CameraSwitch();
            views.push_back(cam.view());
            smooths.push_back(cam.rotationSmooth);
        }
        EXPECT_EQ(views, (std::vector<int>{1, 2, 0, 1}));
        EXPECT_EQ(smooths, (std::vector<float>{1.4f, c.smoothOfView2, 1.4f, 1.4f}));
    }

    CameraScene s;
    s.frames(1);
    VehicleCamera& cam = s.camera();
    cam.rotationSmooth = 7.0f;
    s.engine->input().press("c");  // C steps the views but leaves the smoothing alone
    s.frames(1);
    EXPECT_EQ(cam.view(), 1);
    EXPECT_EQ(cam.rotationSmooth, 7.0f);
    // The key is the CameraSwitch binding's: the pad's Y does the same, and a remapped key replaces C.
    s.engine->input().release("c");
    s.engine->input().pressButton("y");
    s.frames(1);
    EXPECT_EQ(cam.view(), 2);
    s.engine->input().releaseButton("y");
    ASSERT_EQ(s.engine->input().map().setBinding("CameraSwitch", {"key:v"}), "");
    s.engine->input().press("c");
    s.frames(1);
    EXPECT_EQ(cam.view(), 2) << "C is no longer bound";
    s.engine->input().press("v");
    s.frames(1);
    EXPECT_EQ(cam.view(), 0);
    cam.rotationSmooth = 7.0f;

    cam.CameraSwitch(2);
    EXPECT_EQ(cam.view(), 2);
    EXPECT_EQ(cam.rotationSmooth, 3.0f);
    for (int bad : {3, -1}) {
        cam.CameraSwitch(bad);
        EXPECT_EQ(cam.view(), 0);
        EXPECT_EQ(cam.rotationSmooth, 1.4f);
    }
    EXPECT_TRUE(s.loggedContaining("no view 3"));
}

TEST(VehicleCamera, GlidesToAViewPointAtFivePointTwoUnitsASecondAndSnapsBackToTheChase) {
    CameraScene s;
    s.frames(1);
    const glm::vec3 chase = s.cameraPosition();
    VehicleCamera& cam = s.camera();
    cam.CameraSwitch(1);  // "Far", 50 units away
    glm::vec3 before = s.cameraPosition();
    for (int i = 0; i < 30; ++i) {
        s.frames(1);
        EXPECT_NEAR(glm::length(s.cameraPosition() - before), 5.2f / 60.0f, 1e-4f);
        before = s.cameraPosition();
    }
    // Turning towards the view point's rotation (90 degrees about Y), a little each frame.
    EXPECT_GT(s.object("/Camera").eulerAngles().y, 10.0f);
    EXPECT_LT(s.object("/Camera").eulerAngles().y, 89.0f);

    cam.CameraSwitch(2);  // "Side", close by: it arrives exactly
    s.seconds(3.0);
    EXPECT_LT(glm::length(s.cameraPosition() - s.object("/Truck/Views/Side").position()), 1e-5f);

    cam.CameraSwitch(0);
    s.frames(1);
    EXPECT_NEAR(glm::length(s.cameraPosition() - s.pivot()), 5.0f, 1e-4f);
    EXPECT_NEAR(s.cameraPosition().y, chase.y, 1e-3f);
}

TEST(VehicleCamera, SetTargetWithoutANewTargetKeepsTheCamera) {
    CameraScene s;
    s.frames(1);
    s.engine->store().set("VehicleNo", 2);
    s.camera().SetTarget();
    EXPECT_EQ(s.camera().storedVehicleNo(), 2);
    EXPECT_EQ(s.camera().target.get(), &s.object("/Truck"));
    s.camera().SetTarget(nullptr);
    s.frames(1);
    EXPECT_NEAR(glm::length(s.cameraPosition() - s.pivot()), 5.0f, 1e-4f);
}

}  // namespace
}  // namespace binrun::test

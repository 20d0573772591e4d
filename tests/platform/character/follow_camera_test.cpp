// The walking camera beside a wall: it rises over a wall just behind the character rather than
// pressing into the character's back, or over a wall further back that the look at the pivot clears
// but that hides the legs, and settles back to its angle when the way is clear.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/character/character_types.h"
#include "platform/character/follow_camera.h"
#include "platform/physics/physics_scene.h"

namespace binrun::test {
namespace {

// The walker faces +z; a 2.5 m wall on the scenery layer stands 1.5 m behind it, switched on.
constexpr const char* kScene = R"({"objects": [
  {"name": "Walker", "position": [0, 0, 0]},
  {"name": "Wall", "layer": 11, "position": [0, 1.25, -1.5],
   "components": [{"type": "BoxCollider", "size": [10, 2.5, 0.5]}]},
  {"name": "Camera", "components": [{"type": "FollowCamera", "target": "/Walker", "lineOfSightMask": [11]}]}
]})";

// The same walker with a 2.4 m wall 2.5 m behind: at 22 degrees and 4.2 m the look at the pivot
// passes over it at ~2.5 m, the line to the walker's legs meets it at ~2.1 m.
constexpr const char* kLowWallScene = R"({"objects": [
  {"name": "Walker", "position": [0, 0, 0]},
  {"name": "Wall", "layer": 11, "position": [0, 1.2, -2.5],
   "components": [{"type": "BoxCollider", "size": [10, 2.4, 0.2]}]},
  {"name": "Camera", "components": [{"type": "FollowCamera", "target": "/Walker", "lineOfSightMask": [11]}]}
]})";

struct FollowScene : PhysicsScene {
    explicit FollowScene(const char* scene = kScene) {
        registerCharacterTypes(registry);
        load(scene);
    }
    FollowCamera& camera() { return component<FollowCamera>("/Camera"); }
    float reach() {
        const glm::vec3 pivot = object("/Walker").position() + glm::vec3(0, camera().height, 0);
        return glm::length(object("/Camera").position() - pivot);
    }
    float pitch() { return object("/Camera").eulerAngles().x; }
};

TEST(FollowCamera, RisesOverAWallJustBehindAndSettlesBackWhenItGoes) {
    FollowScene s;
    s.frames(1);
    // At its own 22 degrees the wall would hold it 1.1 m from the pivot, inside the figure's back.
    EXPECT_GT(s.pitch(), s.camera().Angle + 1.0f);
    EXPECT_LE(s.pitch(), s.camera().maxAngle + 1e-3f);
    EXPECT_GT(s.reach(), 0.6f * s.camera().distance);

    s.object("/Wall").setActive(false);
    s.seconds(3.0f);
    EXPECT_NEAR(s.pitch(), s.camera().Angle, 0.05f);
    EXPECT_NEAR(s.reach(), s.camera().distance, 1e-3f);
}

TEST(FollowCamera, RisesWhereAWallHidesTheLegsButNotTheHead) {
    FollowScene s(kLowWallScene);
    s.frames(1);
    EXPECT_NEAR(s.reach(), s.camera().distance, 1e-3f);  // nothing between the pivot and the camera
    EXPECT_GT(s.pitch(), s.camera().Angle + 1.0f);
    EXPECT_LE(s.pitch(), s.camera().maxAngle + 1e-3f);

    s.object("/Wall").setActive(false);
    s.seconds(3.0f);
    EXPECT_NEAR(s.pitch(), s.camera().Angle, 0.05f);
}

}  // namespace
}  // namespace binrun::test

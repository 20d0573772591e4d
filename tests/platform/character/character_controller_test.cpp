// The walking character's controller against the shapes a house puts in its way: corners, slopes,
// kerbs, doorways and a door swinging shut on it.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/character/character_controller.h"
#include "platform/character/character_types.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/rigidbody.h"

namespace binrun::test {
namespace {

// Walks its CharacterController with `velocity` every physics step, as the player's input would.
class WalkWith : public Component {
  public:
    glm::vec3 velocity{0.0f};
    void onFixedUpdate() override {
        getComponent<CharacterController>()->move(velocity, engine().time().fixedDeltaTime());
    }
    static void reflect(Reflect<WalkWith>& r) { r.field("velocity", &WalkWith::velocity); }
};

struct CharacterScene : PhysicsScene {
    CharacterScene() {
        registerCharacterTypes(registry);
        registry.add<WalkWith>("WalkWith");
    }
    // A 40 m floor with its top at y = 0, the walker at `start`, and `more` objects.
    void build(glm::vec3 start, const std::string& more) {
        load(R"({"objects": [
          {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
          {"name": "Walker", "position": [)" +
             std::to_string(start.x) + "," + std::to_string(start.y) + "," + std::to_string(start.z) +
             R"(], "components": [
            {"type": "Rigidbody", "isKinematic": true},
            {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8},
            {"type": "CharacterController"}, {"type": "WalkWith"}]})" +
             (more.empty() ? "" : "," + more) + "]}");
    }
    GameObject& walker() { return object("/Walker"); }
    void walk(glm::vec3 velocity, double seconds) {
        component<WalkWith>("/Walker").velocity = velocity;
        this->seconds(seconds);
    }
    // How deep the capsule overlaps anything now (0: not at all).
    float overlap() {
        const auto& c = component<CharacterController>("/Walker");
        BodyId self = physics->bodyOf(component<Rigidbody>("/Walker"));
        float deepest = 0.0f;
        for (const QueryHit& h : physics->world().capsuleContacts(c.capsule(), 0.0f, LayerMask::all(), self))
            deepest = std::min(deepest, h.distance);
        return -deepest;
    }
};

std::string box(const std::string& name, glm::vec3 p, glm::vec3 size, glm::vec3 euler = {0, 0, 0},
                const std::string& extra = "") {
    auto v = [](glm::vec3 a) {
        return "[" + std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.z) + "]";
    };
    return R"({"name": ")" + name + R"(", "position": )" + v(p) + R"(, "rotation": )" + v(euler) +
           R"(, "components": [)" + extra + R"({"type": "BoxCollider", "size": )" + v(size) + "}]}";
}

TEST(CharacterController, StandsOnTheFloorAndFallsOntoItFromAbove) {
    CharacterScene s;
    s.build({0, 1.5f, 0}, "");
    s.seconds(1.5);
    const auto& c = s.component<CharacterController>("/Walker");
    EXPECT_TRUE(c.isGrounded());
    EXPECT_NEAR(s.walker().position().y, 0.02f, 0.01f);
    s.seconds(2);
    EXPECT_NEAR(s.walker().position().y, 0.02f, 0.01f);  // no creeping into the floor
}

// Walking into a corner stops there, still: no hammering back and forth, no slipping through.
TEST(CharacterController, WalkingIntoACornerComesToRestInsideIt) {
    struct Case {
        const char* name;
        float wallAngle;  // the second wall's turn from the first (90: a square corner)
    };
    for (const Case& k : {Case{"square", 90.0f}, Case{"narrow", 35.0f}}) {
        SCOPED_TRACE(k.name);
        CharacterScene s;
        // Wall A runs along Z at x = 2; wall B meets it at (2, 0, 2), turned by wallAngle.
        const float a = glm::radians(k.wallAngle);
        const glm::vec3 alongB(-std::sin(a), 0, -std::cos(a));  // from the corner out along B
        const glm::vec3 centreB = glm::vec3(2, 1, 2) + alongB * 3.0f;
        const float yaw = glm::degrees(std::atan2(alongB.x, alongB.z));
        // B's outer face lies on the side away from the walker, so it is shifted 0.1 further out.
        const glm::vec3 outB = glm::normalize(glm::cross(alongB, glm::vec3(0, 1, 0)));
        s.build(
            {0, 0.02f, -2},
            box("WallA", {2.1f, 1, 0}, {0.2f, 2, 8}) + "," +
                box("WallB", centreB + outB * 0.1f * (glm::dot(outB, glm::vec3(1, 0, 0)) > 0 ? 1.f : -1.f),
                    {0.2f, 2, 6}, {0, yaw, 0}));
        s.walk(glm::normalize(glm::vec3(1, 0, 1)) * 4.0f, 3.0);
        const glm::vec3 rest = s.walker().position();
        float moved = 0.0f;
        for (int i = 0; i < 60; ++i) {
            s.steps(1);
            moved = std::max(moved, glm::length(s.walker().position() - rest));
        }
        EXPECT_LT(moved, 0.005f);
        EXPECT_LT(s.overlap(), 0.01f);
        EXPECT_LT(rest.x, 2.0f - 0.3f + 0.01f);
        EXPECT_GT(rest.z, -1.0f);  // it got deep into the corner
    }
}

TEST(CharacterController, ClimbsAWalkableSlopeStandsOnItAndIsHeldBackByASteepOne) {
    // A ramp rising along +Z: 30 degrees, its foot at z = 2.
    for (float angle : {30.0f, 60.0f}) {
        SCOPED_TRACE(angle);
        CharacterScene s;
        const float r = glm::radians(angle);
        const glm::vec3 centre(0, std::sin(r) * 4 - std::cos(r) * 0.25f,
                               2 + std::cos(r) * 4 + std::sin(r) * 0.25f);
        s.build({0, 0.02f, 0}, box("Ramp", centre, {4, 0.5f, 8}, {-angle, 0, 0}));
        s.walk({0, 0, 2}, 2.5);
        const glm::vec3 up = s.walker().position();
        if (angle < 45.0f) {
            EXPECT_GT(up.y, 1.0f);
            EXPECT_TRUE(s.component<CharacterController>("/Walker").isGrounded());
            s.walk({0, 0, 0}, 2.0);  // standing still on it
            EXPECT_LT(glm::length(s.walker().position() - up), 0.01f);
            s.walk({0, 0, -2}, 0.5);  // and down again, on the ground all the way
            EXPECT_TRUE(s.component<CharacterController>("/Walker").isGrounded());
            EXPECT_LT(s.walker().position().y, up.y - 0.4f);
        } else {
            EXPECT_LT(up.y, 0.4f);
            EXPECT_LT(up.z, 2.0f);
        }
    }
}

TEST(CharacterController, StepsUpAKerbButNotAWall) {
    struct Case {
        float height;
        bool over;
    };
    for (const Case& k : {Case{0.15f, true}, Case{0.3f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE(k.height);
        CharacterScene s;
        s.build({0, 0.02f, 0}, box("Kerb", {0, k.height / 2, 4}, {6, k.height, 4}));
        s.walk({0, 0, 2}, 2.5);
        const glm::vec3 p = s.walker().position();
        if (k.over) {
            EXPECT_GT(p.z, 2.5f);
            EXPECT_NEAR(p.y, k.height + 0.02f, 0.02f);
        } else {
            EXPECT_LT(p.z, 2.0f - 0.3f + 0.01f);
            EXPECT_NEAR(p.y, 0.02f, 0.02f);
        }
    }
}

TEST(CharacterController, PassesADoorwayAtAnAngleAndNeverAClosedDoorEvenAtSpeed) {
    // A wall across Z at z = 3 with a 1 m opening at x = 0 (pieces either side).
    const std::string wall =
        box("WallL", {-3, 1, 3}, {5, 2, 0.2f}) + "," + box("WallR", {3, 1, 3}, {5, 2, 0.2f});
    {
        CharacterScene s;
        // Heading for the opening's right edge, which turns it inwards.
        s.build({0.35f, 0.02f, 0}, wall);
        s.walk(glm::normalize(glm::vec3(-0.05f, 0, 1)) * 2.0f, 4.0);
        EXPECT_GT(s.walker().position().z, 4.0f);
    }
    {
        CharacterScene s;
        s.build({0, 0.02f, 0}, wall + "," + box("Door", {0, 1, 3}, {1, 2, 0.05f}));
        for (int i = 0; i < 100; ++i) {
            s.walk({0, 0, 40}, 0.02);  // 0.8 m a step against a 5 cm door
            ASSERT_LT(s.walker().position().z, 3.0f - 0.3f) << "step " << i;
        }
    }
}

TEST(CharacterController, ADoorSwingingShutPushesTheCharacterOutInsteadOfPassingThrough) {
    CharacterScene s;
    // A 1.2 m door hinged at x = -0.6 on the line z = 0 (its pivot at the hinge), standing open along
    // +Z; shutting towards +X, its leading face meets a walker at z = 0.55 and sweeps it ahead.
    s.build({0, 0.02f, 0.55f}, R"({"name": "Hinge", "position": [-0.6, 0, 0], "rotation": [0, -90, 0],
        "components": [{"type": "Rigidbody", "isKinematic": true},
                       {"type": "BoxCollider", "center": [0.6, 1, 0], "size": [1.2, 2, 0.06]}]})");
    GameObject& hinge = s.object("/Hinge");
    for (int i = 0; i <= 90; ++i) {
        hinge.setLocalEulerAngles({0, -90.0f + static_cast<float>(i), 0});
        s.steps(2);
    }
    s.steps(5);
    const glm::vec3 p = s.walker().position();
    // Swept ahead of the door (to the -Z side of the shut door) or off its tip, never left behind it.
    EXPECT_TRUE(p.z < -0.03f - 0.3f + 0.02f || p.x > 0.6f + 0.3f - 0.02f) << p.x << " " << p.z;
    EXPECT_GT(glm::length(p - glm::vec3(0, 0.02f, 0.55f)), 0.1f);  // it was pushed
    EXPECT_LT(s.overlap(), 0.01f);
}

}  // namespace
}  // namespace binrun::test

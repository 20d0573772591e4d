// Doors that swing open ahead of the player, and portal pairs, on small scenes with real physics.

#include <gtest/gtest.h>

#include "platform/ui/text.h"
#include "player/on_foot_world.h"
#include "player/portalsPlayer.h"

namespace binrun::test {
namespace {

// A door 0.8 m ahead of the player on door layer 12, turning about its own centre so that the probe
// keeps finding it, at local angle `startY`.
std::string doorAhead(float startY) {
    return R"({"name": "Door", "layer": 12, "position": [0, 1, 0.8], "rotation": [0, )" +
           std::to_string(startY) +
           R"(, 0], "components": [{"type": "BoxCollider", "size": [0.9, 2, 0.05]}]})";
}
const std::string kDoorHandler = R"({"type": "VEPlayerTriggerHandler", "layerD": [12]})";

TEST(Doors, OpenTo98Point8PercentOf80DegreesIn76FramesAndStopOnThe77th) {
    OnFootWorld w(kDoorHandler, doorAhead(0));
    auto& doors = w.on<VEPlayerTriggerHandler>("/Player");
    GameObject& door = w.at("/Door");
    for (int i = 0; i < 10 && w.logged("DoorSwitch") == 0; ++i) w.world.frames(1);
    ASSERT_EQ(w.logged("DoorSwitch"), 1);  // the frame that found it: not moved yet
    EXPECT_TRUE(doors.localBool);
    EXPECT_NEAR(door.localEulerAngles().y, 0.0f, 1e-3f);
    w.world.frames(76);
    EXPECT_NEAR(door.localEulerAngles().y, 79.04f, 0.01f);
    EXPECT_TRUE(doors.localBool);
    // The 77th frame ends the opening without a move; the door still ahead, the probe of that same
    // frame starts the next one, from where it stands: closer still to 80.
    w.world.frames(1);
    EXPECT_NEAR(door.localEulerAngles().y, 79.04f, 0.01f);
    EXPECT_EQ(w.logged("DoorSwitch"), 2);
    EXPECT_TRUE(doors.localBool);
    EXPECT_FLOAT_EQ(doors.storeR.y, door.localEulerAngles().y);
    w.world.frames(76);
    EXPECT_NEAR(door.localEulerAngles().y, 79.04f + 0.96f * 0.988f, 0.02f);
}

TEST(Doors, ADoorAt350SwingsTheLongWayRoundThrough270) {
    OnFootWorld w(kDoorHandler, doorAhead(350));
    GameObject& door = w.at("/Door");
    for (int i = 0; i < 10 && w.logged("DoorSwitch") == 0; ++i) w.world.frames(1);
    w.world.frames(38);
    EXPECT_NEAR(door.localEulerAngles().y, 350.0f - 270.0f * 0.494f, 0.05f);  // 216.6, not through 0
    w.world.frames(38);
    EXPECT_NEAR(door.localEulerAngles().y, 350.0f - 270.0f * 0.988f, 0.05f);  // 83.2
}

TEST(Doors, ADoorLeftBehindFinishesOpeningAndNoDoorEverCloses) {
    OnFootWorld w(kDoorHandler, doorAhead(0));
    for (int i = 0; i < 10 && w.logged("DoorSwitch") == 0; ++i) w.world.frames(1);
    w.placePlayer({0, 0, -10});  // walks away at once
    w.world.seconds(12);
    EXPECT_NEAR(w.at("/Door").localEulerAngles().y, 79.04f, 0.01f);
    EXPECT_EQ(w.logged("DoorSwitch"), 1);
}

TEST(Doors, RecoverOneClosesTheDoorFiveAndAHalfSecondsLater) {
    OnFootWorld w(kDoorHandler, doorAhead(0));
    auto& doors = w.on<VEPlayerTriggerHandler>("/Player");
    for (int i = 0; i < 10 && w.logged("DoorSwitch") == 0; ++i) w.world.frames(1);
    w.placePlayer({0, 0, -10});
    w.world.frames(80);
    doors.recover_1(&w.at("/Door"));
    w.world.seconds(5.4);
    EXPECT_NEAR(w.at("/Door").localEulerAngles().y, 79.04f, 0.01f);
    w.world.seconds(3.3);
    EXPECT_FALSE(doors.bClose);
    // Three seconds of closing at the frame time a frame: most of the way back to 0.
    EXPECT_LT(w.at("/Door").localEulerAngles().y, 79.04f * 0.1f);
}

TEST(Doors, AnEmptyDoorLayerIsNamedOnceAndOpensNothing) {
    OnFootWorld w(R"({"type": "VEPlayerTriggerHandler", "layerD": []})", doorAhead(0));
    w.world.frames(30);
    EXPECT_EQ(w.logged("DoorSwitch"), 0);
    EXPECT_EQ(w.loggedStartingWith("/Player: VEPlayerTriggerHandler.layerD names no door layer"), 1);
    EXPECT_NE(w.on<VEPlayerTriggerHandler>("/Player").sceneProblem(), "");
}

// ---- portals

// Pair (A, B) and (C, D); B faces -X. Each end a trigger 3 m deep, so the arrival 1 m in front of B
// is still inside it. "Water" is a pool that is also registered as a portal end, paired with E.
const std::string kPortals = R"(
  {"name": "A", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [3, 2, 3], "isTrigger": true}]},
  {"name": "B", "position": [20, 1, 0], "rotation": [0, -90, 0],
   "components": [{"type": "BoxCollider", "size": [3, 2, 3], "isTrigger": true}]},
  {"name": "C", "position": [0, 1, 20], "components": [{"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true}]},
  {"name": "D", "position": [0, 1, 40], "components": [{"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true}]},
  {"name": "Loose", "position": [-20, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true}]},
  {"name": "Water", "tag": "water", "position": [-20, 0, 20],
   "components": [{"type": "BoxCollider", "size": [2, 1, 2], "isTrigger": true}]},
  {"name": "E", "position": [-20, 1, 40], "components": [{"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true}]},
  {"name": "Portals", "components": [{"type": "portalScript", "listFirst": ["/A", "/C", "/Water"],
                                      "listSecond": ["/B", "/D", "/E"]}]})";

TEST(Portals, TouchingAnEndPlacesThePlayerInFrontOfItsPartnerAndRearmsAfterTheDelay) {
    OnFootWorld w(R"({"type": "portalsPlayer"})", kPortals);
    w.player().setPosition({0, 0, -6});
    w.world.frames(2);
    w.placePlayer({0, 0, 0});  // into A
    glm::vec3 p = w.player().position();
    EXPECT_NEAR(p.x, 19.0f, 1e-3f);  // B at x = 20 facing -X: one metre in front
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_TRUE(w.on<portalsPlayer>("/Player").once);

    // Standing inside B, then walking out and back in within 3 s: no jump.
    w.world.seconds(1);
    w.placePlayer({24, 0, 0});
    w.placePlayer({20, 0, 0});
    EXPECT_NEAR(w.player().position().x, 20.0f, 1e-3f);

    // Re-armed after the delay: B leads back in front of A (A faces +Z).
    w.world.seconds(2.2);
    EXPECT_FALSE(w.on<portalsPlayer>("/Player").once);
    w.placePlayer({24, 0, 0});
    w.placePlayer({20, 0, 0});
    p = w.player().position();
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
    EXPECT_NEAR(p.z, 1.0f, 1e-3f);
}

TEST(Portals, AnUnregisteredTriggerChangesNothing) {
    OnFootWorld w(R"({"type": "portalsPlayer"})", kPortals);
    w.placePlayer({-20, 0, 0});
    EXPECT_NEAR(w.player().position().x, -20.0f, 1e-3f);
    EXPECT_FALSE(w.on<portalsPlayer>("/Player").once);
}

TEST(Portals, WaterThatIsAlsoAPortalJumpsAndDrownsThePlayerOnce) {
    OnFootWorld w(R"({"type": "portalsPlayer"})", kPortals);
    w.placePlayer({-20, 0, 20});
    EXPECT_NEAR(w.player().position().z, 41.0f, 1e-3f);  // in front of E
    EXPECT_FALSE(gameController::GamePlayOver);
    w.world.seconds(0.2);
    EXPECT_TRUE(gameController::GamePlayOver);
    EXPECT_EQ(w.logged("failed"), 1);
    EXPECT_EQ(w.on<Text>("/Canvas/Panels/Fail/TextFailedMessage").text, "Player is drowned !");
}

TEST(Portals, ADrowningThatArrivesAfterTheRunEndedChangesNothing) {
    OnFootWorld w(R"({"type": "portalsPlayer"})", kPortals);
    w.placePlayer({-20, 0, 20});
    gameController::instance->LevelPassed();  // another end within the 0.12 s
    w.world.seconds(0.5);
    EXPECT_EQ(w.logged("failed"), 0);
    EXPECT_EQ(w.on<gameUIController>("/Canvas").orderPass, 1);
    EXPECT_TRUE(w.at("/Canvas/Panels").child(1)->activeSelf());  // the pass panel stays
    EXPECT_EQ(w.on<Text>("/Canvas/Panels/Fail/TextFailedMessage").text, "");
}

TEST(Portals, TheFirstRegisterStaysALaterOneDestroysItsObject) {
    OnFootWorld w("", kPortals + R"(, {"name": "Late", "components": [{"type": "portalScript"}]})");
    w.world.frames(1);
    EXPECT_EQ(portalScript::instance.get(), &w.on<portalScript>("/Portals"));
    EXPECT_EQ(w.world.engine->findByPath("/Late"), nullptr);
}

TEST(Portals, ASecondListShorterThanTheFirstIsNamedAndItsSurplusEndsLeadNowhere) {
    OnFootWorld w(R"({"type": "portalsPlayer"})", R"(
      {"name": "A", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true}]},
      {"name": "B", "position": [10, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true}]},
      {"name": "Portals", "components": [{"type": "portalScript", "listFirst": ["/A", "/B"], "listSecond": ["/B"]}]})");
    EXPECT_EQ(
        w.loggedStartingWith("/Portals: portalScript.listSecond has 1 ends, fewer than the 2 of listFirst"),
        1);
    EXPECT_EQ(portalScript::instance->findAnother(&w.at("/A")), &w.at("/B"));
    EXPECT_EQ(portalScript::instance->findAnother(&w.at("/B")), &w.at("/A"));  // B as the partner at 0
    w.placePlayer({0, 0, 0});
    EXPECT_NEAR(w.player().position().x, 10.0f, 0.01f);
}

}  // namespace
}  // namespace binrun::test

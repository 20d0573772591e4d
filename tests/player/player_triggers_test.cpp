// The on-foot player's reactions to what it touches, and the pick-up gesture, on small scenes with
// real physics (the level run's fixture around a kinematic walker).

#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "player/GenericIks.h"
#include "player/anyTrigger.h"
#include "player/on_foot_world.h"
#include "player/playerTriggers.h"

namespace binrun::test {
namespace {

// Hears the gesture on the IK component's object.
struct pickProbe : Component {
    int picks = 0;
    void G_pick() { ++picks; }
    static void reflect(Reflect<pickProbe>& r) { r.op("G_pick", &pickProbe::G_pick); }
};
// Counts the calls an anyTrigger makes.
struct callCounter : Component {
    int calls = 0;
    void count() { ++calls; }
    static void reflect(Reflect<callCounter>& r) { r.op("count", &callCounter::count); }
};

struct TriggerWorld : OnFootWorld {
    explicit TriggerWorld(const std::string& more, bool withIks = true)
        : OnFootWorld(R"({"type": "playerTriggers"}, {"type": "portalsPlayer"})", more, 7, [](Registry& r) {
              r.add<pickProbe>("pickProbe");
              r.add<callCounter>("callCounter");
          }) {
        // The carried tool and the IK object, as children of the player.
        GameObject& held = *world.engine->createObject("Held", &player());
        held.addComponent<Animator>()->setEnabled(false);
        held.addComponent<AudioSource>();
        triggers().vacuumOBJ = ObjectRef(&held);
        if (withIks) {
            GameObject& figure = *world.engine->createObject("Figure", &player());
            // The player is the animated object (its IK pass reaches the triggers); the IK component
            // sits on a child, as the triggers look for it there too.
            figure.addComponent<GenericIks>()->setAnim(player().addComponent<Animator>());
            iks = figure.addComponent<pickProbe>();
        }
        gameUIController::instance->thisGameControls.pickUpButton = ObjectRef(&at("/Canvas/Controls"));
        world.frames(2);
    }
    playerTriggers& triggers() { return on<playerTriggers>("/Player"); }
    pickProbe* iks = nullptr;
};

const std::string kZones = R"(
  {"name": "Spot", "tag": "trigger", "position": [0, 1, 10], "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}]},
  {"name": "Tool", "tag": "Weapon", "position": [10, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 1], "isTrigger": true}]},
  {"name": "Pool", "tag": "water", "position": [-10, 0, 0], "components": [{"type": "BoxCollider", "size": [2, 1, 2], "isTrigger": true}]},
  {"name": "Counter", "components": [{"type": "callCounter"}]},
  {"name": "Zone", "position": [0, 1, -10], "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
     {"type": "anyTrigger", "trigFunction": [{"target": "/Counter", "component": "callCounter", "op": "count"}]}]},
  {"name": "Crate", "position": [0, 1, -20], "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}]})";

TEST(PlayerTriggers, EveryTouchLogsEnteredAndAPickUpSpotShowsTheButtonUntilLeft) {
    TriggerWorld w(kZones);
    GameObject& button = w.at("/Canvas/Controls");
    button.setActive(false);
    w.placePlayer({0, 0, 10});
    EXPECT_EQ(w.logged("entered     Spot"), 1);
    EXPECT_TRUE(button.activeSelf());
    w.placePlayer({0, 0, 0});
    EXPECT_FALSE(button.activeSelf());
    EXPECT_EQ(w.triggers().pickButton.get(), &button);  // kept
    w.placePlayer({-10, 0, 0});
    EXPECT_EQ(w.logged("entered     Pool"), 1);
}

TEST(PlayerTriggers, PickUpStartsOneGestureOfJustOverFourSecondsAndHidesTheButton) {
    TriggerWorld w(kZones);
    GameObject& button = w.at("/Canvas/Controls");
    w.placePlayer({0, 0, 10});
    ASSERT_TRUE(button.activeSelf());
    ASSERT_NE(w.triggers().GIK.get(), nullptr);  // found at the IK pass
    Input& in = w.world.engine->input();
    in.pressAction("PickUp");  // the HUD's button
    w.world.frames(3);
    EXPECT_FALSE(button.activeSelf());
    EXPECT_TRUE(w.triggers().tran);
    EXPECT_EQ(w.iks->picks, 1);
    in.press("k");  // during the gesture: ignored
    w.world.seconds(3.5);
    EXPECT_EQ(w.iks->picks, 1);
    EXPECT_TRUE(w.triggers().tran);
    // Held K: a new gesture as soon as this one is over (a little over 4 s of fixed steps).
    w.world.seconds(0.7);
    EXPECT_EQ(w.iks->picks, 2);
    in.release("k");
}

TEST(PlayerTriggers, PickUpBeforeTheIkComponentIsKnownDoesNothingAtAll) {
    TriggerWorld w(kZones, /*withIks=*/false);
    GameObject& button = w.at("/Canvas/Controls");
    w.placePlayer({0, 0, 10});
    w.world.engine->input().press("k");
    w.world.frames(5);
    EXPECT_TRUE(button.activeSelf());  // not even hidden
    EXPECT_FALSE(w.triggers().tran);
    EXPECT_EQ(w.triggers().GIK.get(), nullptr);
    w.world.engine->input().release("k");
}

TEST(PlayerTriggers, TheVacuumStartsTheCarriedToolAndPassesTheLevelSevenSecondsLater) {
    TriggerWorld w(kZones);
    w.placePlayer({10, 0, 0});
    EXPECT_FALSE(w.world.engine->findByPath("/Tool")->activeSelf());
    EXPECT_TRUE(w.at("/Player/Held").getComponent<Animator>()->enabled());
    const AudioSource& sound = *w.at("/Player/Held").getComponent<AudioSource>();
    EXPECT_TRUE(sound.loop);
    w.world.seconds(6.8);
    EXPECT_FALSE(gameController::GamePlayOver);
    w.world.seconds(0.4);
    EXPECT_TRUE(gameController::GamePlayOver);
    EXPECT_TRUE(w.at("/Canvas/Panels").child(1)->activeSelf());
}

TEST(PlayerTriggers, WaterDrownsThePlayerOnceThoughBothItsTriggersScheduleIt) {
    TriggerWorld w(kZones);
    w.placePlayer({-10, 0, 0});
    EXPECT_TRUE(w.triggers().isInvoking("drowned"));
    EXPECT_TRUE(w.on<portalsPlayer>("/Player").isInvoking("drowned"));
    EXPECT_FALSE(gameController::GamePlayOver);
    w.world.seconds(0.2);
    EXPECT_TRUE(gameController::GamePlayOver);
    EXPECT_EQ(w.logged("failed"), 1);
    EXPECT_EQ(w.on<Text>("/Canvas/Panels/Fail/TextFailedMessage").text, "Player is drowned !");
}

TEST(AnyTrigger, FiresOnEveryEntryOfThePlayerAndNeverForOthers) {
    TriggerWorld w(kZones);
    auto& counter = w.on<callCounter>("/Counter");
    GameObject& crate = w.at("/Crate");
    crate.setPosition({0, 1, -10});  // a body that is not the player
    w.world.frames(3);
    EXPECT_EQ(counter.calls, 0);
    w.placePlayer({0, 0, -10});
    EXPECT_EQ(counter.calls, 1);
    w.placePlayer({0, 0, 0});  // leaving: nothing
    EXPECT_EQ(counter.calls, 1);
    w.placePlayer({0, 0, -10});
    EXPECT_EQ(counter.calls, 2);
}

}  // namespace
}  // namespace binrun::test

/*
 * Plays the bin-collection run in a scene built in code and checks its states, rewards, countdown
 * and bin draws, then the dwell that triggers it and the pointer that looks at its target. A run
 * starts in state 1 with a zone beside a drawn bin. inTrigger() begins a timed pickup, which in
 * game type 2 leads to state 2 and a drop at the second zone, so frames must pass before the
 * outcome can be read. Game type and cash are set before the scene loads, and progress lives in
 * statics that are reset before a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <set>

#include "garbage_run/checkpoints_game.h"
#include "garbage_run/lookAtScript.h"
#include "garbage_run/playerTriggersCar.h"
#include "level_run/timeController.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/ui_types.h"
#include "platform/vehicle/vehicle_kit.h"
#include "platform/vehicle/vehicle_kit_types.h"
#include "progress/playerPrefz.h"
#include "progress/statics_.h"
#include "support/test_world.h"
#include "vehicles/controller_kit_dmk.h"

using namespace binrun;
using binrun::test::TestWorld;

namespace {

// Scene text names components by the strings given here, so a type added to runScene() must be
// registered too.
void registerTypes(Registry& r) {
    registerUiTypes(r);
    r.add<playerPrefz>("playerPrefz");
    r.add<statics_>("statics_");
    r.add<checkpoints_game>("checkpoints_game");
    r.add<playerTriggersCar>("playerTriggersCar");
    r.add<lookAtScript>("lookAtScript");
    r.add<timeController>("timeController");
    registerPhysicsTypes(r);
    registerVehicleKitTypes(r);
    r.add<controller_kit_dmk>("controller_kit_dmk");
}

// A run with `bins` bins in a row, each turned a quarter to the right (its right axis is -Z, its
// forward +X), the zones, the HUD texts, the arrow with its pointer and the two stand-ins.
std::string runScene(int bins) {
    // The ground box is 2 high and centred at y = -1, which puts its top at y = 0, the height of
    // the bins and zones.
    nlohmann::json scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Zone1", "tag": "trigger"},
        {"name": "Zone2", "tag": "trigger", "position": [0, 0, 100]},
        {"name": "Score", "components": [{"type": "Text", "text": "0"}]},
        {"name": "Cash", "components": [{"type": "Text"}]},
        {"name": "ExtraTime"},
        {"name": "Arrow", "children": [
            {"name": "Pointer", "components": [{"type": "lookAtScript", "target": "/Zone1"}]}]},
        {"name": "AnimTruck", "active": false},
        {"name": "TimerUI", "active": false},
        {"name": "Timer", "components": [{"type": "timeController", "timerUI": "/TimerUI"}]},
        {"name": "Ground", "position": [0, -1, 0], "components": [{"type": "BoxCollider", "size": [600, 2, 600]}]},
        {"name": "Truck", "layer": 8, "position": [0, 1.25, -40], "components": [{"type": "Rigidbody", "mass": 8000},
            {"type": "BoxCollider", "center": [0, 1, 0], "size": [2.5, 3.2, 8]}]},
        {"name": "Bridge", "components": [{"type": "controller_kit_dmk", "vehicle": "/Truck"}]},
        {"name": "Run", "components": [{"type": "checkpoints_game", "checkPoint1": "/Zone1",
            "checkPoint2": "/Zone2", "scoreText": "/Score", "cashText": "/Cash",
            "ExtraTimeText": "/ExtraTime", "Arrow": "/Arrow", "animTruck": "/AnimTruck"}]}
    ]})");
    // Bins stand 10 apart along X, so a zone's position tells which bin it belongs to. With bins =
    // 0 the scene has no object tagged "dustbin".
    for (int i = 0; i < bins; ++i) {
        nlohmann::json bin = nlohmann::json::object();
        bin["name"] = "Bin" + std::to_string(i);
        bin["tag"] = "dustbin";
        bin["position"] = {i * 10.0, 0.0, 0.0};
        bin["rotation"] = {0.0, 90.0, 0.0};
        scene["objects"].push_back(bin);
    }
    return scene.dump();
}

// Holds a world with physics and the vehicle kit, which the truck's body and the bridge need. The
// systems are added in the constructor, before a scene is loaded.
struct GarbageRunTest : ::testing::Test {
    GarbageRunTest() {
        w.engine->addSystem(std::make_unique<PhysicsSystem>());
        w.engine->addSystem(std::make_unique<VehicleKit>());
    }
    // Mode, state, countdown and the run's instance are static, so without this reset they would
    // carry over from the run before.
    void SetUp() override { w.registry.resetStatics(); }
    // Loads a run of game type `mode` with a balance of `cash` and lets the start sequence finish.
    void start(int mode, int bins = 40, int cash = 120) {
        // Level and cash must be set before the load, because the run takes its game type and its
        // cash text from them as it is created. Level 1, 2 or 3 gives the game type of the same
        // number.
        playerPrefz::setCurrentLevel(1, mode);
        playerPrefz::setCash(cash);
        ASSERT_EQ(w.loadScene(runScene(bins)), "");
        w.seconds(0.35);
        // Looked up anew after the load: a pointer from an earlier start() belongs to the scene
        // that was replaced.
        run = w.engine->find("Run")->getComponent<checkpoints_game>();
    }
    GameObject* obj(const char* path) { return w.engine->findByPath(path); }
    std::string text(const char* path) { return obj(path)->getComponent<Text>()->text; }
    int activeBins() {
        int n = 0;
        for (const auto& b : run->bins()) n += b.db->activeSelf() ? 1 : 0;
        return n;
    }
    // One whole pickup (and in game type 2 the drop after it), as the dwell would start it.
    void pickUp() {
        // Calls the run directly, without the 1.5 s dwell. The pickup lasts 4 s and the wait adds
        // 0.05 s, so its last step has run on return.
        run->inTrigger();
        w.seconds(4.05);
        // Outside game type 1 the run now waits for a drop, and the next inTrigger() performs it.
        // Without this the following pickUp() would start with a drop.
        if (checkpoints_game::mode != 1) {
            run->inTrigger();
            w.seconds(2.55);
        }
    }

    // The drop (inTrigger with state 2) and the whole seconds it added to the countdown.
    void dropAndMeasure(int& added, const std::function<void()>& duringDrop = {}) {
        // The countdown loses a second per game second, so the elapsed time is added back to
        // isolate the bonus. From 200, a bonus of 11 over 2.55 s leaves 208.45, and 8.45 + 2.55 =
        // 11. Rounding removes the float error.
        const float t0 = timeController::time;
        const double g0 = w.engine->time().time;
        run->inTrigger();
        // Runs before any frame has passed, so it sees what inTrigger() changes at once.
        if (duringDrop) duringDrop();
        w.seconds(2.55);
        added = static_cast<int>(std::lround(timeController::time - t0 + (w.engine->time().time - g0)));
    }

    // Whether the bridge holds the truck (its body is kinematic).
    bool held() { return obj("/Truck")->getComponent<Rigidbody>()->isKinematic; }

    TestWorld w{registerTypes};
    // Set by start() and owned by the loaded scene; null until then.
    checkpoints_game* run = nullptr;
};

TEST_F(GarbageRunTest, CreationAndStartByGameType) {
    struct Case {
        int mode;
        std::vector<int> countdown;
    };
    // An empty countdown means that the game type has no time limit: the timer must not run and
    // its time must still be 100.
    for (Case c : {Case{1, {180}}, Case{2, {220}}, Case{3, {}}}) {
        // gtest calls SetUp() once per test, but this loop starts three runs, so the statics are
        // reset by hand before the second and third.
        SetUp();
        start(c.mode);
        EXPECT_EQ(checkpoints_game::mode, c.mode);
        EXPECT_EQ(checkpoints_game::state, 1);
        EXPECT_EQ(checkpoints_game::instance.get(), run);
        EXPECT_EQ(text("/Cash"), "120$");
        const bool runs = !c.countdown.empty();
        EXPECT_EQ(timeController::instance->running(), runs) << "mode " << c.mode;
        // The countdown started 0.35 s ago, in the first frame.
        EXPECT_NEAR(timeController::time, runs ? c.countdown[0] - 0.35f : 100.0f, 0.05f) << "mode " << c.mode;
        EXPECT_FALSE(obj("/Zone2")->activeSelf());
        ASSERT_EQ(run->bins().size(), 40u);
        EXPECT_EQ(activeBins(), 1) << "only the drawn bin is shown";
    }
}

TEST_F(GarbageRunTest, ZoneStandsFiveRightAndOnePointTwoAheadOfTheDrawnBin) {
    start(1);
    const GameObject* bin = run->bins()[run->currentBinIndex()].db.get();
    ASSERT_TRUE(bin->activeSelf());
    // Turned 90 degrees: right is -Z, forward is +X.
    const glm::vec3 expected = bin->position() + glm::vec3(1.2f, 0, -5.0f);
    // Bin i stands at (10i, 0, 0), so its zone belongs at (10i + 1.2, 0, -5); for bin 3 that is
    // (31.2, 0, -5).
    EXPECT_LT(glm::distance(obj("/Zone1")->position(), expected), 1e-4f);
}

TEST_F(GarbageRunTest, PickupSequenceInGameTypeOne) {
    start(1);
    const int first = run->currentBinIndex();
    run->inTrigger();
    const float before = timeController::time;
    // Picking up: truck held, bin, zone and arrow hidden, animation on, score counted at once.
    EXPECT_TRUE(held());
    // The counter rises at once, while the text below still reads "0" until the 4 s sequence ends.
    EXPECT_EQ(run->score, 1);
    EXPECT_FALSE(run->bins()[first].db->activeSelf());
    EXPECT_TRUE(run->bins()[first].used);
    EXPECT_FALSE(obj("/Zone1")->activeSelf());
    EXPECT_FALSE(obj("/Arrow")->activeSelf());
    EXPECT_TRUE(obj("/AnimTruck")->activeSelf());
    EXPECT_EQ(text("/Score"), "0");
    w.seconds(3.9);
    EXPECT_TRUE(held()) << "still held just before 4 s";
    // Now 4.05 s after the trigger, just past the end of the pickup.
    w.seconds(0.15);
    // Seeking the next pickup: new bin, zone and arrow back, cash paid, truck free, no time added.
    EXPECT_FALSE(obj("/AnimTruck")->activeSelf());
    EXPECT_TRUE(obj("/Arrow")->activeSelf());
    EXPECT_TRUE(obj("/Zone1")->activeSelf());
    EXPECT_NE(run->currentBinIndex(), first);
    EXPECT_EQ(text("/Score"), "1");
    const int cash = playerPrefz::getCash();
    // A pickup in game type 1 pays 20 to 49, so the balance lies between 140 and 169.
    EXPECT_GE(cash, 120 + 20);
    EXPECT_LE(cash, 120 + 49);
    EXPECT_EQ(text("/Cash"), std::to_string(cash) + "$");
    EXPECT_FALSE(held());
    EXPECT_NEAR(timeController::time, before - 4.05f, 0.05f) << "no time added";
    EXPECT_EQ(checkpoints_game::state, 1);
}

TEST_F(GarbageRunTest, PickupThenDropInGameTypeTwo) {
    start(2);
    // Kept to follow the arrow's target, which moves to the drop zone after the pickup and back to
    // the pickup zone after the drop.
    auto* pointer = obj("/Arrow/Pointer")->getComponent<lookAtScript>();
    run->inTrigger();
    w.seconds(4.05);
    // Seeking drop-off: nothing paid, score text as it was, arrow on the depot.
    EXPECT_EQ(checkpoints_game::state, 2);
    EXPECT_EQ(playerPrefz::getCash(), 120);
    EXPECT_EQ(text("/Score"), "0");
    EXPECT_TRUE(obj("/Zone2")->activeSelf());
    EXPECT_FALSE(obj("/Zone1")->activeSelf());
    EXPECT_EQ(pointer->target.get(), obj("/Zone2"));
    EXPECT_FALSE(held());

    int added = 0;
    // The checks passed in run at the start of the drop, while the truck is held and both zone and
    // arrow are hidden.
    dropAndMeasure(added, [&] {
        EXPECT_TRUE(held());
        EXPECT_FALSE(obj("/Zone2")->activeSelf());
        EXPECT_FALSE(obj("/Arrow")->activeSelf());
    });
    EXPECT_EQ(checkpoints_game::state, 1);
    EXPECT_EQ(run->score, 1) << "the drop does not count again";
    EXPECT_EQ(text("/Score"), "1");
    EXPECT_GE(playerPrefz::getCash(), 120 + 20);
    // Game type 2 pays only at the drop, and up to 99 instead of 49.
    EXPECT_LE(playerPrefz::getCash(), 120 + 99);
    EXPECT_GE(added, 9);
    EXPECT_LE(added, 13);
    EXPECT_TRUE(obj("/ExtraTime")->activeSelf());
    EXPECT_TRUE(obj("/Zone1")->activeSelf());
    EXPECT_EQ(pointer->target.get(), obj("/Zone1"));
    EXPECT_FALSE(held());
    // Together with the 2.55 s inside dropAndMeasure() this is 5.0 s after the drop was triggered:
    // the notice appears as the 2.5 s drop ends and stays another 2.5 s.
    w.seconds(2.45);
    EXPECT_TRUE(obj("/ExtraTime")->activeSelf());
    w.seconds(0.1);
    EXPECT_FALSE(obj("/ExtraTime")->activeSelf()) << "the notice goes 2.5 s after the drop";
}

TEST_F(GarbageRunTest, RewardsAndExtraTimeCoverTheirWholeRanges) {
    start(2);
    std::set<int> extra;
    // If the five bonuses are equally likely, a given one is missed in 60 draws with a chance of
    // 0.8^60, about 1.5 in a million. A round takes 6.6 s and adds at least 9 s, so the countdown
    // does not run out on the way.
    for (int i = 0; i < 60; ++i) {
        run->inTrigger();
        w.seconds(4.05);
        int added = 0;
        dropAndMeasure(added);
        extra.insert(added);
    }
    EXPECT_EQ(extra, (std::set<int>{9, 10, 11, 12, 13}));
}

TEST_F(GarbageRunTest, NoBinTwiceBetweenRefillsAndTheThirtiethStaysOut) {
    start(1);
    // The set starts with the bin drawn at the start, so the 29 pickups below bring it to 30
    // different bins. insert() reports false for a repeat.
    std::set<int> drawn{run->currentBinIndex()};
    for (int i = 1; i < 30; ++i) {
        pickUp();
        EXPECT_TRUE(drawn.insert(run->currentBinIndex()).second) << "bin drawn twice at pickup " << i;
    }
    const int thirtieth = run->currentBinIndex();
    run->inTrigger();  // the 30th pickup refills, then marks its own bin
    EXPECT_EQ(run->score, 30);
    // No frame has run since the refill, so all the other bins are shown at this moment, unlike
    // during a normal search, where just the drawn one is.
    for (size_t i = 0; i < run->bins().size(); ++i) {
        const bool isLast = static_cast<int>(i) == thirtieth;
        EXPECT_EQ(run->bins()[i].used, isLast) << i;
        EXPECT_EQ(run->bins()[i].db->activeSelf(), !isLast) << i;
    }
    w.seconds(4.05);
    // The thirtieth bin was marked after the refill, so it must stay out for the next 29 draws.
    // The index is checked before pickUp(), which also covers the draw made as the sequence above
    // ended.
    for (int i = 0; i < 29; ++i) {
        EXPECT_NE(run->currentBinIndex(), thirtieth) << "draw " << i << " after the refill";
        pickUp();
    }
}

TEST_F(GarbageRunTest, SmallCityRefillsBeforeTheDrawInsteadOfLooping) {
    start(1, 3);
    // The third pickup uses up the last bin long before the refill at 30. The draw that follows
    // would find nothing unused, so the flags are cleared first and the run goes on.
    for (int i = 0; i < 3; ++i) pickUp();
    EXPECT_TRUE(
        w.log.contains("checkpoints_game: every bin was collected since the last refill: refilling early"));
    EXPECT_EQ(run->score, 3);
    EXPECT_TRUE(obj("/Zone1")->activeSelf());
}

TEST_F(GarbageRunTest, CityWithoutBinsPlacesNoZoneAndSaysSo) {
    start(1, 0);
    EXPECT_TRUE(w.log.contains("checkpoints_game: no bins tagged \"dustbin\": no pickup zone is placed"));
    // Zone1 has no position in the scene, so the origin means that the run did not move it,
    // neither at the start nor after the pickup below.
    EXPECT_EQ(obj("/Zone1")->position(), glm::vec3(0));
    pickUp();  // standing in the zone anyway counts, and draws nothing
    EXPECT_EQ(run->score, 1);
    EXPECT_EQ(obj("/Zone1")->position(), glm::vec3(0));
}

TEST_F(GarbageRunTest, MissingCashTextStopsCreationAndIsLogged) {
    nlohmann::json scene = nlohmann::json::parse(runScene(2));
    for (auto& o : scene["objects"])
        if (o["name"] == "Run") o["components"][0].erase("cashText");
    // Loads without start(), which sets up a complete run. The load itself succeeds; the missing
    // reference shows in the log and in the unset instance.
    ASSERT_EQ(w.loadScene(scene.dump()), "");
    w.frames(2);
    EXPECT_FALSE(checkpoints_game::instance) << "the step stops where the reference is needed";
    bool logged = false;
    for (const auto& l : w.log.lines()) logged = logged || l.find("missing reference") != std::string::npos;
    EXPECT_TRUE(logged);
}

// --- the dwell

struct DwellTest : GarbageRunTest {
    void SetUp() override {
        // The base comes first: its reset would otherwise clear the statics of the run that
        // start() creates.
        GarbageRunTest::SetUp();
        start(1);
        // A bare object without body or collider, so physics reports no contacts for it and the
        // tests hand them over themselves.
        truck = w.engine->createObject("DwellTruck")->addComponent<playerTriggersCar>();
        zone = obj("/Zone1");
        // Has no "trigger" tag, so touching it must not count as standing in a zone.
        other = w.engine->createObject("Bush");
    }
    Contact touch(GameObject* o) { return Contact{o->ref(), 0, {}, {}, {}}; }
    // Frames of a quarter second: exactly representable, so the threshold is exact.
    void quarterFrames(int n, GameObject* in = nullptr) {
        for (int i = 0; i < n; ++i) {
            // The contact comes before the frame, so that frame's time counts towards the dwell.
            // Without `in`, time passes and nothing is touched.
            if (in) truck->onTriggerStay(touch(in));
            w.engine->frame(0.25);
        }
    }
    playerTriggersCar* truck = nullptr;
    GameObject* zone = nullptr;
    GameObject* other = nullptr;
};

TEST_F(DwellTest, FiresOnTheFirstFramePastOnePointFive) {
    // 6 * 0.25 = 1.5 s, which is not yet more than the threshold. The seventh frame passes it,
    // calls the run and resets the dwell to 0.
    quarterFrames(6, zone);
    EXPECT_FLOAT_EQ(truck->dwellTime(), 1.5f);
    EXPECT_EQ(run->score, 0) << "reaching 1.5 s is not enough";
    quarterFrames(1, zone);
    EXPECT_EQ(run->score, 1);
    EXPECT_FALSE(truck->dwelling());
    EXPECT_EQ(truck->dwellTime(), 0.0f);
}

TEST_F(DwellTest, LeavingResetsAndOtherTagsAreIgnored) {
    // 1.25 s, one frame short of the threshold, so a dwell that survived the exit would fire too
    // early further down.
    quarterFrames(5, zone);
    truck->onTriggerExit(touch(other));  // not a zone: nothing changes
    EXPECT_TRUE(truck->dwelling());
    truck->onTriggerExit(touch(zone));
    EXPECT_FALSE(truck->dwelling());
    EXPECT_EQ(truck->dwellTime(), 0.0f);
    // 2.5 s of contact, long enough to fire if the tag were not checked.
    quarterFrames(10, other);
    EXPECT_FALSE(truck->dwelling());
    // Exactly 1.5 s again: had the earlier 1.25 s been kept, the run would have been triggered by
    // now.
    quarterFrames(6, zone);
    EXPECT_EQ(run->score, 0) << "back in the zone the dwell starts again from 0";
    quarterFrames(1, zone);
    EXPECT_EQ(run->score, 1);
}

TEST_F(DwellTest, EnteringAloneDoesNotStartTheDwell) {
    truck->onTriggerEnter(touch(zone));
    // 2.5 s without a stay contact: the dwell grows from onTriggerStay() and not from the entry
    // alone.
    quarterFrames(10);
    EXPECT_FALSE(truck->dwelling());
    EXPECT_EQ(run->score, 0);
}

TEST(LookAtScriptTest, TurnsItsForwardAxisTowardsTheTarget) {
    TestWorld w([](Registry& r) { r.add<lookAtScript>("lookAtScript"); });
    GameObject* target = w.engine->createObject("Target");
    target->setPosition({10, 0, 0});
    auto* look = w.engine->createObject("Pointer")->addComponent<lookAtScript>();
    look->target = target->ref();
    w.frames(1);
    EXPECT_LT(glm::distance(look->gameObject().forward(), glm::vec3(1, 0, 0)), 1e-5f);
    // Moved after the first turn, to show that the pointer follows its target from frame to frame
    // and does not aim just once.
    target->setPosition({0, 0, -4});
    w.frames(1);
    EXPECT_LT(glm::distance(look->gameObject().forward(), glm::vec3(0, 0, -1)), 1e-5f);
}

}  // namespace

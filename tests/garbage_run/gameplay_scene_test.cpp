// The committed gameplay scene (build index 3) as the game loads it.

#include <gtest/gtest.h>

#include <functional>
#include <glm/geometric.hpp>

#include "app/game_app.h"
#include "effects/chevron_facing.h"
#include "effects/drawn_wheel.h"
#include "effects/paintChange.h"
#include "garbage_run/checkpoints_game.h"
#include "garbage_run/lookAtScript.h"
#include "garbage_run/playerTriggersCar.h"
#include "level_run/gameController.h"
#include "level_run/timeController.h"
#include "platform/audio/audio_host.h"
#include "platform/audio/audio_source.h"
#include "platform/path/road_graph.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "progress/playerPrefz.h"
#include "support/game_console.h"

using namespace binrun;

namespace {

AppOptions gameOptions() {
    AppOptions o = binrun::test::repositorySceneOptions();
    return o;
}

struct GameplaySceneTest : ::testing::Test {
    GameApp app{gameOptions()};
    Engine& e = app.engine();
};

TEST_F(GameplaySceneTest, LoadsCleanlyWithEverythingTheRunNeeds) {
    playerPrefz::setCurrentLevel(1, 1);
    ASSERT_EQ(app.loadScene(3), "");
    for (int i = 0; i < 30; ++i) app.frame();  // past the run's start
    for (const std::string& line : e.log().lines()) {
        EXPECT_EQ(line.find("missing reference"), std::string::npos) << line;
        EXPECT_EQ(line.find("sequence stopped"), std::string::npos) << line;
    }

    // The truck hums as it stands (its music is off in tests, so is the listener: the source plays).
    const auto* hum = e.findByPath("/Truck/Engine")->getComponent<AudioSource>();
    ASSERT_NE(hum, nullptr);
    EXPECT_TRUE(hum->isPlaying());
    // Every source's sound was made with the scene, also the ones on objects not shown yet (made
    // when the compactor first shows, one would stall that frame).
    const AudioSystem& sound = e.system<AudioHost>()->audio();
    int hidden = 0;
    for (GameObject* o : e.allObjects())
        for (const AudioSource* s : o->getComponents<AudioSource>()) {
            hidden += o->activeInHierarchy() ? 0 : 1;
            if (!s->clip.name.empty()) {
                EXPECT_TRUE(sound.findClip(s->clip.name).valid()) << o->path();
            }
        }
    EXPECT_GT(hidden, 0);

    // The level controller's table, the level groups (level 1 holds the collection run).
    const gameController* level = gameController::instance.get();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->LD.size(), 1u);
    EXPECT_EQ(level->LD[0].lData.size(), 20u);
    EXPECT_EQ(level->LD[0].lData[0].time, 180);
    EXPECT_EQ(level->LD[0].lData[1].time, 220);
    GameObject* groups = e.findByPath("/Levels");
    ASSERT_EQ(groups->childCount(), 20u);
    for (size_t i = 0; i < groups->childCount(); ++i) EXPECT_EQ(groups->child(i)->activeSelf(), i == 0) << i;

    // The run: its bins, its zones, the countdown of game type 1.
    const checkpoints_game* run = checkpoints_game::instance.get();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(checkpoints_game::mode, 1);
    EXPECT_GE(run->bins().size(), 40u);
    EXPECT_NEAR(timeController::time, 180.0f, 1.0f);
    for (const ObjectRef& zone : {run->checkPoint1, run->checkPoint2}) {
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->tag, "trigger");
        EXPECT_EQ(zone->layer, 10);
        const BoxCollider* box = zone->getComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
    }

    // The truck and the arrow over it.
    GameObject* truck = e.findByPath("/Truck");
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->layer, 9);  // the layer whose hits bring the enemy bikes down
    EXPECT_NEAR(truck->getComponent<Rigidbody>()->mass, 8000.0f, 1000.0f);
    EXPECT_NE(truck->getComponent<playerTriggersCar>(), nullptr);
    EXPECT_GE(truck->getComponent<paintChange>()->colors.size(), 4u);
    ASSERT_TRUE(run->Arrow);
    EXPECT_NE(run->Arrow->child(0)->getComponent<lookAtScript>(), nullptr);
    EXPECT_NE(run->Arrow->child(0)->child(0)->getComponent<ChevronFacing>(), nullptr);
    // Six wheels drawn (tyre, rim and hub), four of them simulated; the middle pair turns with the rear.
    int wheels = 0, drawnOnly = 0;
    std::function<void(GameObject&)> wheelsUnder = [&](GameObject& o) {
        if (const MeshRenderer* r = o.getComponent<MeshRenderer>(); r && r->mesh() == "truck_wheel") {
            ++wheels;
            EXPECT_EQ(r->sharedMaterials().size(), 3u) << o.path();
            if (const DrawnWheel* d = o.getComponent<DrawnWheel>()) drawnOnly += d->like ? 1 : 0;
        }
        for (GameObject* c : o.children()) wheelsUnder(*c);
    };
    wheelsUnder(*truck);
    EXPECT_EQ(wheels, 6);
    EXPECT_EQ(drawnOnly, 2);

    // Every button of the HUD does something through its event list.
    std::function<void(GameObject&)> visit = [&](GameObject& o) {
        if (const Button* b = o.getComponent<Button>()) {
            EXPECT_FALSE(b->onClick.empty()) << o.path();
        }
        for (GameObject* c : o.children()) visit(*c);
    };
    visit(*e.findByPath("/Canvas"));
}

TEST_F(GameplaySceneTest, ObjectivePanelTellsTheLevelsObjective) {
    for (int level : {1, 2}) {
        playerPrefz::setCurrentLevel(1, level);
        ASSERT_EQ(app.loadScene(3), "");
        app.frame();
        auto* text = e.findByPath("/Canvas/ObjectivePanel/Box/Objective")->getComponent<Text>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, gameController::instance->LD[0].lData[level - 1].description) << level;
        EXPECT_FALSE(text->text.empty());
    }
}

TEST_F(GameplaySceneTest, TheBackKeyStartsPausesAndResumesTheRun) {
    playerPrefz::setCurrentLevel(1, 1);
    ASSERT_EQ(app.loadScene(3), "");
    auto open = [&](const std::string& path) { return e.findByPath(path)->activeInHierarchy(); };
    auto back = [&] {
        e.input().press("escape");
        app.frame();
        e.input().release("escape");
        app.frame();
    };
    app.frame();
    ASSERT_TRUE(open("/Canvas/ObjectivePanel"));
    back();  // as its OK button: the run starts
    EXPECT_FALSE(open("/Canvas/ObjectivePanel"));
    EXPECT_EQ(e.time().timeScale, 1.0f);
    back();  // in play: pause
    EXPECT_TRUE(open("/Canvas/Panels/Pause"));
    EXPECT_LT(e.time().timeScale, 0.01f);
    back();  // resume
    EXPECT_FALSE(open("/Canvas/Panels/Pause"));
    EXPECT_EQ(e.time().timeScale, 1.0f);
}

TEST_F(GameplaySceneTest, EveryBinsPickupPointIsOnALaneOfTheRoad) {
    ASSERT_EQ(app.loadScene(3), "");
    const RoadGraph* graph = e.findObjectOfType<RoadGraph>();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->check(), "");
    const auto bins = e.findAllWithTag("dustbin");
    ASSERT_GE(bins.size(), 40u);
    for (const GameObject* bin : bins) {
        // Where the run puts the zone: 5 to the bin's right and 1.2 ahead.
        const glm::vec3 pickup = bin->position() + bin->right() * 5.0f + bin->forward() * 1.2f;
        const RoadSpot spot = graph->nearestEdge(pickup);
        // A lane's middle is 3 m from the street's centre line; the truck is 2.5 m wide.
        EXPECT_NEAR(spot.distance, 3.0f, 1.0f)
            << bin->path() << " pickup at " << pickup.x << ", " << pickup.z;
    }
}

}  // namespace

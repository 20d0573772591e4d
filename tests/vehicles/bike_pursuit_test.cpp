// The bike pursuit in the committed gameplay scene: the set-up of one and two bike levels, the hits
// that bring a bike down, the invulnerable second, the count and the pass, a level without a
// countdown, and the truck ramming a bike down through the physics world.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <glm/geometric.hpp>

#include "app/game_app.h"
#include "garbage_run/lookAtScript.h"
#include "level_run/gameController.h"
#include "level_run/gameUIController.h"
#include "level_run/timeController.h"
#include "platform/path/path_follower.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "progress/playerPrefz.h"
#include "support/game_console.h"
#include "vehicles/controllerBikes.h"
#include "vehicles/healthScript.h"
#include "vehicles/levelDesignBikes.h"

using namespace binrun;

namespace {

AppOptions gameOptions() {
    AppOptions o = binrun::test::repositorySceneOptions();
    return o;
}

// The gameplay scene at a stored level, the objective confirmed as a player would.
struct Pursuit {
    // `beforeStart` may change the loaded scene before its first frame.
    explicit Pursuit(int level, uint64_t seed = 3, const std::function<void(Engine&)>& beforeStart = {}) {
        playerPrefz::setCurrentLevel(1, level);
        e.random().setSeed(seed);
        EXPECT_EQ(app.loadScene(3), "");
        if (beforeStart) beforeStart(e);
        for (int i = 0; i < 3; ++i) app.frame();
        gameUIController::instance->OK_gameplayStart();
        app.frame();
    }
    std::string group() const {
        return "/Levels/Level" + std::to_string(controller().level()) + "/BikePursuit";
    }
    controllerBikes& controller() const { return *controllerBikes::instance; }
    GameObject& bike(int i) const { return *controller().gameObject().child(static_cast<size_t>(i)); }
    healthScript& health(int i) const { return *bike(i).getComponent<healthScript>(); }
    std::string count() const { return controller().veh->text; }
    // A collision report from an object on `layer`, as the physics world gives it.
    void hit(int i, int layer = 9) const {
        Contact c;
        c.otherLayer = layer;
        c.other = e.findByPath("/Truck")->ref();
        health(i).onCollisionEnter(c);
    }
    void seconds(double s) {
        const double end = e.time().time + s;
        while (e.time().time < end - 1e-9) app.frame();
    }
    // The path the bike rides, as an index of parentWayps.
    int pathOf(int i) const {
        const GameObject* path = bike(i).getComponent<PathFollower>()->path.get();
        const GameObject* paths = controller().parentWayps.get();
        for (size_t k = 0; k < paths->childCount(); ++k)
            if (paths->child(k) == path) return static_cast<int>(k);
        return -1;
    }

    GameApp app{gameOptions()};
    Engine& e = app.engine();
};

// Hits `n` times from the truck's layer, each just past the last one's invulnerable second.
void hits(Pursuit& p, int bike, int n) {
    for (int k = 0; k < n; ++k) {
        if (k > 0) p.seconds(1.05);
        p.hit(bike);
    }
}

GameObject* arrowTarget(const Pursuit& p) {
    return p.e.findByPath("/Truck/Arrow/Pointer")->getComponent<lookAtScript>()->target.get();
}

TEST(BikePursuitTest, LevelThreeRidesOneBikeOnPathTwoAndPassesAfterItsFall) {
    Pursuit p(3);
    const levelDesignBikes::ld_data level = p.controller().lDesigner->current();
    EXPECT_EQ(p.count(), "0/1");
    EXPECT_TRUE(p.bike(0).activeSelf());
    EXPECT_FALSE(p.bike(1).activeSelf());
    EXPECT_EQ(p.pathOf(0), 2);
    EXPECT_FLOAT_EQ(p.bike(0).getComponent<PathFollower>()->speed, level.speed);
    EXPECT_FLOAT_EQ(p.health(0).totalHealth, static_cast<float>(level.health));
    EXPECT_FLOAT_EQ(p.health(0).currentHealth, static_cast<float>(level.health));
    EXPECT_TRUE(timeController::instance->running());
    EXPECT_NEAR(timeController::time, 90.0f, 0.5f);
    // It rides, and the arrow points at it.
    const glm::vec3 start = p.bike(0).position();
    p.seconds(2);
    EXPECT_NEAR(glm::distance(p.bike(0).position(), start), 2 * level.speed, 1.0f);
    EXPECT_EQ(arrowTarget(p), &p.bike(0));

    hits(p, 0, 3 * level.health);
    EXPECT_TRUE(p.health(0).isDead);
    EXPECT_TRUE(p.bike(0).getComponent<PathFollower>()->stopped());
    EXPECT_EQ(p.count(), "1/1");
    p.seconds(1.4);
    EXPECT_FALSE(gameController::GamePlayOver);  // the pass comes 1.5 s after the fall
    p.seconds(0.2);
    EXPECT_TRUE(gameController::GamePlayOver);
    const gameUIController& hud = *gameUIController::instance;
    EXPECT_TRUE(hud.panels->child(static_cast<size_t>(hud.orderPass))->activeSelf());
}

TEST(BikePursuitTest, LevelTwelveRidesTwoBikesAndPassesOnlyAfterTheSecondFall) {
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        Pursuit p(12, seed);
        EXPECT_EQ(p.count(), "0/2");
        EXPECT_TRUE(p.bike(0).activeSelf());
        EXPECT_TRUE(p.bike(1).activeSelf());
        EXPECT_GE(p.pathOf(0), 0);
        EXPECT_LT(p.pathOf(0), 4);
        EXPECT_GE(p.pathOf(1), 4);
        EXPECT_LT(p.pathOf(1), 8);
        if (seed > 1) continue;
        const int health = p.controller().lDesigner->current().health;
        hits(p, 0, 3 * health);
        EXPECT_TRUE(p.health(0).isDead);
        EXPECT_EQ(p.count(), "1/2");
        p.app.frame();
        EXPECT_EQ(arrowTarget(p), &p.bike(1));  // the arrow turns to the one still riding
        p.seconds(2);
        EXPECT_FALSE(gameController::GamePlayOver);
        hits(p, 1, 3 * health);
        EXPECT_EQ(p.count(), "2/2");
        p.seconds(1.4);
        EXPECT_FALSE(gameController::GamePlayOver);
        p.seconds(0.2);
        EXPECT_TRUE(gameController::GamePlayOver);
    }
}

TEST(BikePursuitTest, HitsToBringDownABikeOfHealthOneTwoAndThree) {
    // A third in single precision: nine thirds leave a sliver of health 3, so it takes a tenth.
    for (const auto& [health, needed] : {std::pair{1, 3}, std::pair{2, 6}, std::pair{3, 10}}) {
        Pursuit p(3);
        healthScript& h = p.health(0);
        h.totalHealth = h.currentHealth = static_cast<float>(health);
        const int vibrationsBefore = p.e.device().vibrations();
        hits(p, 0, needed - 1);
        EXPECT_FALSE(h.isDead) << "health " << health;
        EXPECT_GT(h.currentHealth, 0.0f);
        EXPECT_EQ(p.e.device().vibrations() - vibrationsBefore, needed - 1);
        p.seconds(1.05);
        p.hit(0);
        EXPECT_TRUE(h.isDead) << "health " << health;
        EXPECT_LE(h.currentHealth, 0.0f);
        EXPECT_EQ(p.count(), "1/1");
        // The bar shows the health left; its whole display is hidden at the fall.
        EXPECT_FLOAT_EQ(h.hp_bar->fillAmount, h.currentHealth / h.totalHealth);
        EXPECT_FALSE(h.hp_bar->gameObject().parent()->parent()->activeSelf());
        // Down is down: further hits do nothing.
        p.seconds(1.05);
        const float left = h.currentHealth;
        p.hit(0);
        EXPECT_EQ(h.currentHealth, left);
        EXPECT_EQ(p.count(), "1/1");
    }
}

TEST(BikePursuitTest, HitsInsideTheInvulnerableSecondOrFromOtherLayersDoNothing) {
    Pursuit p(3);
    healthScript& h = p.health(0);
    h.totalHealth = h.currentHealth = 3;
    const int vibrations = p.e.device().vibrations();
    p.hit(0);
    const float afterOne = h.currentHealth;
    EXPECT_FLOAT_EQ(afterOne, 3.0f - 0.33333334f);
    EXPECT_TRUE(h.invulnerable());
    p.seconds(0.5);
    p.hit(0);
    p.seconds(0.45);
    p.hit(0);  // 0.95 s after the first
    EXPECT_EQ(h.currentHealth, afterOne);
    EXPECT_EQ(p.e.device().vibrations(), vibrations + 1);
    p.seconds(0.1);  // just over the second
    EXPECT_FALSE(h.invulnerable());
    for (int layer : {0, 8, 10, 11, 12, 14}) p.hit(0, layer);
    EXPECT_EQ(h.currentHealth, afterOne);
    EXPECT_FALSE(h.invulnerable());
    EXPECT_EQ(p.e.device().vibrations(), vibrations + 1);
    p.hit(0, 9);
    EXPECT_LT(h.currentHealth, afterOne);
}

TEST(BikePursuitTest, ALevelWithoutCountdownCanOnlyEndByPassing) {
    // Level 4 as a level without a countdown.
    Pursuit p(4, 3, [](Engine& e) {
        e.findByPath("/Levels/Level4/BikePursuit")->getComponent<levelDesignBikes>()->levelData[3].useTime =
            false;
    });
    const levelDesignBikes::ld_data entry = p.controller().lDesigner->current();
    EXPECT_FALSE(entry.useTime);
    EXPECT_FALSE(timeController::instance->running());
    p.seconds(200);
    EXPECT_FALSE(gameController::GamePlayOver);
    hits(p, 0, 3 * entry.health);
    p.seconds(1.6);
    EXPECT_TRUE(gameController::GamePlayOver);
}

TEST(BikePursuitTest, EachBikeIsPaintedOneRandomColourOfItsOwn) {
    Pursuit p(12);
    auto colourOf = [&](int bike, const char* part, size_t slot) {
        MeshRenderer* r = p.bike(bike).findChild(std::string("Frame/") + part)->getComponent<MeshRenderer>();
        return r->materials()[slot]->color;
    };
    for (int b : {0, 1}) {
        const glm::vec4 c = colourOf(b, "Body", 0);
        EXPECT_EQ(c, colourOf(b, "Rider", 0));
        EXPECT_EQ(c, colourOf(b, "Wheel1", 2));
        EXPECT_EQ(c, colourOf(b, "Wheel2", 2));
        EXPECT_EQ(c.a, 1.0f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(c[k], 0.0f);
            EXPECT_LE(c[k], 0.999f);
        }
    }
    EXPECT_NE(colourOf(0, "Body", 0), colourOf(1, "Body", 0));
    EXPECT_NE(colourOf(0, "Wheel1", 0), colourOf(0, "Wheel1", 2));  // the tyre keeps its own
}

TEST(BikePursuitTest, TheTruckRamsABikeDownThroughThePhysicsWorld) {
    Pursuit p(3);
    healthScript& h = p.health(0);
    PathFollower& follower = *p.bike(0).getComponent<PathFollower>();
    GameObject& truck = *p.e.findByPath("/Truck");
    VehicleController& vehicle = *truck.getComponent<VehicleController>();
    // On the bike's lane 16 m behind it, heading the same way, full throttle: hit after hit as the
    // truck catches up, bounces off and catches up again.
    p.seconds(4);  // onto the straight after the first corner
    const float behind = follower.travelled() - 16.0f;
    truck.setPosition(follower.pointAt(behind) + glm::vec3(0, 1.25f, 0));
    truck.lookAt(truck.position() + follower.directionAt(behind));
    truck.getComponent<Rigidbody>()->setVelocity(glm::vec3(0));
    vehicle.autopilot.active = true;
    vehicle.autopilot.throttle = 1;
    const int vibrations = p.e.device().vibrations();
    for (int i = 0; i < 60 * 20 && !h.isDead; ++i) {
        // Keep to the bike's line (a crude pursuit: steer towards a point on it 10 m ahead of the truck).
        const float along = follower.nearestAlong(truck.position());
        const glm::vec3 aim = follower.pointAt(along + 10.0f) - truck.position();
        const float side = glm::dot(glm::normalize(glm::vec3(aim.x, 0, aim.z)), truck.right());
        vehicle.autopilot.steer = std::clamp(3.0f * side, -1.0f, 1.0f);
        p.app.frame();
    }
    EXPECT_TRUE(h.isDead) << "health left " << h.currentHealth;
    EXPECT_GE(p.e.device().vibrations() - vibrations, 3);
    EXPECT_EQ(p.count(), "1/1");
}

}  // namespace

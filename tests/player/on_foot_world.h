#pragma once
// The on-foot player in a small gameplay scene: the level run's fixture (HUD, panels, level
// controller) with its player replaced by a walking character (kinematic capsule, tagged "Player"),
// real physics, and whatever objects a test adds.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "level_run/gameController.h"
#include "level_run/gameUIController.h"
#include "level_run/level_run_types.h"
#include "level_run/timeController.h"
#include "platform/audio/audio_host.h"
#include "platform/physics/physics_system.h"
#include "platform/platform_types.h"
#include "platform/ui/text.h"
#include "player/VEPlayerTriggerHandler.h"
#include "player/player_types.h"
#include "player/portalScript.h"
#include "player/portalsPlayer.h"
#include "progress/playerPrefz.h"
#include "progress/progress_types.h"
#include "progress/statics_.h"
#include "support/test_world.h"

namespace binrun::test {

struct OnFootWorld {
    // `player` are the player's components after its body; `more` further root objects.
    OnFootWorld(const std::string& playerComponents, const std::string& more, int storedLevel = 7,
                const std::function<void(Registry&)>& moreTypes = {}) {
        if (moreTypes) {
            moreTypes(world.registry);
            world.registry.resetStatics();  // the added types' statics too
        }
        world.engine->addSystem(std::make_unique<AudioHost>());
        world.engine->addSystem(std::make_unique<PhysicsSystem>());
        playerPrefz::setCurrentLevel(1, storedLevel);
        std::ifstream in(std::string(BINRUN_SOURCE_DIR) + "/tests/level_run/fixtures/level_run_scene.json");
        nlohmann::json scene = nlohmann::json::parse(in);
        for (auto& o : scene["objects"])
            if (o["name"] == "Player")
                o = nlohmann::json::parse(R"({"name": "Player", "tag": "Player", "layer": 9, "components": [
                      {"type": "Rigidbody", "isKinematic": true},
                      {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8})" +
                                          (playerComponents.empty() ? "" : "," + playerComponents) + "]}");
        if (!more.empty())
            for (auto& o : nlohmann::json::parse("[" + more + "]")) scene["objects"].push_back(o);
        EXPECT_EQ(world.loadScene(scene.dump()), "");
        world.frames(1);
        gameUIController::instance->OK_gameplayStart();  // the objective confirmed: time runs
    }
    GameObject& at(const std::string& path) const {
        GameObject* o = world.engine->findByPath(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    GameObject& player() const { return at("/Player"); }
    template <class T>
    T& on(const std::string& path) const {
        T* c = at(path).getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }
    int logged(const std::string& line) const {
        int n = 0;
        for (const auto& l : world.log.lines()) n += l == line;
        return n;
    }
    int loggedStartingWith(const std::string& start) const {
        int n = 0;
        for (const auto& l : world.log.lines()) n += l.rfind(start, 0) == 0;
        return n;
    }
    // Puts the player at `p` and lets the physics step see it.
    void placePlayer(glm::vec3 p) {
        player().setPosition(p);
        world.frames(2);
    }

    TestWorld world{[](Registry& r) {
        registerPlatformTypes(r);
        registerProgressTypes(r);
        registerLevelRunTypes(r);
        registerPlayerTypes(r);
    }};
};

}  // namespace binrun::test

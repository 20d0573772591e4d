/*
 * Starts a level's bike pursuit, counts the bikes brought down and aims the truck's arrow while it
 * lasts. onStart reads the stored level, then setLevel either sends bikes off through rideBike or
 * starts a sequence that fails the run. From then on onUpdate re-aims the arrow from activeBikes,
 * and healthScript calls enemyDown through `instance` as a bike falls. setLevel goes on only when
 * problemsFor finds nothing, which is why rideBike uses children, paths and components without
 * testing them.
 */
#include "vehicles/controllerBikes.h"

#include <functional>
#include <glm/geometric.hpp>

#include "level_run/gameController.h"
#include "level_run/gameUIController.h"
#include "platform/core/engine.h"
#include "platform/path/path_follower.h"
#include "progress/playerPrefz.h"
#include "progress/statics_.h"
#include "vehicles/healthScript.h"

using binrun::engine;
using binrun::gameLog;

// healthScript::fall calls enemyDown through this handle, so it has to be set before a bike can
// fall.
void controllerBikes::onAwake() {
    instance = this;
}

void controllerBikes::onStart() {
    levelNumber = playerPrefz::getCurrentLevel(1);
    setLevel();
}

// Gathers all the problems instead of stopping at the first, and changes nothing. It judges the
// `level` passed in, not levelNumber, so it can be asked about a level that is not running.
std::vector<std::string> controllerBikes::problemsFor(int level) const {
    std::vector<std::string> out;
    const std::string me = gameObject().path() + ": controllerBikes.";
    if (!lDesigner)
        out.push_back(me + "lDesigner is not set");
    else if (std::string missing = lDesigner->missingEntry(level); !missing.empty())
        out.push_back(missing);
    // An unset parentWayps counts as 0 paths, so one comparison catches both cases. All eight
    // paths are demanded whatever the level, even for level 1, which rides only path 0.
    const size_t paths = parentWayps ? parentWayps->childCount() : 0;
    if (paths < kPaths)
        out.push_back(me + "parentWayps " +
                      (parentWayps ? "has " + std::to_string(paths) : std::string("is not set")) +
                      " paths, " + std::to_string(kPaths) + " are needed");
    // The split after level 8 also stands in setLevel, enemyDown and bikesInLevel; the four have
    // to change together.
    const size_t bikes = level <= 8 ? 1 : 2;
    if (gameObject().childCount() < bikes)
        out.push_back(gameObject().path() + " has " + std::to_string(gameObject().childCount()) +
                      " child objects, level " + std::to_string(level) + " needs " + std::to_string(bikes) +
                      " bikes there");
    // The smaller number keeps child(i) in range: on level 9 with a single child, the shortage is
    // reported above and only bike 0 is examined.
    for (size_t i = 0; i < std::min(bikes, gameObject().childCount()); ++i) {
        const binrun::GameObject& bike = *gameObject().child(i);
        if (!bike.getComponent<binrun::PathFollower>())
            out.push_back(bike.path() + " (bike " + std::to_string(i) + ") has no PathFollower");
        if (!bike.getComponent<healthScript>())
            out.push_back(bike.path() + " (bike " + std::to_string(i) + ") has no healthScript");
    }
    return out;
}

// Climbs from this object to the root, its own object included. A controller outside
// `levelObjects` answers with no problems, since that level is not its own.
std::vector<std::string> controllerBikes::levelProblems(int level,
                                                        const binrun::GameObject& levelObjects) const {
    for (const binrun::GameObject* o = &gameObject(); o; o = o->parent())
        if (o == &levelObjects) return problemsFor(level);
    return {};
}

void controllerBikes::setLevel() {
    const std::vector<std::string> problems = problemsFor(levelNumber);
    if (!problems.empty()) {
        for (const std::string& line : problems) gameLog(line);
        cannotPlay =
            "Level " + std::to_string(levelNumber) + " cannot be played: its bike pursuit is incomplete.";
        startSequence("reportUnplayable", reportUnplayable());
        // Leaves startB false, so onUpdate has nothing to do on a level without bikes.
        return;
    }
    activeBikes.clear();
    if (levelNumber <= 8) {
        ui_veh(0, 1);
        // Levels 1 to 8 give indices 0 to 7, which the kPaths check has covered.
        rideBike(0, levelNumber - 1);
    } else {
        ui_veh(0, 2);
        // Each bike draws from its own half of the eight paths, so the two do not share one. The
        // order of the draws matters for a seeded run: swapping them changes the paths that a seed
        // gives.
        const int first = engine().random().range(0, 4);
        const int second = engine().random().range(4, 8);
        rideBike(0, first);
        rideBike(1, second);
    }
    // The arrow leads to the nearest bike still riding (the truck and the pointer as the scene gives them).
    startB = Player && lookScr;
}

// Call it only after problemsFor came back empty for the level: the child, its path and both
// components are used unchecked.
void controllerBikes::rideBike(size_t child, int pathIndex) {
    binrun::GameObject& bike = *gameObject().child(child);
    // current() reads the stored level again instead of taking levelNumber, so the stored level
    // must not change between onStart and this call.
    const levelDesignBikes::ld_data level = lDesigner->current();
    auto* follower = bike.getComponent<binrun::PathFollower>();
    follower->setPath(parentWayps->child(static_cast<size_t>(pathIndex)));
    follower->setSpeed(level.speed);
    bike.getComponent<healthScript>()->totalHealth = static_cast<float>(level.health);
    // Comes after the health is written, because healthScript::onStart copies totalHealth into
    // currentHealth when the bike starts.
    bike.setActive(true);
    activeBikes.push_back(bike.ref());
}

binrun::Sequence controllerBikes::reportUnplayable() {
    // Once the player has read the objective and started, the run ends with the reason.
    std::function<bool()> started = [] { return statics_::GAMEPLAY_STARTED; };
    co_await binrun::until(started);
    // Tested after the wait, not before it, because the handle is needed only now and may have
    // changed meanwhile.
    if (!gameController::instance) co_return;
    gameController::instance->LevelFailed(gameController::failiures::timeFail);
    if (gameUIController::instance) gameUIController::instance->setTextFailMessage(cannotPlay);
}

// Counts first, so that the HUD and the test see the new total. On level 12 the first fall shows
// 1/2 and the run goes on; the second shows 2/2 and passes the level. healthScript::isDead keeps a
// bike from being counted twice.
void controllerBikes::enemyDown() {
    enemyCount += 1;
    if (levelNumber <= 8) {
        gameController::instance->LevelPassed(1.5f);
        ui_veh(enemyCount, 1);
    } else {
        ui_veh(enemyCount, 2);
        if (enemyCount > 1) gameController::instance->LevelPassed(1.5f);
    }
}

void controllerBikes::ui_veh(int i, int j) {
    veh->text = std::to_string(i) + "/" + std::to_string(j);
}

void controllerBikes::onUpdate() {
    if (startB) aimAtNearest();
}

// Keeps the smallest distance found so far: bikes at 40 and 25 take dist from 10000 to 40 to 25,
// and the target ends on the second. On a tie the earlier bike stays. With no bike left up, the
// target is not touched and keeps its last value.
void controllerBikes::aimAtNearest() {
    // Measured afresh every frame, so the arrow turns to whichever bike is nearest now.
    dist = 10000;
    for (const binrun::ObjectRef& bike : activeBikes) {
        if (!bike) continue;
        const float d = glm::distance(Player->position(), bike->position());
        const healthScript* health = bike->getComponent<healthScript>();
        // A fallen bike stays in activeBikes, so it has to be passed over here or the arrow could
        // go on pointing at it.
        if (health && health->isDead) continue;
        if (d < dist) {
            dist = d;
            lookScr->target = bike;
        }
    }
}

void controllerBikes::reflect(binrun::Reflect<controllerBikes>& r) {
    using C = controllerBikes;
    r.staticField("instance", &instance);
    r.field("parentWayps", &C::parentWayps);
    r.field("lDesigner", &C::lDesigner);
    r.field("veh", &C::veh);
    r.field("activeBikes", &C::activeBikes);
    r.field("Player", &C::Player);
    r.field("lookScr", &C::lookScr);
    r.field("dist", &C::dist);
    r.field("levelNumber", &C::levelNumber);
    r.field("enemyCount", &C::enemyCount);
    r.field("startB", &C::startB);
    r.op("enemyDown", &C::enemyDown);
    r.op("ui_veh", &C::ui_veh);
}

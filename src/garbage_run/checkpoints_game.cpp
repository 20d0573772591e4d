/*
 * Runs the collection loop: draw a bin, place the pickup zone, wait for the truck, play the pickup
 * and go on to the next bin or the drop-off. onAwake sets the mode and state, and onStart launches
 * startRun, which gathers the bins before the first draw. After that inTrigger drives everything,
 * choosing nextI or nextDrop by `state`. Those sequences share currentBin, which getRandomDustbin
 * writes and nextI marks as used, and each must reach its final carActive(true) to give the truck
 * back.
 */
#include "garbage_run/checkpoints_game.h"

#include "garbage_run/lookAtScript.h"
#include "level_run/timeController.h"
#include "platform/core/checked.h"
#include "platform/core/engine.h"
#include "progress/playerPrefz.h"
#include "vehicles/controller_kit_dmk.h"

namespace {

void carActive(bool active) {
    controller_kit_dmk::instance->carActive(active);
}

std::string cashLabel() {
    return std::to_string(playerPrefz::getCash()) + "$";
}

}  // namespace

void checkpoints_game::onAwake() {
    mode = playerPrefz::getCurrentLevel(1);
    cashText->text = cashLabel();
    instance = this;
    // `state` is static and outlives the object; without this reset, a run left during a drop-off
    // would make the next one begin with nextDrop.
    state = 1;
}

void checkpoints_game::onStart() {
    startSequence("startRun", startRun());
}

binrun::Sequence checkpoints_game::startRun() {
    checkPoint2->setActive(false);
    getPrimaryPoints();
    setTime();
    co_await binrun::wait(0.3f);
    targetNext();
}

void checkpoints_game::setTime() {
    if (mode == 1)
        timeController::instance->startTimerLevel(180);
    else if (mode == 2)
        timeController::instance->startTimerLevel(220);
}

void checkpoints_game::getPrimaryPoints() {
    allBins.clear();
    currentBin = -1;
    for (binrun::GameObject* bin : engine().findAllWithTag("dustbin")) allBins.push_back({bin->ref(), false});
    // All bins start hidden, and targetNext then shows just the one drawn.
    for (dustbins& d : allBins) d.db->setActive(false);
    if (allBins.empty())
        binrun::gameLog("checkpoints_game: no bins tagged \"dustbin\": no pickup zone is placed");
}

// Draws at random and repeats until it hits an unused bin, which gives each free bin the same
// chance. With 4 bins of which 3 are used, that takes 4 draws on average. The loop can only end if
// a free bin exists, hence the refill before it. With no bins at all it returns null and
// currentBin stays -1.
binrun::GameObject* checkpoints_game::getRandomDustbin() {
    if (allBins.empty()) return nullptr;
    bool anyFree = false;
    for (const dustbins& d : allBins) anyFree = anyFree || !d.used;
    if (!anyFree) {
        // Fewer bins than pickups between two refills: refill now rather than draw for ever.
        binrun::gameLog("checkpoints_game: every bin was collected since the last refill: refilling early");
        trueAllBins();
    }
    const int n = static_cast<int>(allBins.size());
    int k = engine().random().range(0, n);
    while (allBins[k].used) k = engine().random().range(0, n);
    currentBin = k;
    return allBins[k].db.get();
}

void checkpoints_game::trueAllBins() {
    for (dustbins& d : allBins) {
        d.db->setActive(true);
        d.used = false;
    }
}

// Only moves the pickup zone; showing it is left to the sequences. The offsets follow the bin's
// own axes: a bin at (10, 0, 20) with right (1, 0, 0) and forward (0, 0, 1) puts the zone at (15,
// 0, 21.2).
void checkpoints_game::targetNext() {
    binrun::GameObject* bin = getRandomDustbin();
    if (!bin) return;  // no bins in the city (logged once at start)
    bin->setActive(true);
    checkPoint1->setPosition(bin->position());
    checkPoint1->setPosition(checkPoint1->position() + bin->right() * 5.0f);
    checkPoint1->setPosition(checkPoint1->position() + bin->forward() * 1.2f);
}

void checkpoints_game::lookThat(binrun::ObjectRef trans) {
    binrun::GameObject* pointer = Arrow->child(0);
    lookAtScript* look = pointer ? pointer->getComponent<lookAtScript>() : nullptr;
    if (!look) throw binrun::MissingReference("lookAtScript on child 0 of the Arrow");
    // The pointer holds the object rather than a position, so it follows checkPoint1 from bin to
    // bin without a new call.
    look->target = trans;
}

void checkpoints_game::inTrigger() {
    carActive(false);
    if (state == 1)
        startSequence("nextI", nextI());
    else
        startSequence("nextDrop", nextDrop());
}

binrun::Sequence checkpoints_game::nextI() {
    score += 1;
    // Has to come before the current bin is marked: at score 30 the refill frees every bin, and
    // the lines below then take this one out again. The other way round, it could be drawn again
    // straight away.
    if (score % 30 == 0) trueAllBins();
    if (currentBin >= 0) {
        allBins[currentBin].used = true;
        allBins[currentBin].db->setActive(false);
    }
    checkPoint1->setActive(false);
    Arrow->setActive(false);
    animTruck->setActive(true);
    co_await binrun::wait(4.0f);
    animTruck->setActive(false);
    Arrow->setActive(true);
    if (mode == 1) {
        // The zone is moved while still hidden, so it reappears at the next bin and not around the
        // waiting truck.
        targetNext();
        checkPoint1->setActive(true);
        addCash(50);
    } else {
        // Set before the truck is released, so that the next inTrigger runs the drop-off.
        state = 2;
        checkPoint2->setActive(true);
        lookThat(checkPoint2);
    }
    carActive(true);
}

binrun::Sequence checkpoints_game::nextDrop() {
    checkPoint2->setActive(false);
    Arrow->setActive(false);
    co_await binrun::wait(2.5f);
    targetNext();
    Arrow->setActive(true);
    checkPoint1->setActive(true);
    // nextI turned the pointer to the drop-off zone, so it has to be turned back here.
    lookThat(checkPoint1);
    state = 1;
    carActive(true);
    addCash(100);
    extraTimeFunc();
}

// maxValue is exclusive and should be above 20, the lower bound: 50 pays 20 to 49. This class
// writes the score label only here, so in game type 2 a pickup shows up in it after the drop-off.
void checkpoints_game::addCash(int maxValue) {
    scoreText->text = std::to_string(score);
    const int reward = engine().random().range(20, maxValue);
    playerPrefz::setCash(binrun::saturatingAdd(playerPrefz::getCash(), reward));
    cashText->text = cashLabel();
}

void checkpoints_game::extraTimeFunc() {
    // Adds 9 to 13, as the upper bound is exclusive.
    timeController::instance->addTime(engine().random().range(9, 14));
    ExtraTimeText->setActive(true);
    invoke("extraTimeFalse", 2.5f);
}

void checkpoints_game::extraTimeFalse() {
    ExtraTimeText->setActive(false);
}

void checkpoints_game::reflect(binrun::Reflect<checkpoints_game>& r) {
    r.field("checkPoint1", &checkpoints_game::checkPoint1);
    r.field("checkPoint2", &checkpoints_game::checkPoint2);
    r.field("scoreText", &checkpoints_game::scoreText);
    r.field("cashText", &checkpoints_game::cashText);
    r.field("ExtraTimeText", &checkpoints_game::ExtraTimeText);
    r.field("Arrow", &checkpoints_game::Arrow);
    r.field("animTruck", &checkpoints_game::animTruck);
    r.field("score", &checkpoints_game::score);
    r.staticField("instance", &checkpoints_game::instance);
    r.staticField("mode", &checkpoints_game::mode);
    r.staticField("state", &checkpoints_game::state);
    r.op("targetNext", &checkpoints_game::targetNext);
    r.op("lookThat", &checkpoints_game::lookThat);
    r.op("inTrigger", &checkpoints_game::inTrigger);
    r.op("addCash", &checkpoints_game::addCash);
    r.op("extraTimeFalse", &checkpoints_game::extraTimeFalse);
}

/*
 * Measures how long the truck stays in a zone and then calls inTrigger on the run. The trigger
 * callbacks only set or clear cantDamage, which here means "in a zone"; onUpdate does the
 * counting.
 */
#include "garbage_run/playerTriggersCar.h"

#include "garbage_run/checkpoints_game.h"
#include "platform/core/engine.h"

namespace {
bool isZone(const binrun::Contact& c) {
    const binrun::GameObject* other = c.other.get();
    return other && other->tag == "trigger";
}
}  // namespace

void playerTriggersCar::onAwake() {
    cantDamage = false;
    timex = 0;
}

void playerTriggersCar::onTriggerStay(const binrun::Contact& c) {
    if (isZone(c)) cantDamage = true;
}

void playerTriggersCar::onTriggerExit(const binrun::Contact& c) {
    if (!isZone(c)) return;
    timex = 0;
    cantDamage = false;
}

void playerTriggersCar::onUpdate() {
    if (!cantDamage) return;
    timex += engine().time().deltaTime;
    if (timex > dwellSeconds) {
        checkpoints_game::instance->inTrigger();
        // Both are cleared after firing, so contact that continues must set the flag again and
        // last another full dwell before the next call.
        timex = 0;
        cantDamage = false;
    }
}

void playerTriggersCar::fail() {
    timex = 0;
    cantDamage = false;
}

void playerTriggersCar::reflect(binrun::Reflect<playerTriggersCar>& r) {
    r.field("cantDamage", &playerTriggersCar::cantDamage);
    r.field("timex", &playerTriggersCar::timex);
    r.op("fail", &playerTriggersCar::fail);
}

/*
 * Adds the garbage run's components to the registry, each under a string equal to its class name.
 */
#include "garbage_run/garbage_run_types.h"
#include "garbage_run/checkpoints_game.h"
#include "garbage_run/lookAtScript.h"
#include "garbage_run/playerTriggersCar.h"

void registerGarbageRunTypes(binrun::Registry& r) {
    r.add<checkpoints_game>("checkpoints_game");
    r.add<playerTriggersCar>("playerTriggersCar");
    r.add<lookAtScript>("lookAtScript");
}

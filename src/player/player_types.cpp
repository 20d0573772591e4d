/*
 * Adds the on-foot player's components to the type registry, each under a string spelled like its
 * class. A new component needs its header above and a line below, and renaming a class does not
 * change its string.
 */
#include "player/player_types.h"

#include "player/GenericIks.h"
#include "player/VEPlayerTriggerHandler.h"
#include "player/anyTrigger.h"
#include "player/lookAtTargetZ.h"
#include "player/onFootLevel.h"
#include "player/playerTriggers.h"
#include "player/portalScript.h"
#include "player/portalsPlayer.h"
#include "player/transform_l.h"

void registerPlayerTypes(binrun::Registry& r) {
    r.add<GenericIks>("GenericIks");
    r.add<transform_l>("transform_l");
    r.add<lookAtTargetZ>("lookAtTargetZ");
    r.add<portalScript>("portalScript");
    r.add<portalsPlayer>("portalsPlayer");
    r.add<VEPlayerTriggerHandler>("VEPlayerTriggerHandler");
    r.add<onFootLevel>("onFootLevel");
    r.add<playerTriggers>("playerTriggers");
    r.add<anyTrigger>("anyTrigger");
}

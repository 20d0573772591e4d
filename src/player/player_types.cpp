#include "player/player_types.h"

#include "player/VEPlayerTriggerHandler.h"
#include "player/anyTrigger.h"
#include "player/onFootLevel.h"
#include "player/playerTriggers.h"
#include "player/portalScript.h"
#include "player/portalsPlayer.h"

void registerPlayerTypes(binrun::Registry& r) {
    r.add<portalScript>("portalScript");
    r.add<portalsPlayer>("portalsPlayer");
    r.add<VEPlayerTriggerHandler>("VEPlayerTriggerHandler");
    r.add<onFootLevel>("onFootLevel");
    r.add<playerTriggers>("playerTriggers");
    r.add<anyTrigger>("anyTrigger");
}

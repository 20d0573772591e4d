#include "player/player_types.h"

#include "player/GenericIks.h"
#include "player/lookAtTargetZ.h"
#include "player/transform_l.h"

void registerPlayerTypes(binrun::Registry& r) {
    r.add<GenericIks>("GenericIks");
    r.add<transform_l>("transform_l");
    r.add<lookAtTargetZ>("lookAtTargetZ");
}

#include "player/player_types.h"

void registerPlayerTypes(binrun::Registry&) {}

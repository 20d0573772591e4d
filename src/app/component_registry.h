#pragma once
// Every type the scenes, the console and calls by name can reach. Each folder registers its own
// types (declared in its *_types.h); registerAllTypes calls them all.

#include "authoring/authoring_types.h"
#include "effects/effect_types.h"
#include "garbage_run/garbage_run_types.h"
#include "level_run/level_run_types.h"
#include "menus/menu_types.h"
#include "platform/core/reflection.h"
#include "platform/platform_types.h"
#include "player/player_types.h"
#include "progress/progress_types.h"
#include "vehicles/vehicle_types.h"

void registerAllTypes(binrun::Registry& r);
// Every contract by name the game's folders rely on; the problems with them, one a line (none: empty).
std::vector<std::string> checkAllContracts(const binrun::Registry& r);

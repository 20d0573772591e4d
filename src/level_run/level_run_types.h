#pragma once
// Registers this folder's components (the level controller, the countdown and the HUD) with the type
// registry.

#include "platform/core/reflection.h"

void registerLevelRunTypes(binrun::Registry& r);

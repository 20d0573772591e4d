#pragma once
// Registers this folder's components (the menus, the shop, the scene loader and the start object) with the
// type registry.

#include "platform/core/reflection.h"

void registerMenuTypes(binrun::Registry& r);

#pragma once
// Registers this folder's components (the level controller, the countdown and the HUD) with the type
// registry.

#include <vector>

#include "platform/core/named_contract.h"
#include "platform/core/reflection.h"

void registerLevelRunTypes(binrun::Registry& r);
// What the level run reaches by name in other folders' components (see named_contract.h).
std::vector<binrun::NamedContract> levelRunContracts();

#pragma once
// Registers this folder's components (the vehicle bridge, the chase camera and the bike pursuit) with the
// type registry.

#include "platform/core/reflection.h"

void registerVehicleTypes(binrun::Registry& r);

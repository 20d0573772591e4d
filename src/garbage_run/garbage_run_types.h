#pragma once
// Registers this folder's components (bins, zones, the arrow and the truck's dwell timer) with the type
// registry.

#include "platform/core/reflection.h"

void registerGarbageRunTypes(binrun::Registry& r);

#pragma once
// Every type the scenes, the console and calls by name can reach. Each folder registers its own
// types in its *_types.cpp; registerAllTypes calls them all.

#include "platform/core/reflection.h"

void registerPlatformTypes(binrun::Registry& r);  // engine components: colliders, widgets, sources...
void registerProgressTypes(binrun::Registry& r);
void registerLevelRunTypes(binrun::Registry& r);
void registerGarbageRunTypes(binrun::Registry& r);
void registerVehicleTypes(binrun::Registry& r);
void registerPlayerTypes(binrun::Registry& r);
void registerMenuTypes(binrun::Registry& r);
void registerEffectTypes(binrun::Registry& r);
void registerAuthoringTypes(binrun::Registry& r);

void registerAllTypes(binrun::Registry& r);

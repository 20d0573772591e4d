#include "app/component_registry.h"

void registerAllTypes(binrun::Registry& r) {
    registerPlatformTypes(r);
    registerProgressTypes(r);
    registerLevelRunTypes(r);
    registerGarbageRunTypes(r);
    registerVehicleTypes(r);
    registerPlayerTypes(r);
    registerMenuTypes(r);
    registerEffectTypes(r);
    registerAuthoringTypes(r);
}

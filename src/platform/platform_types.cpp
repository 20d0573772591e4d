/*
 * Gathers the type registration of the platform's modules into one call that fills a single
 * registry, module by module.
 */
#include "platform/platform_types.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_types.h"
#include "platform/character/character_types.h"
#include "platform/path/road_graph.h"
#include "platform/physics/physics_types.h"
#include "platform/render/render_types.h"
#include "platform/tween/tween_types.h"
#include "platform/ui/ui_types.h"
#include "platform/vehicle/vehicle_kit_types.h"

// Defined outside the binrun namespace, unlike the functions it calls. A module added to the
// platform needs its header and call here.
void registerPlatformTypes(binrun::Registry& r) {
    binrun::registerUiTypes(r);
    binrun::registerAudioTypes(r);
    binrun::registerPhysicsTypes(r);
    binrun::registerVehicleKitTypes(r);
    binrun::registerRenderTypes(r);
    binrun::registerAnimTypes(r);
    binrun::registerPathTypes(r);
    binrun::registerTweenTypes(r);
    binrun::registerCharacterTypes(r);
}

/*
 * Adds the three character component types to the reflection registry, each under a string equal
 * to its class name.
 */
#include "platform/character/character_types.h"

#include "platform/character/character_controller.h"
#include "platform/character/character_walker.h"
#include "platform/character/follow_camera.h"

namespace binrun {

void registerCharacterTypes(Registry& r) {
    r.add<CharacterController>("CharacterController");
    r.add<CharacterWalker>("CharacterWalker");
    r.add<FollowCamera>("FollowCamera");
}

}  // namespace binrun

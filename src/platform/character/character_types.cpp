#include "platform/character/character_types.h"

#include "platform/character/character_controller.h"

namespace binrun {

void registerCharacterTypes(Registry& r) {
    r.add<CharacterController>("CharacterController");
}

}  // namespace binrun

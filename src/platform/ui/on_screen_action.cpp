/*
 * Passes a press on to the engine's input by action name.
 */
#include "platform/ui/on_screen_action.h"

#include "platform/core/engine.h"

namespace binrun {

void OnScreenAction::press() {
    engine().input().pressAction(action);
}

}  // namespace binrun

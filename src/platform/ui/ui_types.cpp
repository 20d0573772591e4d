/*
 * Binds each UI component class to the name it is registered under, in one call on the caller's
 * registry. The string is what a scene's "type" entry names, so changing one here orphans scenes
 * that use the old name.
 */
#include "platform/ui/ui_types.h"

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/on_screen_action.h"
#include "platform/ui/on_screen_stick.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_hold_button.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_world_anchor.h"

namespace binrun {

void registerUiTypes(Registry& r) {
    r.add<Text>("Text");
    r.add<Image>("Image");
    r.add<Button>("Button");
    r.add<Canvas>("Canvas");
    r.add<UiRect>("UiRect");
    r.add<UiHoldButton>("UiHoldButton");
    r.add<OnScreenStick>("OnScreenStick");
    r.add<OnScreenAction>("OnScreenAction");
    r.add<UiWorldAnchor>("UiWorldAnchor");
}

}  // namespace binrun

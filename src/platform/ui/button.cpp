/*
 * Runs onClick for a click unless the button's state refuses it.
 */
#include "platform/ui/button.h"

namespace binrun {

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    onClick.invoke();
    return true;
}

}  // namespace binrun

/*
 * Reads the target's position afresh on each update, so a target that moves stays followed.
 */
#include "garbage_run/lookAtScript.h"

void lookAtScript::onUpdate() {
    if (target) gameObject().lookAt(target->position());
}

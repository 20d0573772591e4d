/*
 * Moves the player between paired portal ends and fails the level on water. A touch asks the
 * portal register for the partner; a jump sets `once`, which blocks further jumps until the
 * delayed `onceFalse` clears it. The water test is separate, so it also runs during that wait.
 */
#include "player/portalsPlayer.h"

#include "level_run/gameController.h"
#include "platform/core/engine.h"
#include "player/portalScript.h"

void portalsPlayer::onTriggerEnter(const binrun::Contact& contact) {
    binrun::GameObject* touched = contact.other.get();
    if (!touched) return;
    // Without a register in the scene there is nothing to jump to; water still drowns.
    const portalScript* portals = portalScript::instance.get();
    binrun::GameObject* exit = portals ? portals->findAnother(touched) : nullptr;
    if (exit && !once) {
        once = true;
        gameObject().setPosition(exit->position());
        // Normalising makes the offset exactly `frontDist` long, whatever the length of the
        // forward vector.
        gameObject().setPosition(gameObject().position() + glm::normalize(exit->forward()) * frontDist);
        invoke("onceFalse", delay);
    }
    if (touched->tag == "water") invoke("drowned", 0.12f);
}

void portalsPlayer::onceFalse() {
    once = false;
}

void portalsPlayer::drowned() {
    gameController::instance->LevelFailed(gameController::failiures::drowned);
}

void portalsPlayer::reflect(binrun::Reflect<portalsPlayer>& r) {
    r.field("once", &portalsPlayer::once);
    r.field("delay", &portalsPlayer::delay);
    r.field("frontDist", &portalsPlayer::frontDist);
    r.op("onceFalse", &portalsPlayer::onceFalse);
    r.op("drowned", &portalsPlayer::drowned);
}

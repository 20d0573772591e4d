/*
 * Reacts to the tags of touched objects and runs the timed pick-up gesture. Trigger entry stores
 * the HUD's button in `pickButton`, which trigger exit and the gesture then use to hide it. The
 * gesture runs in the fixed step and waits for `GIK`, which the IK pass looks up. `tran` and
 * `time` hold its progress between steps.
 */
#include "player/playerTriggers.h"

#include "effects/moduleAfterEffects.h"
#include "level_run/gameController.h"
#include "level_run/gameUIController.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"

using binrun::engine;

void playerTriggers::onTriggerEnter(const binrun::Contact& contact) {
    binrun::GameObject* o = contact.other.get();
    if (!o) return;
    binrun::gameLog("entered     " + o->name);
    if (o->tag == "trigger") {
        gameUIController& hud = *gameUIController::instance;
        pickButton = hud.thisGameControls.pickUpButton;
        hud.thisGameSetThisButton(pickButton, true);
    }
    if (o->tag == "assignC") {
        moduleAfterEffects::instance->showDial(3);
    }
    if (o->tag == "Weapon") {
        binrun::GameObject& tool = *vacuumOBJ;
        tool.getComponent<binrun::Animator>()->setEnabled(true);
        binrun::AudioSource& sound = *tool.getComponent<binrun::AudioSource>();
        sound.setLoop(true);
        sound.play();
        o->setActive(false);
        gameController::instance->LevelPassed_delay(7);
    }
    // The delayed call is made by name, the same name that `reflect` registers for `drowned`.
    if (o->tag == "water") invoke("drowned", 0.12f);
}

void playerTriggers::onTriggerExit(const binrun::Contact& contact) {
    const binrun::GameObject* o = contact.other.get();
    if (o && o->tag == "trigger" && pickButton) pickButton->setActive(false);
}

void playerTriggers::onFixedUpdate() {
    const binrun::Input& in = engine().input();
    const bool pick = in.getKey("k") || in.actionPressedInStep("PickUp");
    // While `tran` is set a press is dropped, not queued. A key still held when the gesture ends
    // starts a new one on the following step.
    if (pick && !tran && GIK) {
        if (pickButton) pickButton->setActive(false);
        time = 0.0f;
        tran = true;
        engine().sendMessage(GIK->gameObject(), "G_pick", binrun::json(), false);
    }
    if (tran) {
        time += engine().time().fixedDeltaTime();
        // The starting step already counts and the comparison is strict: with steps of 0.5 s,
        // eight steps give 4.0 and keep the gesture going, and the ninth gives 4.5 and ends it.
        if (time > kGestureSeconds) tran = false;
    }
}

void playerTriggers::onAnimatorIK(int layer) {
    // The search is repeated on each IK pass until it finds the component, then the stored
    // reference is used.
    if (!GIK) GIK = binrun::Ref<GenericIks>(gameObject().getComponentInChildren<GenericIks>());
    if (GIK) GIK->onAnimatorIK(layer);
}

void playerTriggers::drowned() {
    gameController::instance->LevelFailed(gameController::failiures::drowned);
}

void playerTriggers::reflect(binrun::Reflect<playerTriggers>& r) {
    r.field("pickButton", &playerTriggers::pickButton);
    r.field("vacuumOBJ", &playerTriggers::vacuumOBJ);
    r.field("tran", &playerTriggers::tran);
    r.field("time", &playerTriggers::time);
    r.op("drowned", &playerTriggers::drowned);
}

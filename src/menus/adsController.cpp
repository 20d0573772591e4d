/*
 * Settles in onAwake() which object is `instance`; that one alone schedules next1(), the jump to
 * the main menu. The new-games canvas is switched afterwards through newGameActive().
 */
#include "menus/adsController.h"

#include "platform/core/engine.h"
#include "progress/statics_.h"

using namespace binrun;

void adsController::onAwake() {
    if (!instance) {
        instance = Ref<adsController>(this);
        if (next) invoke("next1", 1.0f);
    } else if (instance.get() != this) {
        engine().destroy(&gameObject());
    }
    // A duplicate gets here too, and marks the first object again rather than the one being
    // destroyed.
    engine().dontDestroyOnLoad(&instance->gameObject());
    newGameCanvas->setActive(false);
}

void adsController::newGameActive(bool v) {
    newGameCanvas->setActive(v);
}

void adsController::next1() {
    engine().scenes().loadScene(statics_::scene_number_mainMenu);
}

void adsController::reflect(Reflect<adsController>& r) {
    r.field("next", &adsController::next);
    r.field("newGameCanvas", &adsController::newGameCanvas);
    r.staticField("instance", &adsController::instance);
    r.op("newGameActive", &adsController::newGameActive);
    r.op("next1", &adsController::next1);
}

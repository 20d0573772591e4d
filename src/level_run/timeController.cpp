/*
 * Counts the remaining seconds down in fixed steps while `start` is set, then reports the time-out
 * to gameController. The remaining time is static and shared, while the running flag belongs to
 * the component that was started.
 */
#include "level_run/timeController.h"

#include "level_run/gameController.h"
#include "platform/core/engine.h"

void timeController::onAwake() {
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        binrun::engine().destroy(&gameObject());
    }
}

void timeController::startTimerLevel(int numT) {
    timerUI->setActive(true);
    start = true;
    time = static_cast<float>(numT);
}

void timeController::closeTimerLevel() {
    timerUI->setActive(false);
    start = false;
}

void timeController::addTime(int ti) {
    time += static_cast<float>(ti);
}

void timeController::onFixedUpdate() {
    if (!start) return;
    time -= binrun::engine().time().fixedDeltaTime();
    // The cast drops the fraction, so 59.98 s left reads as 59.
    timeI = static_cast<int>(time);
    // The run ends with less than 0.1 s left, not at 0.
    if (time < 0.1f) {
        start = false;
        time = 0;
        timeI = 0;
        closeTimerLevel();
        // Called last, with `start` already false: later steps return at the top, and one
        // countdown reports one time-out.
        gameController::instance->LevelFailed();
    }
}

void timeController::reflect(binrun::Reflect<timeController>& r) {
    r.staticField("time", &time);
    r.staticField("timeI", &timeI);
    r.staticField("instance", &instance);
    r.field("start", &timeController::start);
    r.field("timerUI", &timeController::timerUI);
    r.op("startTimerLevel", &timeController::startTimerLevel);
    r.op("closeTimerLevel", &timeController::closeTimerLevel);
    r.op("addTime", &timeController::addTime);
}

#pragma once
// timeController: the level countdown. `time` is the remaining time in seconds; while the countdown
// runs, every physics step takes one fixed step length off it and `timeI` follows as whole seconds
// for the HUD. When less than 0.1 s remain the countdown stops at 0 and the level controller's
// time-out game over runs (gameController::LevelFailed()).
//
// One per scene: the first countdown becomes `instance`; a later one destroys its own object and
// does nothing more. The statics keep their values across scene loads; only the operations below
// change them.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"

class timeController : public binrun::Component {
  public:
    static inline float time = 100;
    static inline int timeI = 100;
    static inline binrun::Ref<timeController> instance;

  private:
    bool start = false;

  public:
    binrun::ObjectRef timerUI;  // the timer display, shown while the countdown runs

    // Shows the timer, starts the countdown at numT seconds (timeI follows at the next step).
    void startTimerLevel(int numT);
    // Hides the timer and stops the countdown.
    void closeTimerLevel();
    // Adds ti seconds whether or not the countdown runs; no upper limit.
    void addTime(int ti);

    bool running() const { return start; }

    void onAwake() override;
    void onFixedUpdate() override;

    static void reflect(binrun::Reflect<timeController>& r);
};

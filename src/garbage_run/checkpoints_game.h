#pragma once
// checkpoints_game: the garbage run, the core loop of the gameplay scene.
//
// One bin of the city is drawn at a time (no bin twice between two refills), the pickup zone
// `checkPoint1` is placed 5 units to its right and 1.2 units ahead of it, and the arrow points at
// it. When the truck has stood in a zone long enough (playerTriggersCar calls inTrigger), the truck
// is held and the pickup sequence runs: score + 1, 4 s of pickup animation, then
//   game type 1 (mode 1): the next bin is drawn and 20-49 cash is paid;
//   game type 2 (any other mode): the arrow turns to the drop-off zone `checkPoint2`, whose 2.5 s
//   drop draws the next bin, pays 20-99 cash and adds 9-13 s to the countdown.
// Every 30th pickup shows every bin again; the bin collected at that pickup stays out of the draw.
// The run has no end of its own: the countdown's expiry ends it and reads `score`.
//
// The last created run is `instance`; `mode` and `state` are set again at every creation. The
// countdown (timeController) and the truck bridge (controller_kit_dmk) are reached through their
// singletons; a missing one stops the step that needs it.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/text.h"

class checkpoints_game : public binrun::Component {
  public:
    struct dustbins {
        binrun::ObjectRef db;
        bool used = false;  // collected since the last refill: not drawn
        static void reflect(binrun::Reflect<dustbins>& r) {
            r.field("db", &dustbins::db);
            r.field("used", &dustbins::used);
        }
    };

    static inline binrun::Ref<checkpoints_game> instance;
    static inline int mode = 2;   // the game type: 1 collection only, 2 collection and drop-off
    static inline int state = 1;  // 1 the active zone is the pickup zone, 2 the drop-off zone

    binrun::ObjectRef checkPoint1;  // pickup zone (trigger tagged "trigger"), moved beside each bin
    binrun::ObjectRef checkPoint2;  // drop-off zone, fixed; game type 2 only
    binrun::Ref<binrun::Text> scoreText;
    binrun::Ref<binrun::Text> cashText;
    binrun::ObjectRef ExtraTimeText;
    binrun::ObjectRef Arrow;  // child 0 carries the lookAtScript
    binrun::ObjectRef animTruck;
    int score = 0;

    void onAwake() override;
    void onStart() override;

    void targetNext();
    void lookThat(binrun::ObjectRef trans);
    void inTrigger();
    void addCash(int maxValue);
    void extraTimeFalse();

    // What the run holds, for the console, the autopilot and tests.
    const std::vector<dustbins>& bins() const { return allBins; }
    int currentBinIndex() const { return currentBin; }

    static void reflect(binrun::Reflect<checkpoints_game>& r);

  private:
    binrun::Sequence startRun();
    void setTime();
    void getPrimaryPoints();
    binrun::GameObject* getRandomDustbin();
    void trueAllBins();
    binrun::Sequence nextI();
    binrun::Sequence nextDrop();
    void extraTimeFunc();

    std::vector<dustbins> allBins;
    int currentBin = -1;  // index into allBins of the last draw
};

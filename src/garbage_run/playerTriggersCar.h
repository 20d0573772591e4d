#pragma once
// playerTriggersCar: on the truck. Measures how long the truck has stood in a trigger volume tagged
// "trigger" and reports the dwell to the garbage run once it is longer than 1.5 s.
//
// Every physics step in contact with such a volume keeps the dwell running (entering alone does
// nothing); leaving one resets it; every frame adds the frame's game time, and the first frame at
// which the sum is strictly above 1.5 s calls checkpoints_game::instance->inTrigger() and resets.

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class playerTriggersCar : public binrun::Component {
  public:
    static constexpr float dwellSeconds = 1.5f;

    void onAwake() override;
    void onUpdate() override;
    void onTriggerStay(const binrun::Contact& c) override;
    void onTriggerExit(const binrun::Contact& c) override;

    // Clears the dwell (available to scene events).
    void fail();

    bool dwelling() const { return cantDamage; }
    float dwellTime() const { return timex; }

    static void reflect(binrun::Reflect<playerTriggersCar>& r);

  private:
    bool cantDamage = false;  // inside a "trigger" volume: the dwell runs
    float timex = 0;          // seconds of game time the dwell has run
};

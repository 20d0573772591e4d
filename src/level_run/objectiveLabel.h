#pragma once
// objectiveLabel: shows the level's objective (statics_.levelObjective, set when the level starts) in
// the Text on its own object, so the objective panel tells the player what the level asks.

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class objectiveLabel : public binrun::Component {
  public:
    void onEnable() override;
    void onUpdate() override;  // follows a change while the panel is up (it is shown again in play)
    static void reflect(binrun::Reflect<objectiveLabel>&) {}

  private:
    void show();
};

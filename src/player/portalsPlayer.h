#pragma once
// portalsPlayer: on the player character. Touching a registered portal end moves the player to the
// other end, `frontDist` in front of it (its forward axis), heading kept; then no jump for `delay`
// seconds of game time, so arriving inside the other end does not send it back. Touching water
// fails the level 0.12 s later with the drowning, as the player's triggers do (the level controller
// ends a run once, however many drownings reach it).

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class portalsPlayer : public binrun::Component {
  public:
    bool once = false;
    float delay = 3.0f;
    float frontDist = 1.0f;

    void onTriggerEnter(const binrun::Contact& contact) override;
    void onceFalse();
    void drowned();

    static void reflect(binrun::Reflect<portalsPlayer>& r);
};

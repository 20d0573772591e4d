#pragma once
// rotate_script: spins its object back and forth about its own up axis. The turn is `speed` degrees
// per frame (not per second, so it is frame-rate dependent by design), and the direction flips every
// `rotationChange` seconds of game time.

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class rotate_script : public binrun::Component {
  public:
    float speed = 0.1f;           // degrees per frame; the sign is the direction
    float rotationChange = 5.0f;  // seconds between reversals

    void onStart() override;
    void onUpdate() override;
    void changeR();

    static void reflect(binrun::Reflect<rotate_script>& r);
};

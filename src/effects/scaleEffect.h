#pragma once
// scaleEffect: pulses its object's size. At start it takes the local scale as `origScale` and tweens to
// 12/11 of it and back (ping-pong, linear), each half taking `time` seconds of game time, without end.
// Buttons and events may pause the pulse, pause it with the size put back (`pauseStop`), and resume it.
// Before the pulse has started all three do nothing.

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class scaleEffect : public binrun::Component {
  public:
    float time = 0.37f;         // seconds of one grow or shrink half
    glm::vec3 origScale{1.0f};  // the size when the pulse began (written at start)

    void onStart() override;

    void pause();
    void resume();
    void pauseStop();

    bool playing() const { return play; }
    bool paused() const { return pauseB; }
    glm::vec3 pulseScale() const { return sclV; }

    static void reflect(binrun::Reflect<scaleEffect>& r);

  private:
    glm::vec3 sclV{1.0f};
    bool play = false;
    bool pauseB = false;
};

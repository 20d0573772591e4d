#pragma once
// BenchDriver: holds a steady throttle and steer on its object's VehicleController (through the
// autopilot), so a scene can drive the truck by itself: the physics benchmark's circling truck.

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

class BenchDriver : public Component {
  public:
    float throttle = 1.0f;
    float steer = 0.0f;

    void onFixedUpdate() override;

    static void reflect(Reflect<BenchDriver>& r);
};

}  // namespace binrun

#pragma once
// DrawnWheel: a wheel that is only drawn (the truck's middle axle; the vehicle simulates the front and
// rear ones) turns as the simulated wheel `like` does, so its hub turns with its neighbours'. Only
// drawn: headless runs leave it.

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"

class DrawnWheel : public binrun::Component {
  public:
    binrun::ObjectRef like;  // the simulated wheel on the same side

    void onLateUpdate() override;

    static void reflect(binrun::Reflect<DrawnWheel>& r) { r.field("like", &DrawnWheel::like); }
};

#pragma once
// controller_kit_dmk: the one bridge between the game and the vehicle kit. It picks the kit's control
// scheme once per scene (on-screen controls on a device, keyboard in the editor), holds the truck
// still and lets it go (carActive), and tunes its engine (changeVehicleSpeed).

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/reflection.h"
#include "platform/core/sequence.h"

class controller_kit_dmk : public binrun::Component {
  public:
    static inline binrun::Ref<controller_kit_dmk> instance;

    binrun::ObjectRef vehicle;

    void onAwake() override;

    /// false holds the truck where it stands (its body turns kinematic), true lets it move again.
    void carActive(bool val);
    /// Engine torque (N·m at the wheels) and top speed (km/h) of the truck. Two arguments: called
    /// from code (the truck variants), not from scene events.
    void changeVehicleSpeed(float tor, float speed);

    static void reflect(binrun::Reflect<controller_kit_dmk>& r);

  private:
    binrun::Sequence chooseControlScheme();
};

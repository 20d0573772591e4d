#pragma once
// Autopilot: a driver for the player's truck that holds the same controls a player holds. Added to
// the truck (the object with the VehicleController), it reads where the garbage run's arrow points
// (the pickup zone while `checkpoints_game::state` is 1, the drop-off zone while it is 2), plans on
// the city's RoadGraph and writes throttle, steering and brake into the vehicle kit's autopilot
// controls every physics step. It never moves the truck itself. While the run holds the truck (a
// pickup or drop) or no zone is shown, it stands on the brake.
//
// Used by the `--autopilot` run mode, the console's `autopilot` command and the attract mode.

#include "app/autopilot_driver.h"
#include "app/bike_hunter.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

class VehicleController;

class Autopilot : public Component {
  public:
    void onStart() override;
    void onFixedUpdate() override;
    void onUpdate() override;  // draws its plan in the debug view
    void onDisable() override;

    const AutopilotDriver& driver() const { return driver_; }
    const BikeHunter& hunter() const { return hunter_; }

    static void reflect(Reflect<Autopilot>&) {}

  private:
    // In a bike pursuit level: hunts the bikes instead of the zones. False when there is no pursuit.
    bool huntBikes(VehicleController& vehicle, const TruckState& state, bool held, DriveControls& out);

    AutopilotDriver driver_;
    BikeHunter hunter_;
    Ref<Component> hunted_;  // the bike's healthScript it hunts
    Ref<RoadGraph> graph_;
};

// Puts an autopilot on the truck of the loaded gameplay scene (or finds the one there). Null when
// the scene has no truck.
Autopilot* attachAutopilot(Engine& engine);

}  // namespace binrun

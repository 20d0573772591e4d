#pragma once
// VehicleKit: the engine system behind the vehicle components. It makes the global settings
// (VehicleKitSettings) 0.2 s after the first VehicleController starts, counted in real time so that
// a scene that opens with game time nearly stopped (an objective panel) still gets them, and it keeps
// the on-screen driving controls: shown only in control scheme 1, held as the UI reports.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/handle.h"
#include "platform/vehicle/vehicle_kit_settings.h"

namespace binrun {

class OnScreenControl;

class VehicleKit : public EngineSystem {
  public:
    static constexpr double kSettingsDelay = 0.2;  // seconds of real time

    /// The settings, or null until they are made.
    VehicleKitSettings* settings() { return settings_ ? &*settings_ : nullptr; }
    /// The scheme in force: the settings' one, or keyboard before they exist.
    int controlScheme() const { return settings_ ? settings_->controlScheme : VehicleKitSettings::Keyboard; }

    void controllerStarted(Engine& engine);
    void frameEnd(Engine& engine) override;

    void addControl(OnScreenControl& control);
    void removeControl(OnScreenControl& control);
    /// Whether an on-screen control of that name ("SteerLeft", "SteerRight", "Accelerate", "Brake")
    /// is held now. Always false outside scheme 1.
    bool held(std::string_view control) const;

  private:
    std::optional<VehicleKitSettings> settings_;
    std::optional<double> due_;  // real time at which the settings are made
    std::vector<Ref<OnScreenControl>> controls_;
    int shownScheme_ = -1;  // the scheme the controls were last shown or hidden for
};

}  // namespace binrun

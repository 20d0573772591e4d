#pragma once
// VehicleKitSettings: the vehicle kit's global settings. The kit makes them a little after the first
// vehicle controller of a run starts (not at scene creation); until then instance() is null and the
// kit drives with its default scheme (keyboard). They then last as long as the engine.

namespace binrun {

struct VehicleKitSettings {
    enum Scheme { Keyboard = 0, Mobile = 1, Custom = 2 };

    /// 0 keyboard and gamepad; 1 also the on-screen controls; 2 custom (game code drives through a
    /// controller's autopilot). Keyboard and gamepad work in every scheme.
    int controlScheme = Keyboard;

    /// The running engine's settings, or null until the kit has made them.
    static VehicleKitSettings* instance();
};

}  // namespace binrun

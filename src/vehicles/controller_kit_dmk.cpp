/*
 * Chooses the vehicle kit's control scheme and passes orders on to the vehicle's body and engine.
 * The scheme is set by a sequence begun in onAwake, while carActive and changeVehicleSpeed look
 * their component up on `vehicle` at each call. Both need `vehicle` to be set and to carry that
 * component.
 */
#include "vehicles/controller_kit_dmk.h"

#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_kit_settings.h"

using namespace binrun;

void controller_kit_dmk::onAwake() {
    instance = this;
    startSequence("chooseControlScheme", chooseControlScheme());
}

Sequence controller_kit_dmk::chooseControlScheme() {
    // The kit makes its settings a little after the scene starts: wait for them.
    auto settingsExist = [] { return VehicleKitSettings::instance() != nullptr; };
    co_await until(settingsExist);
    const RuntimePlatform platform = engine().device().platform;
    // The desktop editor on Linux counts as an editor like the Windows and macOS ones.
    const bool editor = platform == RuntimePlatform::WindowsEditor ||
                        platform == RuntimePlatform::OSXEditor || platform == RuntimePlatform::LinuxEditor;
    // Whatever is not one of the three editors gets the Mobile scheme, a desktop player included.
    if (!editor) {
        gameLog("1");
        VehicleKitSettings::instance()->controlScheme = VehicleKitSettings::Mobile;
    } else {
        VehicleKitSettings::instance()->controlScheme = VehicleKitSettings::Keyboard;
    }
}

// The flag is inverted because a kinematic body is not moved by forces: carActive(false) makes it
// kinematic.
void controller_kit_dmk::carActive(bool val) {
    Ref<Rigidbody> body(vehicle->getComponent<Rigidbody>());
    body->setIsKinematic(!val);
}

// Overwrites both values, so a caller that means to change one has to pass the current value of
// the other.
void controller_kit_dmk::changeVehicleSpeed(float tor, float speed) {
    Ref<VehicleController> controller(vehicle->getComponent<VehicleController>());
    controller->engineTorque = tor;
    controller->maxSpeed = speed;
}

void controller_kit_dmk::reflect(Reflect<controller_kit_dmk>& r) {
    r.staticField("instance", &controller_kit_dmk::instance);
    r.field("vehicle", &controller_kit_dmk::vehicle);
    r.op("carActive", &controller_kit_dmk::carActive);
    r.op("changeVehicleSpeed", &controller_kit_dmk::changeVehicleSpeed);  // called with [torque, speed]
}

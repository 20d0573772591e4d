/*
 * Turns the component's tunable fields and the driver's input into a running RaycastVehicle. The
 * vehicle is built lazily in the fixed step, once the Rigidbody has a body, and is dropped when
 * that body goes away or the component is disabled. Each fixed step then hands it fresh controls,
 * while the per-frame update only reads wheel poses back to place the visible wheels. Everything
 * hangs on vehicle_, which may be null between steps, so code outside the fixed step has to check
 * it first.
 */
#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>

#include <glm/trigonometric.hpp>

#include "platform/core/engine.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_kit.h"

namespace binrun {

// Copies the tunable fields only. vehicle_, applied_ and shownWheels_ start empty, so the copy
// builds its own vehicle on its own body and looks up its own wheel children. A new field must be
// added to this list by hand, or copies silently get its default.
VehicleController::VehicleController(const VehicleController& other)
    : Component(other),
      engineTorque(other.engineTorque),
      maxSpeed(other.maxSpeed),
      maxReverseSpeed(other.maxReverseSpeed),
      brakeForce(other.brakeForce),
      handbrakeForce(other.handbrakeForce),
      maxSteerAngle(other.maxSteerAngle),
      length(other.length),
      width(other.width),
      axleHeight(other.axleHeight),
      wheels(other.wheels),
      wheelVisuals(other.wheelVisuals),
      autopilot(other.autopilot) {}

VehicleController::~VehicleController() = default;

void VehicleController::onStart() {
    if (auto* kit = engine().system<VehicleKit>()) kit->controllerStarted(engine());
}

VehicleSettings VehicleController::settingsFromFields() {
    // The truck layout is the base even when custom wheels follow, because values with no field
    // here, such as gearRatio, steerRate and rollInfluence, keep what truckSettings gives them.
    VehicleSettings s = truckSettings(length, width, axleHeight);
    if (wheels.size() == 4) {
        for (int i = 0; i < 4; ++i) {
            const Wheel& w = wheels[i];
            // Initialised by position, so the order must match the member order of WheelSettings.
            s.wheels[i] = WheelSettings{w.position,  w.radius,  w.suspensionRestLength,
                                        w.stiffness, w.damping, w.friction,
                                        w.steers,    w.driven};
        }
    } else if (!wheels.empty()) {
        engine().log().line(gameObject().path() + ": VehicleController: wheels lists " +
                            std::to_string(wheels.size()) + " wheels, not 4; using the truck layout");
        // Emptying the list selects the truck layout on later rebuilds too, and keeps the message
        // from being logged again each time.
        wheels.clear();
    }
    s.engineTorque = engineTorque;
    s.maxSpeedKmh = maxSpeed;
    s.maxReverseKmh = maxReverseSpeed;
    s.brakeForce = brakeForce;
    s.handbrakeForce = handbrakeForce;
    // The field is in degrees and the vehicle wants radians: 35 becomes about 0.61.
    s.maxSteerAngle = glm::radians(maxSteerAngle);
    return s;
}

VehicleControls VehicleController::readControls() {
    if (autopilot.active)
        return VehicleControls{std::clamp(autopilot.throttle, -1.0f, 1.0f),
                               std::clamp(autopilot.steer, -1.0f, 1.0f),
                               std::clamp(autopilot.brake, 0.0f, 1.0f), autopilot.handbrake};
    const Input& in = engine().input();
    // Brake counts as negative throttle, which the vehicle takes as braking first and reversing
    // afterwards. Throttle and Brake both at 1 cancel to 0.
    float throttle = in.actionValue("Throttle") - in.actionValue("Brake");
    float steer = in.actionValue("SteerRight") - in.actionValue("SteerLeft");
    const bool handbrake = in.action("Handbrake");
    if (const VehicleKit* kit = engine().system<VehicleKit>()) {
        // held() answers only in scheme 1, where the on-screen controls are shown.
        throttle += (kit->held("Accelerate") ? 1.0f : 0.0f) - (kit->held("Brake") ? 1.0f : 0.0f);
        steer += (kit->held("SteerRight") ? 1.0f : 0.0f) - (kit->held("SteerLeft") ? 1.0f : 0.0f);
    }
    // Clamping comes after the sources are summed: a key and an on-screen button together give 2,
    // which becomes 1. The handbrake also applies the full ordinary brake, so it acts on all
    // wheels.
    return VehicleControls{std::clamp(throttle, -1.0f, 1.0f), std::clamp(steer, -1.0f, 1.0f),
                           handbrake ? 1.0f : 0.0f, handbrake};
}

void VehicleController::onFixedUpdate() {
    // The chassis is the Rigidbody's body; a missing Rigidbody stops this step (it is required).
    Ref<Rigidbody> rigidbody(getComponent<Rigidbody>());
    const BodyId chassis = rigidbody->body();
    PhysicsSystem* physics = engine().system<PhysicsSystem>();
    // Without a body or a physics system there is nothing to drive, so the old vehicle goes rather
    // than keep pointing at a body that is no longer this object's.
    if (chassis.isNone() || !physics) {
        vehicle_.reset();
        return;
    }
    // A vehicle is tied to one body for life, so a changed body id means building a new one. Only
    // here are settingsFromFields' values read: changing brakeForce or wheels on a running vehicle
    // has no effect until the next rebuild.
    if (!vehicle_ || vehicle_->chassis() != chassis) {
        vehicle_ = std::make_unique<RaycastVehicle>(physics->world(), chassis, settingsFromFields());
        rigidbody->setAlwaysAwake(true);
    }
    // These two are copied every step, which is what lets game code change them while driving.
    vehicle_->engineTorque = engineTorque;
    vehicle_->maxSpeedKmh = maxSpeed;
    applied_ = readControls();
    vehicle_->controls = applied_;
}

void VehicleController::onUpdate() {
    // The wheel visuals follow the simulated wheels for the eye only.
    if (!vehicle_ || !engine().shown()) return;
    // The bound of 4 matches both the simulated wheels and shownWheels_; a shorter name list
    // leaves the remaining wheels without visuals.
    for (std::size_t i = 0; i < wheelVisuals.size() && i < 4; ++i) {
        if (GameObject* visual = wheelVisual(i)) {
            const Pose pose = vehicle_->wheelPose(static_cast<int>(i));
            visual->setPositionAndRotation(pose.position, pose.rotation);
        }
    }
}

GameObject* VehicleController::wheelVisual(std::size_t i) {
    ShownWheel& shown = shownWheels_[i];
    GameObject* o = shown.object.get();
    // Searches again when the name was edited or the cached object is gone. A child that was not
    // found leaves o null, so it is looked for on every call and is picked up if it appears later.
    if (shown.name != wheelVisuals[i] || !o || o->destroyed()) {
        shown.name = wheelVisuals[i];
        o = shown.name.empty() ? nullptr : gameObject().findChild(shown.name);
        shown.object = ObjectRef(o);
    }
    return o;
}

// Once enabled again, the next fixed step builds a new vehicle from the fields as they are then.
void VehicleController::onDisable() {
    vehicle_.reset();
}

float VehicleController::speedKmh() const {
    return vehicle_ ? vehicle_->speedKmh() : 0.0f;
}

void VehicleController::Wheel::reflect(Reflect<Wheel>& r) {
    r.field("position", &Wheel::position);
    r.field("radius", &Wheel::radius);
    r.field("suspensionRestLength", &Wheel::suspensionRestLength);
    r.field("stiffness", &Wheel::stiffness);
    r.field("damping", &Wheel::damping);
    r.field("friction", &Wheel::friction);
    r.field("steers", &Wheel::steers);
    r.field("driven", &Wheel::driven);
}

void VehicleController::Autopilot::reflect(Reflect<Autopilot>& r) {
    r.field("active", &Autopilot::active);
    r.field("throttle", &Autopilot::throttle);
    r.field("steer", &Autopilot::steer);
    r.field("brake", &Autopilot::brake);
    r.field("handbrake", &Autopilot::handbrake);
}

// Runtime state is left out; a new tunable field needs a line here as well as in the copy
// constructor.
void VehicleController::reflect(Reflect<VehicleController>& r) {
    r.field("engineTorque", &VehicleController::engineTorque);
    r.field("maxSpeed", &VehicleController::maxSpeed);
    r.field("maxReverseSpeed", &VehicleController::maxReverseSpeed);
    r.field("brakeForce", &VehicleController::brakeForce);
    r.field("handbrakeForce", &VehicleController::handbrakeForce);
    r.field("maxSteerAngle", &VehicleController::maxSteerAngle);
    r.field("length", &VehicleController::length);
    r.field("width", &VehicleController::width);
    r.field("axleHeight", &VehicleController::axleHeight);
    r.field("wheels", &VehicleController::wheels);
    r.field("wheelVisuals", &VehicleController::wheelVisuals);
    r.field("autopilot", &VehicleController::autopilot);
    r.op("speedKmh", &VehicleController::speedKmh);
}

}  // namespace binrun

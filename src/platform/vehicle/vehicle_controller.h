#pragma once
// VehicleController: drives its object's Rigidbody as a four-wheeled vehicle (the player's truck).
//
// Units: `engineTorque` is N·m at the driven wheels through one fixed gear (ratio 2.5), so the drive
// force is engineTorque x 2.5 / wheel radius (5500 N·m on 0.55 m wheels: 25 kN); `maxSpeed` is the
// forward top speed in km/h, never exceeded. Both may be written at any time and apply at the next
// physics step.
//
// Controls, read every physics step: the input map's "Throttle", "Brake" (brakes, then reverses),
// "SteerLeft", "SteerRight" and "Handbrake" (keyboard arrows / WASD and space, gamepad) in every
// control scheme; in scheme 1 also the on-screen controls (OnScreenControl). While `autopilot.active`
// is set, the autopilot's values are used instead of any of these.
//
// Wheels: `wheels` gives the four wheels (front right, front left, rear right, rear left; in the
// body's local space, +Z forward); left empty, they are laid out for a truck of `length` x `width`
// with the axles `axleHeight` below the origin. Children named by `wheelVisuals` (by default
// "WheelFR", "WheelFL", "WheelRR", "WheelRL") are placed on the wheels every frame when present;
// their X axis is the axle.
//
// While the Rigidbody is kinematic the controller keeps reading the controls, but the truck is held.

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/vehicle/raycast_vehicle.h"

namespace binrun {

class VehicleController : public Component {
  public:
    struct Wheel {
        glm::vec3 position{0.0f};  ///< suspension mount, body space
        float radius = 0.55f;
        float suspensionRestLength = 0.35f;
        float stiffness = 35.0f;
        float damping = 3.5f;
        float friction = 1.3f;
        bool steers = false;
        bool driven = false;
        static void reflect(Reflect<Wheel>& r);
    };
    /// What the autopilot (or a test, or the bench) asks for, in the vehicle's own terms.
    struct Autopilot {
        bool active = false;
        float throttle = 0.0f;  ///< -1..1
        float steer = 0.0f;     ///< -1..1, positive right
        float brake = 0.0f;     ///< 0..1
        bool handbrake = false;
        static void reflect(Reflect<Autopilot>& r);
    };

    VehicleController() = default;
    VehicleController(const VehicleController& other);
    ~VehicleController() override;

    float engineTorque = 5500.0f;   ///< N·m at the driven wheels, through the fixed gear
    float maxSpeed = 70.0f;         ///< km/h
    float maxReverseSpeed = 20.0f;  ///< km/h
    float brakeForce = 64000.0f;    ///< N, all wheels, at full brake
    float handbrakeForce = 60000.0f;
    float maxSteerAngle = 35.0f;  ///< degrees, at walking speed
    float length = 8.0f, width = 2.5f, axleHeight = 0.65f;
    std::vector<Wheel> wheels;  ///< four, or empty for the truck layout
    std::vector<std::string> wheelVisuals{"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
    Autopilot autopilot;

    void onStart() override;
    void onFixedUpdate() override;
    void onUpdate() override;
    void onDisable() override;

    /// Signed forward speed, km/h (0 before the first step).
    float speedKmh() const;
    /// The controls given to the wheels at the last step.
    const VehicleControls& controls() const { return applied_; }
    /// The simulated vehicle, or null before the first step with a body.
    const RaycastVehicle* vehicle() const { return vehicle_.get(); }

    static void reflect(Reflect<VehicleController>& r);

  private:
    VehicleSettings settingsFromFields();
    VehicleControls readControls();

    std::unique_ptr<RaycastVehicle> vehicle_;
    VehicleControls applied_;
    // The wheel visuals found by name, kept until one is destroyed or its name in wheelVisuals changes.
    struct ShownWheel {
        std::string name;
        ObjectRef object;
    };
    ShownWheel shownWheels_[4];
    GameObject* wheelVisual(std::size_t i);
};

}  // namespace binrun

#pragma once

#include <array>
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/physics_world.h"

namespace binrun {

/// One wheel, in the chassis body's local space: forward is +Z, up is +Y, and +X is the side a
/// positive steer turns to (the right).
struct WheelSettings {
    glm::vec3 position{0.0f};  ///< where the suspension is fixed to the chassis (top of its travel)
    float radius = 0.5f;
    float suspensionRestLength = 0.35f;  ///< metres from `position` down to the wheel centre, unloaded
    float stiffness = 35.0f;  ///< spring rate per kilogram of chassis (N/m/kg): 4 wheels x 35 ≈ 1.9 Hz
    float damping = 3.5f;     ///< damper rate per kilogram of chassis (N·s/m/kg)
    float friction = 1.3f;    ///< tyre grip: the largest ground force as a multiple of the wheel's load
    bool steers = false;
    bool driven = false;
};

/// How a vehicle drives. The defaults are the garbage truck's: heavy but quick to answer.
struct VehicleSettings {
    std::array<WheelSettings, 4> wheels{};
    float engineTorque = 5500.0f;     ///< N·m, through `gearRatio` to the driven wheels
    float gearRatio = 2.5f;           ///< the one fixed gear between engine and wheels
    float maxSpeedKmh = 70.0f;        ///< forward top speed, never exceeded
    float maxReverseKmh = 20.0f;      ///< the engine stops pushing backwards beyond this
    float brakeForce = 64000.0f;      ///< N, all wheels together, at brake 1
    float handbrakeForce = 60000.0f;  ///< N, the wheels that do not steer
    float rollingResistance = 0.6f;   ///< m/s² of slowing down while neither driving nor braking
    float maxSteerAngle = 0.61f;      ///< radians (35°) at walking speed
    float steerRate = 2.5f;           ///< radians per second the wheels turn towards the asked angle
    /// At speed the steer angle is cut so that a full turn asks no more sideways acceleration than this
    /// (m/s²); it keeps the truck on its wheels in a full turn at top speed.
    float maxLateralAccel = 8.0f;
    /// How much of the sideways tyre force tips the body (0 none, 1 real). A low value keeps it upright.
    float rollInfluence = 0.1f;
};

/// The driver's controls, read at every physics step.
struct VehicleControls {
    float throttle = 0.0f;  ///< -1..1; against the direction of travel it brakes first
    float steer = 0.0f;     ///< -1..1; positive turns right (towards the chassis' +X)
    float brake = 0.0f;     ///< 0..1
    bool handbrake = false;
};

/// A wheeled vehicle on Bullet's raycast vehicle, driving a dynamic body of a `PhysicsWorld`.
///
/// Contract:
/// - The chassis is a dynamic body added by the caller; its origin is the centre of mass, so give its
///   collider a `center` above the origin to keep the mass low. Wheel rays see what the chassis' layer
///   meets, never triggers nor the chassis itself.
/// - Each world step applies `controls`, `engineTorque` and `maxSpeedKmh` as they are at that moment.
///   The forward speed never goes above `maxSpeedKmh`: the engine is cut at the limit and any excess
///   (downhill) is taken away.
/// - While the chassis is kinematic, disabled or gone, the vehicle does nothing (the truck is held).
/// - The vehicle must be destroyed before its world. It cannot be copied or moved.
class RaycastVehicle {
  public:
    RaycastVehicle(PhysicsWorld& world, BodyId chassis, const VehicleSettings& settings = {});
    ~RaycastVehicle();
    RaycastVehicle(const RaycastVehicle&) = delete;
    RaycastVehicle& operator=(const RaycastVehicle&) = delete;

    VehicleControls controls;
    float engineTorque = 0.0f;  ///< N·m; starts from the settings
    float maxSpeedKmh = 0.0f;   ///< km/h; starts from the settings

    BodyId chassis() const { return chassis_; }
    /// Signed speed along the chassis' forward axis, km/h (negative when reversing).
    float speedKmh() const;
    /// The current steer angle of the steering wheels, radians.
    float steerAngle() const;
    /// A wheel's world pose for drawing (turned by steering and rolling), indices as in the settings.
    Pose wheelPose(int wheel) const;
    /// Whether the wheel's ray found ground in the last step.
    bool wheelOnGround(int wheel) const;

    const VehicleSettings& settings() const { return settings_; }

  private:
    struct Impl;
    PhysicsWorld& world_;
    BodyId chassis_;
    VehicleSettings settings_;
    std::unique_ptr<Impl> impl_;
};

/// The garbage truck's wheels for a chassis of `length` x `width` along Z and X, wheel centres
/// `axleHeight` below the body's origin when resting: front pair steers, rear pair drives.
VehicleSettings truckSettings(float length = 8.0f, float width = 2.5f, float axleHeight = 0.65f);

}  // namespace binrun

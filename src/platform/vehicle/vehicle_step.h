#pragma once

// Engine-internal (Bullet types): one step of a Bullet raycast vehicle, without the work nobody reads.

#include <vector>

#include <btBulletDynamicsCommon.h>

namespace binrun {

/// Steps a `btRaycastVehicle` exactly as its own `updateVehicle` does (Bullet 3.24, the same operations
/// in the same order, so the chassis moves bit for bit the same), less what only costs:
/// - each wheel's world transform: friction reads one column of its basis, so only that column is
///   worked out (the wheel's `m_worldTransform` is left as it was; `updateWheelTransform` makes it
///   for whoever draws the wheel);
/// - the second placing of each wheel before its ray (the chassis has not moved since the first);
/// - the sine and cosine of a wheel's steering or spin angle that is the same as the step before;
/// - the steering turn of a wheel standing straight, which changes no element of its basis;
/// - the ground's part of the friction sums and its friction impulse: the ground is Bullet's fixed
///   body, of no mass, which adds zeros that change no bit and takes an impulse that moves nothing;
/// - the relative velocity resolveSingleBilateral works out and throws away;
/// - the vehicle's km/h figure (`getCurrentSpeedKmHour`), which nothing here reads.
class VehicleStep {
  public:
    /// `ground` is what Bullet's vehicle stands on whatever its rays hit: btActionInterface::getFixedBody().
    void run(btRaycastVehicle& vehicle, btVehicleRaycaster& raycaster, btRigidBody& ground, btScalar step);

  private:
    // A half angle's sine and cosine, kept while the angle stays the same to the bit.
    struct HalfAngle {
        btScalar half = 0, sine = 0, cosine = 1;
        bool known = false;
        btQuaternion turn(const btVector3& axis, btScalar angle);
    };
    struct WheelTurns {
        HalfAngle steering, spin;
    };

    static btVector3 rightColumn(const btWheelInfo& wheel, WheelTurns& turns);
    static void castRay(btRaycastVehicle& vehicle, btVehicleRaycaster& raycaster, btRigidBody& ground,
                        btWheelInfo& wheel);
    static void suspension(btRaycastVehicle& vehicle);
    void friction(btRaycastVehicle& vehicle, btScalar step);

    std::vector<btVector3> right_;  // each wheel's basis column along the vehicle's right axis
    std::vector<WheelTurns> turns_;
    std::vector<btVector3> forward_, axle_;
    std::vector<btScalar> forwardImpulse_, sideImpulse_;
};

}  // namespace binrun

#include "platform/vehicle/vehicle_step.h"

#include <cstring>

namespace binrun {

namespace {

// The ground under a wheel is always Bullet's fixed body (btActionInterface::getFixedBody()): no mass,
// no inertia, never moving. What it adds to Bullet's friction sums is a zero (+0 or -0) added to a
// positive figure, or a velocity of +0 taken from one: none changes a bit. So the helpers below are
// Bullet's, with the ground's terms left out.

// btRaycastVehicle's rolling friction: btWheelContactPoint and calcRollingFriction.
btScalar rollingFriction(const btRigidBody& chassis, const btVector3& contactPosWorld,
                         const btVector3& frictionDirectionWorld, btScalar maxImpulse,
                         int numWheelsOnGround) {
    const btScalar denom0 = chassis.computeImpulseDenominator(contactPosWorld, frictionDirectionWorld);
    const btScalar relaxation = 1.f;
    const btScalar jacDiagABInv = relaxation / denom0;
    const btVector3 relPos1 = contactPosWorld - chassis.getCenterOfMassPosition();
    const btVector3 vel = chassis.getVelocityInLocalPoint(relPos1);
    const btScalar vrel = frictionDirectionWorld.dot(vel);
    btScalar j1 = -vrel * jacDiagABInv / btScalar(numWheelsOnGround);
    btSetMin(j1, maxImpulse);
    btSetMax(j1, -maxImpulse);
    return j1;
}

// Bullet's resolveSingleBilateral (btContactConstraint.cpp) against the fixed ground, without the
// relative velocity it works out and then overwrites.
void sideImpulse(const btRigidBody& chassis, const btVector3& pos, const btVector3& normal,
                 btScalar& impulse) {
    const btScalar normalLenSqr = normal.length2();
    if (normalLenSqr > btScalar(1.1)) {
        impulse = btScalar(0.);
        return;
    }
    const btVector3 relPos1 = pos - chassis.getCenterOfMassPosition();
    const btVector3 vel = chassis.getVelocityInLocalPoint(relPos1);
    // btJacobianEntry's diagonal, the chassis' half.
    const btMatrix3x3 world2A = chassis.getCenterOfMassTransform().getBasis().transpose();
    const btVector3 aJ = world2A * (relPos1.cross(normal));
    const btVector3 minvJt0 = chassis.getInvInertiaDiagLocal() * aJ;
    const btScalar jacDiagAB = chassis.getInvMass() + minvJt0.dot(aJ);
    const btScalar jacDiagABInv = btScalar(1.) / jacDiagAB;
    const btScalar relVel = normal.dot(vel);
    const btScalar contactDamping = btScalar(0.2);
    impulse = -contactDamping * relVel * jacDiagABInv;
}

// Whether a matrix of numbers holds a zero (or elements so small their product is one: then it says so
// too, and the caller takes the long way).
bool holdsZero(const btMatrix3x3& m) {
    const btScalar product =
        m[0][0] * m[0][1] * m[0][2] * m[1][0] * m[1][1] * m[1][2] * m[2][0] * m[2][1] * m[2][2];
    return product == btScalar(0.);
}

}  // namespace

void VehicleStep::run(btRaycastVehicle& vehicle, btVehicleRaycaster& raycaster, btRigidBody& ground,
                      btScalar step) {
    const int wheels = vehicle.getNumWheels();
    if (right_.size() != static_cast<std::size_t>(wheels)) {  // sized once: the wheels stay
        right_.resize(static_cast<std::size_t>(wheels));
        turns_.resize(static_cast<std::size_t>(wheels));
    }
    // btRaycastVehicle::updateWheelTransformsWS, the chassis' transform read in place.
    const btTransform& chassisTrans = vehicle.getRigidBody()->getCenterOfMassTransform();
    for (int i = 0; i < wheels; ++i) {
        btWheelInfo& wheel = vehicle.m_wheelInfo[i];
        wheel.m_raycastInfo.m_isInContact = false;
        wheel.m_raycastInfo.m_hardPointWS = chassisTrans(wheel.m_chassisConnectionPointCS);
        wheel.m_raycastInfo.m_wheelDirectionWS = chassisTrans.getBasis() * wheel.m_wheelDirectionCS;
        wheel.m_raycastInfo.m_wheelAxleWS = chassisTrans.getBasis() * wheel.m_wheelAxleCS;
        right_[static_cast<std::size_t>(i)] = rightColumn(wheel, turns_[static_cast<std::size_t>(i)]);
    }

    for (int i = 0; i < wheels; ++i) castRay(vehicle, raycaster, ground, vehicle.m_wheelInfo[i]);

    suspension(vehicle);

    btRigidBody* chassis = vehicle.getRigidBody();
    for (int i = 0; i < wheels; ++i) {
        btWheelInfo& wheel = vehicle.m_wheelInfo[i];
        btScalar suspensionForce = wheel.m_wheelsSuspensionForce;
        if (suspensionForce > wheel.m_maxSuspensionForce) suspensionForce = wheel.m_maxSuspensionForce;
        const btVector3 impulse = wheel.m_raycastInfo.m_contactNormalWS * suspensionForce * step;
        const btVector3 relpos = wheel.m_raycastInfo.m_contactPointWS - chassis->getCenterOfMassPosition();
        chassis->applyImpulse(impulse, relpos);
    }

    friction(vehicle, step);

    const int forwardAxis = vehicle.getForwardAxis();
    for (int i = 0; i < wheels; ++i) {
        btWheelInfo& wheel = vehicle.m_wheelInfo[i];
        const btVector3 relpos = wheel.m_raycastInfo.m_hardPointWS - chassis->getCenterOfMassPosition();
        const btVector3 vel = chassis->getVelocityInLocalPoint(relpos);
        if (wheel.m_raycastInfo.m_isInContact) {
            const btTransform& chassisWorldTransform = chassis->getCenterOfMassTransform();
            btVector3 fwd(chassisWorldTransform.getBasis()[0][forwardAxis],
                          chassisWorldTransform.getBasis()[1][forwardAxis],
                          chassisWorldTransform.getBasis()[2][forwardAxis]);
            const btScalar proj = fwd.dot(wheel.m_raycastInfo.m_contactNormalWS);
            fwd -= wheel.m_raycastInfo.m_contactNormalWS * proj;
            const btScalar proj2 = fwd.dot(vel);
            wheel.m_deltaRotation = (proj2 * step) / (wheel.m_wheelsRadius);
            wheel.m_rotation += wheel.m_deltaRotation;
        } else {
            wheel.m_rotation += wheel.m_deltaRotation;
        }
        wheel.m_deltaRotation *= btScalar(0.99);  // the spin dies away while the wheel is off the ground
    }
}

// btRaycastVehicle::updateSuspension: each wheel's spring and damper force (its rest length read in place).
void VehicleStep::suspension(btRaycastVehicle& vehicle) {
    const btScalar chassisMass = btScalar(1.) / vehicle.getRigidBody()->getInvMass();
    for (int i = 0; i < vehicle.getNumWheels(); ++i) {
        btWheelInfo& wheel = vehicle.m_wheelInfo[i];
        if (!wheel.m_raycastInfo.m_isInContact) {
            wheel.m_wheelsSuspensionForce = btScalar(0.0);
            continue;
        }
        const btScalar lengthDiff = wheel.m_suspensionRestLength1 - wheel.m_raycastInfo.m_suspensionLength;
        btScalar force = wheel.m_suspensionStiffness * lengthDiff * wheel.m_clippedInvContactDotSuspension;
        const btScalar projectedRelVel = wheel.m_suspensionRelativeVelocity;
        const btScalar damping = projectedRelVel < btScalar(0.0) ? wheel.m_wheelsDampingCompression
                                                                 : wheel.m_wheelsDampingRelaxation;
        force -= damping * projectedRelVel;
        wheel.m_wheelsSuspensionForce = force * chassisMass;
        if (wheel.m_wheelsSuspensionForce < btScalar(0.)) wheel.m_wheelsSuspensionForce = btScalar(0.);
    }
}

// btQuaternion(axis, angle): the half angle's sine and cosine come from the last step's when the half
// angle is the same to the bit (a wheel standing straight, a steering held), as sinf and cosf would
// give them again.
btQuaternion VehicleStep::HalfAngle::turn(const btVector3& axis, btScalar angle) {
    const btScalar h = angle * btScalar(0.5);
    if (!known || std::memcmp(&h, &half, sizeof h) != 0) {
        half = h;
        sine = btSin(h);
        cosine = btCos(h);
        known = true;
    }
    const btScalar d = axis.length();
    const btScalar s = sine / d;
    return btQuaternion(axis.x() * s, axis.y() * s, axis.z() * s, cosine);
}

// Bullet's updateWheelTransform makes the wheel's basis as steering x spin x (right, up, forward) and
// friction reads its right-axis column. Column j of a product m1 x m2 is m2's column j dotted with each
// row of m1 (btMatrix3x3::operator*, element by element), and m2's right-axis column is -right.
//
// A wheel standing straight (a half angle of +0 or -0) turns by a quaternion of signed zeros and a w of 1:
// a steering matrix of 1s on its diagonal and signed zeros off it. Each element of the product is then
// the spin matrix's element plus two signed zeros, which is that element itself unless it is a zero;
// so the product is worked out only if the spin matrix holds a zero (then the zero's sign is Bullet's).
btVector3 VehicleStep::rightColumn(const btWheelInfo& wheel, WheelTurns& turns) {
    const btVector3& right = wheel.m_raycastInfo.m_wheelAxleWS;
    const btQuaternion rotatingOrn = turns.spin.turn(right, -wheel.m_rotation);
    const btMatrix3x3 rotatingMat(rotatingOrn);
    const btVector3 column(-right[0], -right[1], -right[2]);
    btVector3 out;
    if (wheel.m_steering * btScalar(0.5) == btScalar(0.) && !holdsZero(rotatingMat)) {
        for (int r = 0; r < 3; ++r)
            out[r] =
                column[0] * rotatingMat[r][0] + column[1] * rotatingMat[r][1] + column[2] * rotatingMat[r][2];
        return out;
    }
    const btVector3 up = -wheel.m_raycastInfo.m_wheelDirectionWS;
    const btQuaternion steeringOrn = turns.steering.turn(up, wheel.m_steering);
    const btMatrix3x3 steeringMat(steeringOrn);
    const btMatrix3x3 turn = steeringMat * rotatingMat;
    for (int r = 0; r < 3; ++r)
        out[r] = column[0] * turn[r][0] + column[1] * turn[r][1] + column[2] * turn[r][2];
    return out;
}

// btRaycastVehicle::rayCast, the wheel placed already (its rest length read in place: what
// getSuspensionRestLength returns).
void VehicleStep::castRay(btRaycastVehicle& vehicle, btVehicleRaycaster& raycaster, btRigidBody& ground,
                          btWheelInfo& wheel) {
    const btScalar raylen = wheel.m_suspensionRestLength1 + wheel.m_wheelsRadius;
    const btVector3 rayvector = wheel.m_raycastInfo.m_wheelDirectionWS * (raylen);
    const btVector3& source = wheel.m_raycastInfo.m_hardPointWS;
    wheel.m_raycastInfo.m_contactPointWS = source + rayvector;
    const btVector3& target = wheel.m_raycastInfo.m_contactPointWS;

    btVehicleRaycaster::btVehicleRaycasterResult rayResults;
    void* object = raycaster.castRay(source, target, rayResults);
    wheel.m_raycastInfo.m_groundObject = 0;
    if (object) {
        const btScalar param = rayResults.m_distFraction;
        wheel.m_raycastInfo.m_contactNormalWS = rayResults.m_hitNormalInWorld;
        wheel.m_raycastInfo.m_isInContact = true;
        wheel.m_raycastInfo.m_groundObject = &ground;

        const btScalar hitDistance = param * raylen;
        wheel.m_raycastInfo.m_suspensionLength = hitDistance - wheel.m_wheelsRadius;
        const btScalar minSuspensionLength =
            wheel.m_suspensionRestLength1 - wheel.m_maxSuspensionTravelCm * btScalar(0.01);
        const btScalar maxSuspensionLength =
            wheel.m_suspensionRestLength1 + wheel.m_maxSuspensionTravelCm * btScalar(0.01);
        if (wheel.m_raycastInfo.m_suspensionLength < minSuspensionLength)
            wheel.m_raycastInfo.m_suspensionLength = minSuspensionLength;
        if (wheel.m_raycastInfo.m_suspensionLength > maxSuspensionLength)
            wheel.m_raycastInfo.m_suspensionLength = maxSuspensionLength;

        wheel.m_raycastInfo.m_contactPointWS = rayResults.m_hitPointInWorld;
        const btScalar denominator =
            wheel.m_raycastInfo.m_contactNormalWS.dot(wheel.m_raycastInfo.m_wheelDirectionWS);
        const btVector3 relpos =
            wheel.m_raycastInfo.m_contactPointWS - vehicle.getRigidBody()->getCenterOfMassPosition();
        const btVector3 chassisVelocityAtContactPoint =
            vehicle.getRigidBody()->getVelocityInLocalPoint(relpos);
        const btScalar projVel = wheel.m_raycastInfo.m_contactNormalWS.dot(chassisVelocityAtContactPoint);
        if (denominator >= btScalar(-0.1)) {
            wheel.m_suspensionRelativeVelocity = btScalar(0.0);
            wheel.m_clippedInvContactDotSuspension = btScalar(1.0) / btScalar(0.1);
        } else {
            const btScalar inv = btScalar(-1.) / denominator;
            wheel.m_suspensionRelativeVelocity = projVel * inv;
            wheel.m_clippedInvContactDotSuspension = inv;
        }
    } else {
        // Off the ground: the wheel hangs at rest.
        wheel.m_raycastInfo.m_suspensionLength = wheel.m_suspensionRestLength1;
        wheel.m_suspensionRelativeVelocity = btScalar(0.0);
        wheel.m_raycastInfo.m_contactNormalWS = -wheel.m_raycastInfo.m_wheelDirectionWS;
        wheel.m_clippedInvContactDotSuspension = btScalar(1.0);
    }
}

// btRaycastVehicle::updateFriction, reading the wheel's right column found in run().
void VehicleStep::friction(btRaycastVehicle& vehicle, btScalar timeStep) {
    const int wheels = vehicle.getNumWheels();
    if (!wheels) return;
    const auto n = static_cast<std::size_t>(wheels);
    if (forward_.size() != n) {
        forward_.resize(n);
        axle_.resize(n);
        forwardImpulse_.resize(n);
        sideImpulse_.resize(n);
    }
    btRigidBody* chassis = vehicle.getRigidBody();

    int numWheelsOnGround = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (vehicle.m_wheelInfo[static_cast<int>(i)].m_raycastInfo.m_groundObject) numWheelsOnGround++;
        sideImpulse_[i] = btScalar(0.);
        forwardImpulse_[i] = btScalar(0.);
    }

    for (std::size_t i = 0; i < n; ++i) {
        btWheelInfo& wheelInfo = vehicle.m_wheelInfo[static_cast<int>(i)];
        auto* groundObject = static_cast<btRigidBody*>(wheelInfo.m_raycastInfo.m_groundObject);
        if (!groundObject) continue;
        axle_[i] = -right_[i];
        const btVector3& surfNormalWS = wheelInfo.m_raycastInfo.m_contactNormalWS;
        const btScalar proj = axle_[i].dot(surfNormalWS);
        axle_[i] -= surfNormalWS * proj;
        axle_[i] = axle_[i].normalize();
        forward_[i] = surfNormalWS.cross(axle_[i]);
        forward_[i].normalize();
        sideImpulse(*chassis, wheelInfo.m_raycastInfo.m_contactPointWS, axle_[i], sideImpulse_[i]);
        // Bullet then scales the side impulse by its sideFrictionStiffness2, 1.
    }

    const btScalar sideFactor = btScalar(1.);
    const btScalar fwdFactor = 0.5;
    bool sliding = false;
    for (std::size_t wheel = 0; wheel < n; ++wheel) {
        btWheelInfo& wheelInfo = vehicle.m_wheelInfo[static_cast<int>(wheel)];
        auto* groundObject = static_cast<btRigidBody*>(wheelInfo.m_raycastInfo.m_groundObject);
        btScalar rolling = 0.f;
        if (groundObject) {
            if (wheelInfo.m_engineForce != 0.f) {
                rolling = wheelInfo.m_engineForce * timeStep;
            } else {
                const btScalar defaultRollingFrictionImpulse = 0.f;
                const btScalar maxImpulse =
                    wheelInfo.m_brake ? wheelInfo.m_brake : defaultRollingFrictionImpulse;
                rolling = rollingFriction(*chassis, wheelInfo.m_raycastInfo.m_contactPointWS, forward_[wheel],
                                          maxImpulse, numWheelsOnGround);
            }
        }
        forwardImpulse_[wheel] = btScalar(0.);
        wheelInfo.m_skidInfo = btScalar(1.);
        if (groundObject) {
            wheelInfo.m_skidInfo = btScalar(1.);
            const btScalar maximp = wheelInfo.m_wheelsSuspensionForce * timeStep * wheelInfo.m_frictionSlip;
            const btScalar maximpSide = maximp;
            const btScalar maximpSquared = maximp * maximpSide;
            forwardImpulse_[wheel] = rolling;
            const btScalar x = (forwardImpulse_[wheel]) * fwdFactor;
            const btScalar y = (sideImpulse_[wheel]) * sideFactor;
            const btScalar impulseSquared = (x * x + y * y);
            if (impulseSquared > maximpSquared) {
                sliding = true;
                const btScalar factor = maximp / btSqrt(impulseSquared);
                wheelInfo.m_skidInfo *= factor;
            }
        }
    }

    if (sliding) {
        for (std::size_t wheel = 0; wheel < n; ++wheel) {
            if (sideImpulse_[wheel] != btScalar(0.)) {
                const btScalar skid = vehicle.m_wheelInfo[static_cast<int>(wheel)].m_skidInfo;
                if (skid < btScalar(1.)) {
                    forwardImpulse_[wheel] *= skid;
                    sideImpulse_[wheel] *= skid;
                }
            }
        }
    }

    const int upAxis = vehicle.getUpAxis();
    for (std::size_t wheel = 0; wheel < n; ++wheel) {
        btWheelInfo& wheelInfo = vehicle.m_wheelInfo[static_cast<int>(wheel)];
        btVector3 relPos = wheelInfo.m_raycastInfo.m_contactPointWS - chassis->getCenterOfMassPosition();
        if (forwardImpulse_[wheel] != btScalar(0.))
            chassis->applyImpulse(forward_[wheel] * (forwardImpulse_[wheel]), relPos);
        if (sideImpulse_[wheel] != btScalar(0.)) {
            const btVector3 sideImp = axle_[wheel] * sideImpulse_[wheel];
            const btVector3 chassisWorldUp = chassis->getCenterOfMassTransform().getBasis().getColumn(upAxis);
            relPos -= chassisWorldUp * (chassisWorldUp.dot(relPos) * (1.f - wheelInfo.m_rollInfluence));
            chassis->applyImpulse(sideImp, relPos);
            // Bullet gives the ground the opposite impulse: its fixed body has no mass, so nothing moves.
        }
    }
}

}  // namespace binrun

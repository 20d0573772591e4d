#include "platform/vehicle/raycast_vehicle.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/physics_world_internal.h"
#include "platform/physics/precise_ray_test.h"
#include "platform/physics/ray_neighbourhood.h"
#include "platform/vehicle/vehicle_step.h"

namespace binrun {

namespace {

constexpr float kKmhPerMs = 3.6f;
// Below this speed (m/s) a throttle against the direction of travel drives that way instead of braking.
constexpr float kTurnAroundSpeed = 0.5f;

// Wheel rays see what the chassis' layer meets, except the chassis itself and triggers.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* chassis = nullptr;
    WheelRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {
        // For the shapes the precise test hands back to Bullet: GJK is the more accurate of its two.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == chassis || !object->hasContactResponse()) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
};

}  // namespace

struct RaycastVehicle::Impl : btVehicleRaycaster {
    // Bullet's vehicle, stepped by the world as an action; it hands each step back to us first.
    struct Action : btRaycastVehicle {
        Impl& impl;
        // The ground is Bullet's fixed body, asked for once: only its address is handed on (each call
        // sets its mass, always to none, again).
        btRigidBody& ground;
        Action(const btVehicleTuning& tuning, btRigidBody* chassis, Impl& owner)
            : btRaycastVehicle(tuning, chassis, &owner), impl(owner), ground(getFixedBody()) {}
        void updateAction(btCollisionWorld*, btScalar dt) override { impl.update(dt); }
        void updateVehicle(btScalar dt) override { impl.stepper.run(*this, impl, ground, dt); }
    };

    RaycastVehicle& owner;
    btDiscreteDynamicsWorld& world;
    btRigidBody* body;
    std::unique_ptr<Action> action;
    VehicleStep stepper;
    float steer = 0.0f;
    float wheelBase = 1.0f;
    float drivenRadius = 0.5f;
    int drivenCount = 0;
    int fixedCount = 0;  // wheels that do not steer: the handbrake holds them
    // What lies near the chassis (see findNearby): gathered in a box `kNearSlack` wider than the wheels
    // need, and kept while the chassis stays inside and nothing else changes.
    static constexpr btScalar kNearSlack = 2.0f;
    bool inStep = false, nearChecked = false, nearGathered = false;
    RayNeighbourhood nearby;
    btVector3 nearMin, nearMax;
    btScalar reach = 0.0f;  // how far from the chassis' origin a wheel's ray can reach
    std::uint64_t nearVersion = 0;

    Impl(RaycastVehicle& vehicle, btDiscreteDynamicsWorld& bulletWorld, btRigidBody* chassis)
        : owner(vehicle), world(bulletWorld), body(chassis) {
        const VehicleSettings& s = owner.settings_;
        btRaycastVehicle::btVehicleTuning tuning;
        action = std::make_unique<Action>(tuning, chassis, *this);
        action->setCoordinateSystem(0, 1, 2);
        const float mass = 1.0f / chassis->getInvMass();
        const float g = std::max(9.81f, chassis->getGravity().length() / std::max(mass, 1e-6f));
        float steerZ = 0.0f, fixedZ = 0.0f, radii = 0.0f;
        int steerCount = 0;
        for (const WheelSettings& wheel : s.wheels) {
            tuning.m_suspensionStiffness = wheel.stiffness;
            tuning.m_suspensionCompression = wheel.damping;
            tuning.m_suspensionDamping = wheel.damping;
            tuning.m_frictionSlip = wheel.friction;
            tuning.m_maxSuspensionTravelCm = wheel.suspensionRestLength * 80.0f;
            // Bullet's default (6000 N) would not even carry a small car; allow four times the static load.
            tuning.m_maxSuspensionForce = mass * g * 4.0f;
            btWheelInfo& info = action->addWheel(toBullet(wheel.position), btVector3(0.0f, -1.0f, 0.0f),
                                                 btVector3(-1.0f, 0.0f, 0.0f), wheel.suspensionRestLength,
                                                 wheel.radius, tuning, wheel.steers);
            info.m_rollInfluence = s.rollInfluence;
            if (wheel.steers) {
                steerZ += wheel.position.z;
                ++steerCount;
            } else {
                fixedZ += wheel.position.z;
                ++fixedCount;
            }
            if (wheel.driven) {
                radii += wheel.radius;
                ++drivenCount;
            }
        }
        if (steerCount > 0 && fixedCount > 0) {
            wheelBase = std::max(0.5f, std::abs(steerZ / steerCount - fixedZ / fixedCount));
        }
        if (drivenCount > 0) drivenRadius = radii / drivenCount;
        for (int i = 0; i < action->getNumWheels(); ++i) {
            const btWheelInfo& w = action->getWheelInfo(i);
            reach = std::max(reach, w.m_chassisConnectionPointCS.length() + w.getSuspensionRestLength() +
                                        w.m_wheelsRadius);
        }
        world.addAction(action.get());
    }

    ~Impl() override { world.removeAction(action.get()); }

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        WheelRay ray(from, to);
        ray.chassis = body;
        if (const btBroadphaseProxy* proxy = body->getBroadphaseHandle()) {
            ray.m_collisionFilterGroup = proxy->m_collisionFilterGroup;
            ray.m_collisionFilterMask = proxy->m_collisionFilterMask;
        }
        if (inStep && !nearChecked) findNearby();
        if (inStep && nearby.holds(from, to))
            nearby.rayTest(from, to, ray);
        else
            preciseRayTest(world, from, to, ray);
        if (!ray.hasHit()) return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        // Bullet only asks whether something was hit; it treats the ground as fixed.
        return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }

    void update(float dt) {
        if (!PhysicsWorldAccess::isSimulated(owner.world_, owner.chassis_)) return;  // held, off or gone
        applyControls(dt);
        inStep = true;
        nearChecked = false;
        action->updateVehicle(dt);
        inStep = false;
        limitSpeed();
    }

    // What the wheels' rays may meet this step: one walk of the broadphase and of each block's tree over
    // a box around the chassis that holds every wheel's ray (a ray outside it is cast through the world),
    // kept from an earlier step while it still holds them, no static collider moved, came or went, and
    // no other moving body came near.
    void findNearby() {
        nearChecked = true;
        const btVector3 half(reach + 0.5f, reach + 0.5f, reach + 0.5f);
        const btVector3 at = body->getWorldTransform().getOrigin();
        const std::uint64_t version = PhysicsWorldAccess::sceneryVersion(owner.world_);
        if (nearGathered && version == nearVersion && inside(at - half, nearMin, nearMax) &&
            inside(at + half, nearMin, nearMax) && !otherBodyNear())
            return;
        const btVector3 slack(kNearSlack, kNearSlack, kNearSlack);
        nearMin = at - half - slack;
        nearMax = at + half + slack;
        nearby.gather(world, nearMin, nearMax, body);  // WheelRay turns the chassis down
        nearVersion = version;
        nearGathered = true;
    }

    static bool inside(const btVector3& p, const btVector3& min, const btVector3& max) {
        return p.x() >= min.x() && p.y() >= min.y() && p.z() >= min.z() && p.x() <= max.x() &&
               p.y() <= max.y() && p.z() <= max.z();
    }

    // A moving body other than the chassis whose bounds meet the gathered box.
    bool otherBodyNear() const {
        const btAlignedObjectArray<btRigidBody*>& bodies = world.getNonStaticRigidBodies();
        for (int i = 0; i < bodies.size(); ++i) {
            const btBroadphaseProxy* proxy = bodies[i]->getBroadphaseHandle();
            if (bodies[i] != body && proxy &&
                TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, nearMin, nearMax))
                return true;
        }
        return false;
    }

    btVector3 forward() const { return body->getWorldTransform().getBasis().getColumn(2); }

    void applyControls(float dt) {
        const VehicleSettings& s = owner.settings_;
        const VehicleControls& c = owner.controls;
        const float v = body->getLinearVelocity().dot(forward());
        const float speed = std::abs(v);
        const float topSpeed = std::max(0.0f, owner.maxSpeedKmh) / kKmhPerMs;
        const float reverseSpeed = std::max(0.0f, s.maxReverseKmh) / kKmhPerMs;

        // Steering: fewer degrees the faster we go, so a full turn never tips the truck over.
        float limit = s.maxSteerAngle;
        if (speed > 0.1f) limit = std::min(limit, std::atan(s.maxLateralAccel * wheelBase / (speed * speed)));
        const float target = std::clamp(c.steer, -1.0f, 1.0f) * limit;
        const float turn = s.steerRate * dt;
        steer += std::clamp(target - steer, -turn, turn);

        const float throttle = std::clamp(c.throttle, -1.0f, 1.0f);
        float brake = std::clamp(c.brake, 0.0f, 1.0f);
        float drive = 0.0f;
        if (throttle > 0.0f) {
            if (v < -kTurnAroundSpeed) {
                brake = std::max(brake, throttle);
            } else if (v < topSpeed) {
                drive = throttle;
            }
        } else if (throttle < 0.0f) {
            if (v > kTurnAroundSpeed) {
                brake = std::max(brake, -throttle);
            } else if (v > -reverseSpeed) {
                drive = throttle;
            }
        }
        if (brake > 0.0f || c.handbrake) drive = 0.0f;

        const float mass = 1.0f / body->getInvMass();
        const float driveForce =
            drivenCount > 0 ? drive * std::max(0.0f, owner.engineTorque) * s.gearRatio / drivenRadius : 0.0f;
        for (int i = 0; i < 4; ++i) {
            const WheelSettings& wheel = s.wheels[i];
            float engine = wheel.driven && drivenCount > 0 ? driveForce / drivenCount : 0.0f;
            float brakeForce = brake * s.brakeForce / 4.0f;
            if (drive == 0.0f && brake == 0.0f) brakeForce = mass * s.rollingResistance / 4.0f;
            if (c.handbrake && !wheel.steers && fixedCount > 0) {
                brakeForce += s.handbrakeForce / fixedCount;
                engine = 0.0f;
            }
            // What Bullet's setSteeringValue, applyEngineForce and setBrake set. Bullet takes the brake
            // as the largest stopping impulse per step.
            btWheelInfo& info = action->m_wheelInfo[i];
            info.m_steering = wheel.steers ? steer : 0.0f;
            info.m_engineForce = engine;
            info.m_brake = brakeForce * dt;
        }
    }

    void limitSpeed() {
        const float topSpeed = std::max(0.0f, owner.maxSpeedKmh) / kKmhPerMs;
        const btVector3 f = forward();
        const btVector3 velocity = body->getLinearVelocity();
        const float v = velocity.dot(f);
        if (v > topSpeed) body->setLinearVelocity(velocity - f * (v - topSpeed));
    }

    bool alive() const { return PhysicsWorldAccess::rigidBody(owner.world_, owner.chassis_) == body; }
};

RaycastVehicle::RaycastVehicle(PhysicsWorld& world, BodyId chassis, const VehicleSettings& settings)
    : engineTorque(settings.engineTorque),
      maxSpeedKmh(settings.maxSpeedKmh),
      world_(world),
      chassis_(chassis),
      settings_(settings) {
    btRigidBody* body = PhysicsWorldAccess::rigidBody(world, chassis);
    assert(body && world.bodyType(chassis) == BodyType::Dynamic && "a vehicle needs a dynamic chassis body");
    if (!body || world.bodyType(chassis) != BodyType::Dynamic) return;
    world.setAlwaysAwake(chassis, true);  // it must answer its controls after standing still
    impl_ = std::make_unique<Impl>(*this, PhysicsWorldAccess::bullet(world), body);
}

RaycastVehicle::~RaycastVehicle() = default;

float RaycastVehicle::speedKmh() const {
    const glm::vec3 forward = world_.pose(chassis_).rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::dot(world_.linearVelocity(chassis_), forward) * kKmhPerMs;
}

float RaycastVehicle::steerAngle() const {
    return impl_ ? impl_->steer : 0.0f;
}

Pose RaycastVehicle::wheelPose(int wheel) const {
    assert(wheel >= 0 && wheel < 4 && "a vehicle has wheels 0..3");
    if (wheel < 0 || wheel >= 4) return {};
    if (!impl_ || !impl_->alive()) {
        const Pose chassis = world_.pose(chassis_);
        return Pose{chassis.position + chassis.rotation * settings_.wheels[wheel].position, chassis.rotation};
    }
    // Bullet's transform update also clears the wheel's ground contact: keep what the last step found.
    btWheelInfo& info = impl_->action->getWheelInfo(wheel);
    const btWheelInfo::RaycastInfo found = info.m_raycastInfo;
    impl_->action->updateWheelTransform(wheel, false);
    info.m_raycastInfo = found;
    const btTransform& t = info.m_worldTransform;
    return Pose{toGlm(t.getOrigin()), toGlm(t.getRotation())};
}

bool RaycastVehicle::wheelOnGround(int wheel) const {
    if (!impl_ || wheel < 0 || wheel >= 4) return false;
    return impl_->action->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

VehicleSettings truckSettings(float length, float width, float axleHeight) {
    VehicleSettings settings;
    const float x = width * 0.5f - 0.25f;
    const float front = length * 0.33f;
    const float rear = -length * 0.3f;
    WheelSettings wheel;
    wheel.radius = 0.55f;
    // The spring sags by g / (4 x stiffness) under the truck's own weight; mount it so that the
    // resting wheel centre ends up `axleHeight` below the origin.
    const float sag = 9.81f / (4.0f * wheel.stiffness);
    const float mount = -axleHeight + wheel.suspensionRestLength - sag;
    const glm::vec3 positions[4] = {
        {x, mount, front}, {-x, mount, front}, {x, mount, rear}, {-x, mount, rear}};
    for (int i = 0; i < 4; ++i) {
        settings.wheels[i] = wheel;
        settings.wheels[i].position = positions[i];
        settings.wheels[i].steers = i < 2;
        settings.wheels[i].driven = i >= 2;
    }
    return settings;
}

}  // namespace binrun

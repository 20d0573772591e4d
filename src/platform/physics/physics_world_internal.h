#pragma once

// Engine-internal: the Bullet side of `PhysicsWorld`, for the vehicle and other physics code of the
// engine layer. Game code never includes this header (it pulls in Bullet).

#include <cstdint>

#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/physics_world.h"

namespace binrun {

struct PhysicsWorldAccess {
    static btDiscreteDynamicsWorld& bullet(PhysicsWorld& world);
    /// The Bullet body of a dynamic or kinematic body; null for static, removed or unknown ids.
    static btRigidBody* rigidBody(PhysicsWorld& world, BodyId id);
    /// True while the body is in the world and moved by forces: present, enabled and dynamic.
    static bool isSimulated(const PhysicsWorld& world, BodyId id);
    /// Changes whenever an object joins or leaves the Bullet world or a static collider moves.
    static std::uint64_t sceneryVersion(const PhysicsWorld& world);
};

inline btVector3 toBullet(glm::vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion toBullet(glm::quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::vec3 toGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline glm::quat toGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

}  // namespace binrun

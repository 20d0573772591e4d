#pragma once

// Engine-internal (Bullet types): the ray test used by world queries and vehicle wheels.

#include <btBulletCollisionCommon.h>

namespace binrun {

/// Casts a ray like `btCollisionWorld::rayTest`, feeding `result` (its `needsCollision` filters), but meets
/// boxes exactly, also inside compounds. Bullet's general convex ray test drifts on large boxes: on a
/// 6 km ground slab it misses most rays, which would drop a truck's wheels through the road. A ray that
/// starts inside a box does not see that box.
void preciseRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                    btCollisionWorld::RayResultCallback& result);

/// The same test of one shape of `object` standing at `transform` (a compound's child `child`, or -1),
/// for callers that found the shape themselves (see RayNeighbourhood).
void preciseRayTestShape(btCollisionObject* object, const btCollisionShape* shape,
                         const btTransform& transform, int child, const btVector3& from, const btVector3& to,
                         btCollisionWorld::RayResultCallback& result);
/// The same for a box whose `toLocal` (`transform.inverse()`) the caller keeps.
void preciseRayTestBox(btCollisionObject* object, const btBoxShape& box, const btTransform& transform,
                       const btTransform& toLocal, int child, const btVector3& from, const btVector3& to,
                       btCollisionWorld::RayResultCallback& result);

/// The same for a box standing unturned (its transform's basis the identity), given its half extents
/// with margin and its inverse transform's origin: the same answers, bit for bit.
void preciseRayTestUnturnedBox(btCollisionObject* object, const btVector3& half, const btVector3& toLocal,
                               int child, const btVector3& from, const btVector3& to,
                               btCollisionWorld::RayResultCallback& result);

}  // namespace binrun

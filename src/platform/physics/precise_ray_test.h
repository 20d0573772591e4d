#pragma once

// Engine-internal (Bullet types): the ray test used by world queries and vehicle wheels.

#include <btBulletCollisionCommon.h>

#include <vector>

namespace binrun {

/// Casts a ray like `btCollisionWorld::rayTest`, feeding `result` (its `needsCollision` filters), but meets
/// boxes exactly, also inside compounds. Bullet's general convex ray test drifts on large boxes: on a
/// 6 km ground slab it misses most rays, which would drop a truck's wheels through the road. A ray that
/// starts inside a box does not see that box.
void preciseRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                    btCollisionWorld::RayResultCallback& result);

/// The objects whose broadphase bounds meet the box from `min` to `max` (in `out`, replacing what was
/// there): several short rays inside one box (a vehicle's wheels) then need one walk of the
/// broadphase between them instead of one each.
void objectsInBox(btCollisionWorld& world, const btVector3& min, const btVector3& max,
                  std::vector<btCollisionObject*>& out);
/// The same ray test against those objects only. The ray must lie inside the box they were found in,
/// and nothing may have moved since.
void preciseRayTest(const std::vector<btCollisionObject*>& objects, const btVector3& from,
                    const btVector3& to, btCollisionWorld::RayResultCallback& result);

}  // namespace binrun

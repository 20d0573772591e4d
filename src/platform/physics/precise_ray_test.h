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

}  // namespace binrun

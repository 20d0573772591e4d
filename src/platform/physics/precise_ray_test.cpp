/*
 * Casts a segment through the Bullet world and reports hits with exact arithmetic for boxes. The
 * broadphase offers candidate objects, the callback's filter drops unwanted ones, and the rest are
 * taken apart by shape: boxes go to the slab test, compounds are opened child by child, and other
 * shapes go to Bullet's own single-shape ray test. One result callback is shared along the whole
 * path, and its closest fraction decides which later box hits still count. The entry points that
 * take a shape or box skip both the broadphase and the filter, so their callers must have filtered
 * already.
 */
#include "platform/physics/precise_ray_test.h"

#include <cmath>
#include <utility>
#include <vector>

namespace binrun {

namespace {

// The slab test of a ray a + t·d (t in 0..1) in the box's own space: the fraction where it enters and
// the axis and side of the face it enters through.
bool slabs(const btVector3& half, const btVector3& a, const btVector3& d, btScalar& fraction, int& axis,
           btScalar& side) {
    // The ray is inside the box from the largest near crossing to the smallest far one. With half
    // extents 1, a = (-3,0,0) and d = (4,0,0), x gives near 0.5 and far 1, so the hit is at
    // fraction 0.5, axis 0, side -1.
    btScalar enter = 0.0f;
    btScalar leave = 1.0f;
    axis = -1;
    side = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces never crosses them, and dividing by d[i] would give
        // infinities or NaN. It misses if it runs outside the slab; otherwise this axis sets no
        // limit.
        if (std::abs(d[i]) < 1e-12f) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;
            continue;
        }
        btScalar near = (-half[i] - a[i]) / d[i];
        btScalar far = (half[i] - a[i]) / d[i];
        btScalar faceSide = -1.0f;
        // Travelling towards negative i, the ray meets the positive face first, so the crossings
        // swap and the entry face is the +1 side.
        if (near > far) {
            std::swap(near, far);
            faceSide = 1.0f;
        }
        // Strictly greater: on a tie the lower axis keeps the face, and a start exactly on a face
        // (near = 0) sets no axis.
        if (near > enter) {
            enter = near;
            axis = i;
            side = faceSide;
        }
        if (far < leave) leave = far;
        // The intervals no longer overlap. This also drops a box behind the start, whose far is
        // below 0, and one beyond the end, whose near is above 1.
        if (enter > leave) return false;
    }
    if (axis < 0) return false;  // starts inside
    fraction = enter;
    return true;
}

// The slab test: the fraction along from..to where the ray enters the box, and the face normal there.
// `toLocal` is `box.inverse()`.
bool rayEntersBox(const btVector3& half, const btTransform& box, const btTransform& toLocal,
                  const btVector3& from, const btVector3& to, btScalar& fraction, btVector3& normal) {
    const btVector3 a = toLocal * from;
    // Subtracting two transformed points cancels the translation. The fraction found in box space
    // holds unchanged for the world ray.
    const btVector3 d = toLocal * to - a;
    int axis = -1;
    btScalar side = 0.0f;
    if (!slabs(half, a, d, fraction, axis, side)) return false;
    btVector3 local(0.0f, 0.0f, 0.0f);
    local[axis] = side;
    // A normal is a direction, so only the rotation applies, not the box's position.
    normal = box.getBasis() * local;
    return true;
}

// Hands a hit on to the caller's callback naming the compound child it was found in, as Bullet's own
// compound ray test does (a merged group's children are whole buildings).
struct ChildHit : btCollisionWorld::RayResultCallback {
    btCollisionWorld::RayResultCallback& user;
    int child;
    ChildHit(btCollisionWorld::RayResultCallback& callback, int index) : user(callback), child(index) {
        // Bullet prunes against the fraction of the callback it is given, so the wrapper starts
        // from the caller's nearest hit and flags instead of the defaults.
        m_closestHitFraction = user.m_closestHitFraction;
        m_flags = user.m_flags;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        // Shape info that Bullet has already filled in, such as a mesh's triangle, is kept; the
        // child index is named only where there is none.
        if (!r.m_localShapeInfo) r.m_localShapeInfo = &info;
        const btScalar f = user.addSingleResult(r, normalInWorld);
        // The caller's callback decides the new limit, and copying it back lets the rest of this
        // shape's test prune by it.
        m_closestHitFraction = user.m_closestHitFraction;
        // The info is a local of this call, so the pointer must not outlive it.
        r.m_localShapeInfo = nullptr;
        return f;
    }
};

// Passes a hit at `fraction` on to `result` if it is the nearest yet, naming compound child `child` (or
// none).
void report(btCollisionObject* object, int child, const btVector3& normal, btScalar fraction,
            btCollisionWorld::RayResultCallback& result) {
    // Written as a negation so that a NaN fraction is refused too. An equal fraction is also
    // refused, so the first of two equally near boxes wins.
    if (!(fraction < result.m_closestHitFraction)) return;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    btCollisionWorld::LocalRayResult hit(object, child >= 0 ? &info : nullptr, normal, fraction);
    // True because the normal is already in world space.
    result.addSingleResult(hit, true);
}

// Tests one ray against one object, recursing through its shapes. It holds references to the end
// points and callback, so it must not outlive the call that made it.
struct ObjectRay {
    btCollisionObject* object;
    const btVector3& from;
    const btVector3& to;
    btCollisionWorld::RayResultCallback& result;
    int child = -1;  // the top-level compound child being tested

    void testBox(const btBoxShape& box, const btTransform& transform, const btTransform& toLocal) {
        btScalar fraction = 1.0f;
        btVector3 normal;
        if (rayEntersBox(box.getHalfExtentsWithMargin(), transform, toLocal, from, to, fraction, normal))
            report(object, child, normal, fraction, result);
    }

    void test(const btCollisionShape* shape, const btTransform& transform) {
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            testBox(*static_cast<const btBoxShape*>(shape), transform, transform.inverse());
        } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            testCompound(static_cast<const btCompoundShape*>(shape), transform);
        } else if (child >= 0) {
            // Inside a compound the hit must carry the child's index, which the wrapper adds; a
            // lone shape reports straight to the caller's callback.
            ChildHit tagged(result, child);
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), object, shape,
                                            transform, tagged);
        } else {
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), object, shape,
                                            transform, result);
        }
    }

    void testCompound(const btCompoundShape* compound, const btTransform& transform) {
        const btDbvt* tree = compound->getDynamicAabbTree();
        // A compound can be built without a tree, or be empty. Then each child is tested in turn
        // with no culling by bounds.
        if (!tree || !tree->m_root) {
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                child = i;
                test(compound->getChildShape(i), transform * compound->getChildTransform(i));
            }
            child = -1;
            return;
        }
        struct Leaves : btDbvt::ICollide {
            ObjectRay* ray;
            const btCompoundShape* compound;
            const btTransform* transform;
            void Process(const btDbvtNode* leaf) override {
                // The compound stores each child's index in its tree leaf.
                const int i = leaf->dataAsInt;
                ray->child = i;
                ray->test(compound->getChildShape(i), *transform * compound->getChildTransform(i));
                ray->child = -1;
            }
        } leaves;
        leaves.ray = this;
        leaves.compound = compound;
        leaves.transform = &transform;
        const btTransform toLocal = transform.inverse();
        // The tree's bounds are in the compound's space, so the ray is moved there for the walk,
        // while the children are still tested against the world ray.
        btDbvt::rayTest(tree->m_root, toLocal * from, toLocal * to, leaves);
    }
};

struct BroadphaseRay : btBroadphaseRayCallback {
    btVector3 from;
    btVector3 to;
    btCollisionWorld::RayResultCallback& result;

    BroadphaseRay(const btVector3& rayFrom, const btVector3& rayTo,
                  btCollisionWorld::RayResultCallback& callback)
        : from(rayFrom), to(rayTo), result(callback) {
        // These fields are what the broadphase's own slab test reads. A ray from (0,10,0) to
        // (0,0,0) has direction (0,-1,0), a sign set on y only, and a length limit of 10. A zero
        // component gets a huge inverse in place of a division by zero.
        btVector3 dir = to - from;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than a hit at the very start, so the remaining objects are passed
        // over.
        if (result.m_closestHitFraction == 0.0f) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (result.needsCollision(object->getBroadphaseHandle())) {
            ObjectRay ray{object, from, to, result};
            ray.test(object->getCollisionShape(), object->getWorldTransform());
        }
        return true;
    }
};

}  // namespace

void preciseRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                    btCollisionWorld::RayResultCallback& result) {
    // A ray of no length has no direction, and normalizing it would divide by zero.
    if ((to - from).length2() <= 0.0f) return;
    BroadphaseRay ray(from, to, result);
    world.getBroadphase()->rayTest(from, to, ray);
}

void preciseRayTestShape(btCollisionObject* object, const btCollisionShape* shape,
                         const btTransform& transform, int child, const btVector3& from, const btVector3& to,
                         btCollisionWorld::RayResultCallback& result) {
    ObjectRay ray{object, from, to, result, child};
    ray.test(shape, transform);
}

// Nothing is checked here: `toLocal` must be the inverse of `transform`, or the fraction and the
// normal will disagree.
void preciseRayTestBox(btCollisionObject* object, const btBoxShape& box, const btTransform& transform,
                       const btTransform& toLocal, int child, const btVector3& from, const btVector3& to,
                       btCollisionWorld::RayResultCallback& result) {
    ObjectRay ray{object, from, to, result, child};
    ray.testBox(box, transform, toLocal);
}

// An unturned box (its basis 1s and 0s): the products with the basis change no value, only, maybe, the
// sign of a zero, which neither the slab test nor the face normal (+0 off its axis either way) shows.
void preciseRayTestUnturnedBox(btCollisionObject* object, const btVector3& half, const btVector3& toLocal,
                               int child, const btVector3& from, const btVector3& to,
                               btCollisionWorld::RayResultCallback& result) {
    const btVector3 a = from + toLocal;
    // Not simplified to to - from: rounding after the shift can differ, and this order matches the
    // general box path. For a box at x = 10, toLocal.x is -10, and a start at x = 7 becomes -3.
    const btVector3 d = (to + toLocal) - a;
    btScalar fraction = 1.0f;
    int axis = -1;
    btScalar side = 0.0f;
    if (!slabs(half, a, d, fraction, axis, side)) return;
    btVector3 normal(0.0f, 0.0f, 0.0f);
    normal[axis] = side;
    report(object, child, normal, fraction, result);
}

}  // namespace binrun

#include "platform/physics/ray_neighbourhood.h"

#include "platform/physics/precise_ray_test.h"

namespace binrun {

namespace {

// Children are gathered from a box this much larger than the one asked for: a ray inside the box is
// then far from any child left out, whatever the rounding of the compound's own space.
constexpr btScalar kLeafMargin = 0.5f;

struct Collector : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*>& out;
    explicit Collector(std::vector<btCollisionObject*>& objects) : out(objects) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

bool inside(const btVector3& p, const btVector3& min, const btVector3& max) {
    return p.x() >= min.x() && p.y() >= min.y() && p.z() >= min.z() && p.x() <= max.x() && p.y() <= max.y() &&
           p.z() <= max.z();
}

}  // namespace

void RayNeighbourhood::gather(btCollisionWorld& world, const btVector3& min, const btVector3& max,
                              const btCollisionObject* ignored) {
    min_ = min;
    max_ = max;
    objects_.clear();
    entries_.clear();
    leaves_.clear();
    Collector collector(objects_);
    world.getBroadphase()->aabbTest(min, max, collector);
    for (btCollisionObject* object : objects_) {
        if (object == ignored) continue;
        Entry& entry = entries_.emplace_back();
        entry.object = object;
        const btCollisionShape* shape = object->getCollisionShape();
        // A moving object is met where it stands when the ray is cast.
        if (!object->isStaticObject() || !shape->isCompound()) continue;
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        const btDbvt* tree = compound->getDynamicAabbTree();
        entry.first = leaves_.size();
        if (!tree || !tree->m_root) {
            entry.kind = Kind::Children;
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                addLeaf(*compound, object->getWorldTransform(), i, nullptr);
        } else {
            entry.kind = Kind::Tree;
            entry.toLocal = object->getWorldTransform().inverse();
            const btTransform& at = object->getWorldTransform();
            entry.atOrigin =
                at.getOrigin() == btVector3(0, 0, 0) && at.getBasis() == btMatrix3x3::getIdentity();
            btVector3 localMin, localMax;
            btTransformAabb(min, max, kLeafMargin, entry.toLocal, localMin, localMax);
            gatherLeaves(*compound, object->getWorldTransform(), localMin, localMax);
        }
        entry.count = leaves_.size() - entry.first;
        // A block none of whose children stand in the box has nothing for a ray to meet here: most
        // steps the wheels' box holds a block's bounds but none of its buildings.
        if (entry.count == 0) entries_.pop_back();
    }
}

// The compound's children whose bounds meet the box, in the order of Bullet's tree walk (btDbvt::rayTest
// pushes both children and takes the second first). A ray reaches a child only if its own bounds pass
// the ray's slab test, and then every node above it passes too (they hold it): testing the children
// alone in this order finds what the walk finds.
void RayNeighbourhood::gatherLeaves(const btCompoundShape& compound, const btTransform& transform,
                                    const btVector3& min, const btVector3& max) {
    stack_.clear();
    stack_.push_back(compound.getDynamicAabbTree()->m_root);
    while (!stack_.empty()) {
        const btDbvtNode* node = stack_.back();
        stack_.pop_back();
        if (!TestAabbAgainstAabb2(node->volume.Mins(), node->volume.Maxs(), min, max)) continue;
        if (node->isinternal()) {
            stack_.push_back(node->childs[0]);
            stack_.push_back(node->childs[1]);
        } else {
            addLeaf(compound, transform, node->dataAsInt, node);
        }
    }
}

void RayNeighbourhood::addLeaf(const btCompoundShape& compound, const btTransform& transform, int child,
                               const btDbvtNode* node) {
    Leaf& leaf = leaves_.emplace_back();
    leaf.child = child;
    leaf.shape = compound.getChildShape(child);
    if (node) {
        leaf.volumeMin = node->volume.Mins();
        leaf.volumeMax = node->volume.Maxs();
    }
    leaf.transform = transform * compound.getChildTransform(child);
    if (leaf.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        leaf.toLocal = leaf.transform.inverse();
        leaf.unturnedBox = leaf.transform.getBasis() == btMatrix3x3::getIdentity();
        leaf.half = static_cast<const btBoxShape*>(leaf.shape)->getHalfExtentsWithMargin();
    }
}

bool RayNeighbourhood::holds(const btVector3& from, const btVector3& to) const {
    return inside(from, min_, max_) && inside(to, min_, max_);
}

void RayNeighbourhood::testLeaf(btCollisionObject* object, const Leaf& leaf, const btVector3& from,
                                const btVector3& to, btCollisionWorld::RayResultCallback& result) {
    if (leaf.unturnedBox)
        preciseRayTestUnturnedBox(object, leaf.half, leaf.toLocal.getOrigin(), leaf.child, from, to, result);
    else if (leaf.shape->getShapeType() == BOX_SHAPE_PROXYTYPE)
        preciseRayTestBox(object, *static_cast<const btBoxShape*>(leaf.shape), leaf.transform, leaf.toLocal,
                          leaf.child, from, to, result);
    else
        preciseRayTestShape(object, leaf.shape, leaf.transform, leaf.child, from, to, result);
}

// preciseRayTest's walk over the objects, with the compounds' children found already.
void RayNeighbourhood::rayTest(const btVector3& from, const btVector3& to,
                               btCollisionWorld::RayResultCallback& result) const {
    if ((to - from).length2() <= 0.0f) return;
    btVector3 low = from, high = from;
    low.setMin(to);
    high.setMax(to);
    for (const Entry& entry : entries_) {
        if (result.m_closestHitFraction == 0.0f) return;
        btCollisionObject* object = entry.object;
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (!proxy || !TestAabbAgainstAabb2(low, high, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
        if (!result.needsCollision(proxy)) continue;
        if (entry.kind == Kind::Whole) {
            preciseRayTestShape(object, object->getCollisionShape(), object->getWorldTransform(), -1, from,
                                to, result);
            continue;
        }
        if (entry.kind == Kind::Children) {
            for (std::size_t i = entry.first; i < entry.first + entry.count; ++i)
                testLeaf(object, leaves_[i], from, to, result);
            continue;
        }
        // The ray in the compound's space, set up as btDbvt::rayTest sets it up.
        const btVector3 localFrom = entry.atOrigin ? from : entry.toLocal * from;
        const btVector3 localTo = entry.atOrigin ? to : entry.toLocal * to;
        btVector3 dir = localTo - localFrom;
        dir.normalize();
        btVector3 inverse;
        for (int i = 0; i < 3; ++i)
            inverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
        const unsigned int signs[3] = {inverse[0] < 0.0f, inverse[1] < 0.0f, inverse[2] < 0.0f};
        const btScalar lambdaMax = dir.dot(localTo - localFrom);
        for (std::size_t i = entry.first; i < entry.first + entry.count; ++i) {
            const Leaf& leaf = leaves_[i];
            const btVector3 bounds[2] = {leaf.volumeMin, leaf.volumeMax};
            btScalar tmin = 1.0f;
            if (btRayAabb2(localFrom, inverse, signs, bounds, tmin, 0.0f, lambdaMax))
                testLeaf(object, leaf, from, to, result);
        }
    }
}

}  // namespace binrun

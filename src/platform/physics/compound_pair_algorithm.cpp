#include "platform/physics/compound_pair_algorithm.h"

#include <cmath>
#include <cstring>
#include <new>

#include <LinearMath/btAabbUtil2.h>

namespace binrun {

namespace {

bool sameBits(const btTransform& a, const btTransform& b) {
    for (int r = 0; r < 3; ++r)
        if (std::memcmp(a.getBasis()[r].m_floats, b.getBasis()[r].m_floats, sizeof(btScalar) * 3) != 0)
            return false;
    return std::memcmp(a.getOrigin().m_floats, b.getOrigin().m_floats, sizeof(btScalar) * 3) == 0;
}

}  // namespace

void CompoundPairAlgorithm::processCollision(const btCollisionObjectWrapper* body0Wrap,
                                             const btCollisionObjectWrapper* body1Wrap,
                                             const btDispatcherInfo& dispatchInfo,
                                             btManifoldResult* resultOut) {
    if (findsNothing(body0Wrap, body1Wrap, *resultOut)) return;
    btCompoundCompoundCollisionAlgorithm::processCollision(body0Wrap, body1Wrap, dispatchInfo, resultOut);
}

bool CompoundPairAlgorithm::findsNothing(const btCollisionObjectWrapper* body0Wrap,
                                         const btCollisionObjectWrapper* body1Wrap,
                                         const btManifoldResult& resultOut) {
    // Only Bullet's way for a compound with a tree against one without (btCompoundCollisionAlgorithm,
    // the first being the compound), its children as they were and no distance asked for.
    const auto* compound = static_cast<const btCompoundShape*>(body0Wrap->getCollisionShape());
    const auto* other = static_cast<const btCompoundShape*>(body1Wrap->getCollisionShape());
    if (m_isSwapped || !compound->getDynamicAabbTree() || other->getDynamicAabbTree()) return false;
    if (compound->getUpdateRevision() != m_compoundShapeRevision ||
        resultOut.m_closestPointDistanceThreshold != 0)
        return false;
    for (int i = 0; i < m_childCollisionAlgorithms.size(); ++i)
        if (m_childCollisionAlgorithms[i]) return false;

    const btTransform& at = body0Wrap->getWorldTransform();
    if (keptShape_ != compound || keptRevision_ != compound->getUpdateRevision() ||
        keptMin_.size() != static_cast<std::size_t>(compound->getNumChildShapes()) || !sameBits(keptAt_, at))
        keepChildBounds(*compound, at);
    // What Bullet tests each child against: the other shape's bounds where it stands.
    btVector3 min1, max1;
    other->getAabb(body1Wrap->getWorldTransform(), min1, max1);
    // Bounds that are not numbers overlap here, as they do in Bullet's test: its own way is taken.
    for (std::size_t i = 0; i < keptMin_.size(); ++i)
        if (TestAabbAgainstAabb2(keptMin_[i], keptMax_[i], min1, max1)) return false;
    return true;
}

// Each child's bounds as Bullet works them out when it meets the child (its shape's getAabb at the
// compound's transform times the child's), grown by 1e-5 of the coordinates and a hundredth of a
// millimetre: whatever rounding the library's own build of those steps differs by stays inside.
void CompoundPairAlgorithm::keepChildBounds(const btCompoundShape& compound, const btTransform& at) {
    const auto n = static_cast<std::size_t>(compound.getNumChildShapes());
    keptMin_.resize(n);
    keptMax_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int child = static_cast<int>(i);
        btVector3 mn, mx;
        compound.getChildShape(child)->getAabb(at * compound.getChildTransform(child), mn, mx);
        for (int a = 0; a < 3; ++a) {
            const btScalar growth = btScalar(1e-5) * (btScalar(1) + std::abs(mn[a]) + std::abs(mx[a]));
            mn[a] -= growth;
            mx[a] += growth;
        }
        keptMin_[i] = mn;
        keptMax_[i] = mx;
    }
    keptShape_ = &compound;
    keptRevision_ = compound.getUpdateRevision();
    keptAt_ = at;
}

btCollisionAlgorithm* CompoundPairAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0Wrap,
    const btCollisionObjectWrapper* body1Wrap) {
    void* mem = btAlignedAlloc(sizeof(CompoundPairAlgorithm), 16);
    return new (mem) CompoundPairAlgorithm(ci, body0Wrap, body1Wrap, false);
}

}  // namespace binrun

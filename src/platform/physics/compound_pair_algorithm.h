#pragma once

// Engine-internal: how our PhysicsWorld meets two compound shapes. Game code never includes this header.

#include <vector>

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>

namespace binrun {

// Bullet's algorithm for a pair of compound shapes, which answers at once a step where it would find
// nothing: a block of the city (a compound of buildings, with a tree) round the truck driving down its
// street (a box set off its object's centre: a compound of one child, without a tree). For such a pair
// Bullet walks the block's tree with the truck's bounds seen from the block, and a building it meets
// counts only if that building's bounds in the world overlap the truck's. So when no building is met
// from an earlier step (nothing to refresh or let go) and the truck's bounds miss every building's,
// Bullet's step of the pair does nothing. The buildings' bounds are kept, a little grown, while the
// block stands where it stood; every other case is Bullet's own processCollision.
// It promises what PhysicsWorld keeps: a compound's child shapes are never changed in place (a changed
// collider is a new shape; adding or removing a child bumps the compound's revision).
class CompoundPairAlgorithm : public btCompoundCompoundCollisionAlgorithm {
  public:
    using btCompoundCompoundCollisionAlgorithm::btCompoundCompoundCollisionAlgorithm;

    void processCollision(const btCollisionObjectWrapper* body0Wrap,
                          const btCollisionObjectWrapper* body1Wrap, const btDispatcherInfo& dispatchInfo,
                          btManifoldResult* resultOut) override;

    // Registered for compound against compound in place of Bullet's (btCollisionDispatcher::
    // registerCollisionCreateFunc). It takes its algorithms from the heap, not the dispatcher's pool
    // (whose elements are sized for Bullet's own); the dispatcher frees either kind.
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0Wrap,
                                                       const btCollisionObjectWrapper* body1Wrap) override;
    };

  private:
    bool findsNothing(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap,
                      const btManifoldResult& resultOut);
    void keepChildBounds(const btCompoundShape& compound, const btTransform& at);

    // The tree compound's children's bounds in the world, grown, and what they were worked out for.
    const btCompoundShape* keptShape_ = nullptr;
    int keptRevision_ = 0;
    btTransform keptAt_;
    std::vector<btVector3> keptMin_, keptMax_;
};

}  // namespace binrun

#pragma once

// Engine-internal (Bullet types): the broadphase PhysicsWorld hands its Bullet world.

#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace binrun {

/// Bullet's two-tree broadphase (btDbvtBroadphase, Bullet 3.24), with one walk made cheap. Each step the
/// truck's bounds leave their fattened leaf, and Bullet walks the whole fixed tree (the city's blocks,
/// bins and zones that stand still) for the leaves that overlap the new leaf: about a thousand
/// instructions for the handful it finds. Here that walk is made once for a box grown round the leaf,
/// keeping each fixed leaf it reaches, in the order the walk reaches it, with the bounds every node on
/// its way down shares. While the fixed tree stays as it was and a leaf stays inside that box, the kept
/// leaves that overlap it are exactly the ones Bullet's walk would report, in the same order (a subtree
/// the box misses is missed by anything inside the box), so the pair cache sees the same calls and
/// every pair, contact and step is Bullet's to the bit. Everything else is Bullet's own code.
class NearFixedBroadphase : public btDbvtBroadphase {
  public:
    /// `reach`: how far round a moving leaf its fixed leaves are gathered (6 m: the truck at full speed
    /// leaves that box in a dozen steps, and a street holds a few leaves that near).
    explicit NearFixedBroadphase(btScalar reach = 6.0f) : reach_(reach) {}

    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    // The calls that can change the fixed tree: each makes the kept leaves stale.
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void resetPool(btDispatcher* dispatcher) override;

    /// How many of the fixed-tree walks were answered from kept leaves, and how many walked (for tests).
    struct Counts {
        long kept = 0, walked = 0;
    };
    Counts counts() const { return counts_; }

  private:
    struct KeptLeaf {
        const btDbvtNode* leaf;  // (a node of any kind while gathering)
        btDbvtVolume path;       // the bounds shared by every node from the root down to the leaf
    };
    struct Near {
        const btDbvtProxy* proxy = nullptr;
        unsigned fixedVersion = 0;
        btDbvtVolume box;  // what the kept leaves were gathered for
        std::vector<KeptLeaf> leaves;
    };

    void meetFixed(btDbvtProxy& proxy);
    void gather(Near& near, const btDbvtVolume& box);

    btScalar reach_;
    unsigned fixedVersion_ = 1;   // bumped whenever the fixed tree may have changed
    std::vector<Near> near_;      // per moving proxy: a few
    std::vector<KeptLeaf> walk_;  // the gathering walk's stack
    Counts counts_;
};

}  // namespace binrun

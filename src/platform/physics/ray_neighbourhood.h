#pragma once

// Engine-internal (Bullet types): what a few short rays in one box may meet, gathered once.

#include <vector>

#include <btBulletCollisionCommon.h>

namespace binrun {

/// The objects whose broadphase bounds meet a box, and the children of the static compounds that stand
/// in it with their world transforms worked out: a vehicle's wheel rays then need one walk of the
/// broadphase and of each block's tree between them instead of one each. A ray inside the box meets
/// what `preciseRayTest` through the world meets, hit for hit (the objects may come in another order,
/// which only tells apart hits at exactly the same distance). Moving objects are met where they stand
/// at the cast; the gathering is good until a static object in the world moves, comes or goes
/// (PhysicsWorldAccess::sceneryVersion) or another moving object comes into the box.
class RayNeighbourhood {
  public:
    /// `ignored`: an object no ray cast here may meet (a vehicle's own chassis, which its rays' callback
    /// turns down), left out.
    void gather(btCollisionWorld& world, const btVector3& min, const btVector3& max,
                const btCollisionObject* ignored = nullptr);
    /// True when the ray from..to lies in the gathered box, with room to spare.
    bool holds(const btVector3& from, const btVector3& to) const;
    void rayTest(const btVector3& from, const btVector3& to,
                 btCollisionWorld::RayResultCallback& result) const;

  private:
    // A child of a compound, in the order Bullet's tree walk would reach it.
    struct Leaf {
        int child = 0;
        const btCollisionShape* shape = nullptr;
        btVector3 volumeMin, volumeMax;  // its bounds in the compound's tree
        btTransform transform;           // where it stands in the world
        btTransform toLocal;             // transform.inverse(), for a box
        bool unturnedBox = false;        // a box whose basis is the identity
        btVector3 half;                  // a box's half extents with margin
    };
    // How a ray meets the object: as a whole; through its compound's tree (its children that stand in
    // the box are in `leaves_`); or child after child (a compound without a tree: all in `leaves_`).
    enum class Kind { Whole, Tree, Children };
    struct Entry {
        btCollisionObject* object = nullptr;
        Kind kind = Kind::Whole;
        btTransform toLocal;
        // The compound stands at the origin unturned (a merged block): the ray is already in its space.
        // Bullet's transform of it would differ at most in the sign of a zero, which no slab test sees.
        bool atOrigin = false;
        std::size_t first = 0, count = 0;
    };

    void gatherLeaves(const btCompoundShape& compound, const btTransform& transform, const btVector3& min,
                      const btVector3& max);
    void addLeaf(const btCompoundShape& compound, const btTransform& transform, int child,
                 const btDbvtNode* node);
    static void testLeaf(btCollisionObject* object, const Leaf& leaf, const btVector3& from,
                         const btVector3& to, btCollisionWorld::RayResultCallback& result);

    btVector3 min_{0, 0, 0}, max_{0, 0, 0};
    std::vector<btCollisionObject*> objects_;
    std::vector<Entry> entries_;
    std::vector<Leaf> leaves_;
    std::vector<const btDbvtNode*> stack_;
};

}  // namespace binrun

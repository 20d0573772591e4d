#include "platform/physics/near_fixed_broadphase.h"

#include <algorithm>

namespace binrun {

namespace {

// Bullet's Intersect (the library's plain build): a's bounds against b's, each axis both ways.
bool overlaps(const btDbvtVolume& a, const btDbvtVolume& b) {
    const btVector3& ami = a.Mins();
    const btVector3& amx = a.Maxs();
    const btVector3& bmi = b.Mins();
    const btVector3& bmx = b.Maxs();
    return ami.x() <= bmx.x() && amx.x() >= bmi.x() && ami.y() <= bmx.y() && amx.y() >= bmi.y() &&
           ami.z() <= bmx.z() && amx.z() >= bmi.z();
}

// Whether `inner` lies inside `outer` (false for bounds holding a NaN: those take Bullet's walk).
bool inside(const btDbvtVolume& inner, const btDbvtVolume& outer) {
    const btVector3& imi = inner.Mins();
    const btVector3& imx = inner.Maxs();
    const btVector3& omi = outer.Mins();
    const btVector3& omx = outer.Maxs();
    return omi.x() <= imi.x() && omi.y() <= imi.y() && omi.z() <= imi.z() && imx.x() <= omx.x() &&
           imx.y() <= omx.y() && imx.z() <= omx.z();
}

// What both bounds hold: a leaf's volume meets a query along its whole way down exactly when this meets it.
btDbvtVolume common(const btDbvtVolume& a, const btDbvtVolume& b) {
    btVector3 mi = a.Mins();
    btVector3 mx = a.Maxs();
    mi.setMax(b.Mins());
    mx.setMin(b.Maxs());
    return btDbvtVolume::FromMM(mi, mx);
}

// Bullet's btDbvtTreeCollider: a pair for every two leaves the walk meets.
struct PairMaker : btDbvt::ICollide {
    btDbvtBroadphase& broadphase;
    explicit PairMaker(btDbvtBroadphase& b) : broadphase(b) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        if (a == b) return;
        broadphase.m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(a->data),
                                                   static_cast<btDbvtProxy*>(b->data));
        ++broadphase.m_newpairs;
    }
};

// Bullet's list helpers for the stage lists.
void listAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

void listRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0])
        item->links[0]->links[1] = item->links[1];
    else
        list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

}  // namespace

// Bullet's setAabb as the library builds it (the leaf fattened by gDbvtMargin; checked against its
// disassembly), deferred collision off as PhysicsWorld leaves it, the fixed tree met by meetFixed.
void NearFixedBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin,
                                  const btVector3& aabbMax, btDispatcher* dispatcher) {
    if (m_deferedcollide) {
        ++fixedVersion_;
        btDbvtBroadphase::setAabb(absproxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    btDbvtVolume aabb = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool docollide = false;
    if (proxy->stage == STAGECOUNT) {  // fixed -> dynamic set
        ++fixedVersion_;
        m_sets[1].remove(proxy->leaf);
        proxy->leaf = m_sets[0].insert(aabb, proxy);
        docollide = true;
    } else {
        ++m_updates_call;
        if (overlaps(proxy->leaf->volume, aabb)) {  // moving
            const btVector3 delta = aabbMin - proxy->m_aabbMin;
            btVector3 velocity(((proxy->m_aabbMax - proxy->m_aabbMin) / 2) * m_prediction);
            if (delta[0] < 0) velocity[0] = -velocity[0];
            if (delta[1] < 0) velocity[1] = -velocity[1];
            if (delta[2] < 0) velocity[2] = -velocity[2];
            if (m_sets[0].update(proxy->leaf, aabb, velocity, gDbvtMargin)) {
                ++m_updates_done;
                docollide = true;
            }
        } else {  // teleporting
            m_sets[0].update(proxy->leaf, aabb);
            ++m_updates_done;
            docollide = true;
        }
    }
    listRemove(proxy, m_stageRoots[proxy->stage]);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    proxy->stage = m_stageCurrent;
    listAppend(proxy, m_stageRoots[m_stageCurrent]);
    if (docollide) {
        m_needcleanup = true;
        meetFixed(*proxy);
        PairMaker pairs(*this);
        m_sets[0].collideTTpersistentStack(m_sets[0].m_root, proxy->leaf, pairs);
    }
}

// Bullet walks the fixed tree against the proxy's leaf (collideTTpersistentStack): a node whose bounds
// meet the leaf's opens, second child first; a leaf met makes a pair.
void NearFixedBroadphase::meetFixed(btDbvtProxy& proxy) {
    const btDbvtVolume& volume = proxy.leaf->volume;
    // The proxy met last stands first: the truck's, nearly always.
    auto it = std::find_if(near_.begin(), near_.end(), [&](const Near& n) { return n.proxy == &proxy; });
    if (it == near_.end()) {
        near_.push_back(Near{&proxy, 0, {}, {}});
        it = near_.end() - 1;
    }
    if (it != near_.begin()) std::iter_swap(it, near_.begin());
    Near& near = near_.front();
    if (near.fixedVersion != fixedVersion_ || !inside(volume, near.box)) {
        if (!inside(volume, volume)) {  // a NaN: Bullet's own walk
            PairMaker pairs(*this);
            m_sets[1].collideTTpersistentStack(m_sets[1].m_root, proxy.leaf, pairs);
            near.fixedVersion = 0;
            ++counts_.walked;
            return;
        }
        const btVector3 reach(reach_, reach_, reach_);
        gather(near, btDbvtVolume::FromMM(volume.Mins() - reach, volume.Maxs() + reach));
        ++counts_.walked;
    } else {
        ++counts_.kept;
    }
    for (const KeptLeaf& kept : near.leaves)
        if (overlaps(kept.path, volume)) {
            m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(kept.leaf->data), &proxy);
            ++m_newpairs;
        }
}

void NearFixedBroadphase::gather(Near& near, const btDbvtVolume& box) {
    near.fixedVersion = fixedVersion_;
    near.box = box;
    near.leaves.clear();
    if (!m_sets[1].m_root) return;
    walk_.assign(1, KeptLeaf{m_sets[1].m_root, m_sets[1].m_root->volume});
    while (!walk_.empty()) {
        const KeptLeaf at = walk_.back();
        walk_.pop_back();
        if (!overlaps(at.leaf->volume, box)) continue;
        const btDbvtVolume path = common(at.path, at.leaf->volume);
        if (at.leaf->isinternal()) {
            walk_.push_back({at.leaf->childs[0], path});
            walk_.push_back({at.leaf->childs[1], path});
        } else {
            near.leaves.push_back({at.leaf, path});
        }
    }
}

void NearFixedBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    ++fixedVersion_;
    std::erase_if(near_, [&](const Near& n) { return n.proxy == proxy; });
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void NearFixedBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // collide() moves the proxies left alone for a while into the fixed tree and then tidies that tree
    // for some steps; otherwise it leaves it as it is.
    if (m_fixedleft || m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]) ++fixedVersion_;
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

void NearFixedBroadphase::resetPool(btDispatcher* dispatcher) {
    ++fixedVersion_;
    btDbvtBroadphase::resetPool(dispatcher);
}

}  // namespace binrun

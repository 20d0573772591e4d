#include "platform/physics/moving_bodies_world.h"

#include <cstring>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

namespace binrun {

MovingBodiesWorld::MovingBodiesWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                     btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {}

void MovingBodiesWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    if (btRigidBody::upcast(object)) return;
    // What Bullet's island pass sets on a static object each step, and nothing else changes on it.
    object->setIslandTag(-1);
    object->setCompanionId(-2);
    object->setHitFraction(1.0f);
}

const std::vector<btRigidBody*>& MovingBodiesWorld::movingInOrder() {
    moving_.assign(m_nonStaticRigidBodies.size() > 0 ? &m_nonStaticRigidBodies[0] : nullptr,
                   m_nonStaticRigidBodies.size() > 0
                       ? &m_nonStaticRigidBodies[0] + m_nonStaticRigidBodies.size()
                       : nullptr);
    // Insertion sort: a few bodies, nearly always in order already.
    for (std::size_t i = 1; i < moving_.size(); ++i) {
        btRigidBody* body = moving_[i];
        std::size_t j = i;
        for (; j > 0 && moving_[j - 1]->getWorldArrayIndex() > body->getWorldArrayIndex(); --j)
            moving_[j] = moving_[j - 1];
        moving_[j] = body;
    }
    return moving_;
}

void MovingBodiesWorld::updateAabbs() {
    if (getForceUpdateAllAabbs()) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    for (btRigidBody* body : movingInOrder())
        if (body->isActive()) updateSingleAabb(body);
}

btScalar MovingBodiesWorld::DampingFactor::of(btScalar d, btScalar dt) {
    if (!known || std::memcmp(&d, &damping, sizeof d) != 0 || std::memcmp(&dt, &step, sizeof dt) != 0) {
        damping = d;
        step = dt;
        factor = btPow(btScalar(1) - d, dt);
        known = true;
    }
    return factor;
}

// Bullet's predictUnconstraintMotion with its applyDamping written out: each velocity scaled by
// pow(1 - damping, step), element by element as Bullet scales it, the two factors worked out only when
// a body's damping or the step changes (the truck's never do). Without the additional damping no body
// here asks for, that is all applyDamping does.
void MovingBodiesWorld::predictUnconstraintMotion(btScalar timeStep) {
    if (damping_.size() != static_cast<std::size_t>(m_nonStaticRigidBodies.size()))
        damping_.resize(static_cast<std::size_t>(m_nonStaticRigidBodies.size()));
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        Damping& d = damping_[static_cast<std::size_t>(i)];
        if (d.body != body) d = Damping{body, {}, {}};
        btVector3 linear = body->getLinearVelocity();
        linear *= d.linear.of(body->getLinearDamping(), timeStep);
        btVector3 angular = body->getAngularVelocity();
        angular *= d.angular.of(body->getAngularDamping(), timeStep);
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void MovingBodiesWorld::saveKinematicState(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

// Bullet works out each awake body's next pose here to see whether it moves far enough for a swept
// test, and throws the pose away when the body asks for none (no CCD motion threshold): the truck and
// the crates never do. Bodies that do go through Bullet's own pass, one at a time in the world's order.
void MovingBodiesWorld::createPredictiveContacts(btScalar timeStep) {
    releasePredictiveContacts();
    const bool continuous = getDispatchInfo().m_useContinuous;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (continuous && body->getCcdSquareMotionThreshold() != btScalar(0))
            createPredictiveContactsInternal(&m_nonStaticRigidBodies[i], 1, timeStep);
        else
            body->setHitFraction(1.f);
    }
}

// Bullet's island pass (activation state, unions over the touching pairs, predictive contacts and
// joints, the island of each body), with the objects it numbers being the rigid bodies only: a static
// object never joins an island and keeps the marks it was given when added.
void MovingBodiesWorld::calculateSimulationIslands() {
    btSimulationIslandManager* islands = getSimulationIslandManager();
    const std::vector<btRigidBody*>& bodies = movingInOrder();

    int index = 0;
    for (btRigidBody* body : bodies) {
        if (!body->isStaticOrKinematicObject()) body->setIslandTag(index++);
        body->setCompanionId(-1);
        body->setHitFraction(1.0f);
    }
    islands->initUnionFind(index);
    islands->findUnions(getDispatcher(), this);

    btUnionFind& unions = islands->getUnionFind();
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
        const btCollisionObject* a = m_predictiveManifolds[i]->getBody0();
        const btCollisionObject* b = m_predictiveManifolds[i]->getBody1();
        if (a && !a->isStaticOrKinematicObject() && b && !b->isStaticOrKinematicObject())
            unions.unite(a->getIslandTag(), b->getIslandTag());
    }
    for (int i = 0; i < m_constraints.size(); ++i) {
        const btTypedConstraint* joint = m_constraints[i];
        if (!joint->isEnabled()) continue;
        const btRigidBody& a = joint->getRigidBodyA();
        const btRigidBody& b = joint->getRigidBodyB();
        if (!a.isStaticOrKinematicObject() && !b.isStaticOrKinematicObject())
            unions.unite(a.getIslandTag(), b.getIslandTag());
    }

    index = 0;
    for (btRigidBody* body : bodies) {
        if (!body->isStaticOrKinematicObject()) {
            body->setIslandTag(unions.find(index));
            unions.getElement(index).m_sz = body->getWorldArrayIndex();  // where the islands find it
            body->setCompanionId(-1);
            ++index;
        } else {
            body->setIslandTag(-1);
            body->setCompanionId(-2);
        }
    }
}

}  // namespace binrun

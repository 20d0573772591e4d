#pragma once

// Engine-internal: the Bullet world our PhysicsWorld steps. Game code never includes this header.

#include <vector>

#include <btBulletDynamicsCommon.h>

namespace binrun {

// Bullet's discrete dynamics world, with the per-step walks that look at every collision object walking
// only the rigid bodies. Bullet's own bounds update, kinematic save and island pass visit each object
// every step and do nothing for a static one that sleeps; a city holds a few hundred of those and one
// moving truck. The answers are exactly Bullet's, in the same order, on one promise of PhysicsWorld:
// every collision object that is not a rigid body is static and kept asleep (forceActivationState),
// which Bullet's own activate() never changes for a static object; and no rigid body asks for Bullet's
// additional damping (btRigidBodyConstructionInfo::m_additionalDamping stays false).
class MovingBodiesWorld : public btDiscreteDynamicsWorld {
  public:
    MovingBodiesWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                      btCollisionConfiguration* config);

    // A static object gets, once, the island marks Bullet's island pass would give it every step.
    void addCollisionObject(btCollisionObject* object, int group, int mask) override;

    // Bounds of the awake rigid bodies, in the world's order (the broadphase pairs follow that order).
    void updateAabbs() override;

  protected:
    // Bullet's damping and look a step ahead for each moving body, with the damping factors kept.
    void predictUnconstraintMotion(btScalar timeStep) override;
    void saveKinematicState(btScalar timeStep) override;
    void calculateSimulationIslands() override;
    // Predictive contacts for the bodies that ask for swept tests (a CCD motion threshold) only.
    void createPredictiveContacts(btScalar timeStep) override;

  private:
    // The rigid bodies in the order of Bullet's object array, gathered again each step (a handful).
    const std::vector<btRigidBody*>& movingInOrder();

    std::vector<btRigidBody*> moving_;

    // pow(1 - damping, step) as Bullet's applyDamping works it out, for the damping and step it was
    // last worked out for (the same to the bit gives the same factor).
    struct DampingFactor {
        btScalar damping = 0, step = 0, factor = 1;
        bool known = false;
        btScalar of(btScalar damping, btScalar step);
    };
    struct Damping {
        const btRigidBody* body = nullptr;
        DampingFactor linear, angular;
    };
    std::vector<Damping> damping_;
};

}  // namespace binrun

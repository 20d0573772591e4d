#pragma once

// Engine-internal: the constraint solver our PhysicsWorld steps with. Game code never includes this header.

#include <btBulletDynamicsCommon.h>

namespace binrun {

// Bullet's sequential impulse solver, which leaves out the iterations of an island with nothing to
// solve: no joint and no contact point (the truck driving down a street, its wheels being rays). Each
// of Bullet's iterations over no rows finds a residual of 0 and changes no body; what the loop leaves
// behind (the residual and the solver's analytics) is set as it would set it. The bodies' setup and
// write-back, gyroscopic term and all, are Bullet's own.
class IslandSolver : public btSequentialImpulseConstraintSolver {
  public:
    // With no contact and no joint (the truck alone on its rays, every body asleep, the truck held
    // still), what Bullet's setup, iterations and finish leave behind: its own conversion and write-back
    // of the bodies, without the passes over joints and contacts there are none of.
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                        btDispatcher* dispatcher) override;

  protected:
    btScalar solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int numBodies,
                                               btPersistentManifold** manifolds, int numManifolds,
                                               btTypedConstraint** constraints, int numConstraints,
                                               const btContactSolverInfo& info,
                                               btIDebugDraw* debugDrawer) override;
};

}  // namespace binrun

#include "platform/physics/island_solver.h"

#include <cassert>

namespace binrun {

btScalar IslandSolver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                  int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                  const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                                  btDispatcher* dispatcher) {
    if (numManifolds > 0 || numConstraints > 0)
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds,
                                                               constraints, numConstraints, info, debugDrawer,
                                                               dispatcher);
    // Bullet's setup with no joint or contact: these fields set, the bodies converted, and every other
    // pool left empty, as the last finish left them (the joint sizes and the row orders are sized again
    // by the next setup before they are read).
    assert(m_tmpSolverBodyPool.size() == 0 && m_tmpSolverContactConstraintPool.size() == 0 &&
           m_tmpSolverNonContactConstraintPool.size() == 0 &&
           m_tmpSolverContactFrictionConstraintPool.size() == 0 &&
           m_tmpSolverContactRollingFrictionConstraintPool.size() == 0 &&
           "Bullet's finish empties every pool after each group");
    m_fixedBodyId = -1;
    if (info.m_solverMode != m_cachedSolverMode) {
        setupSolverFunctions((info.m_solverMode & SOLVER_SIMD) != 0);
        m_cachedSolverMode = info.m_solverMode;
    }
    m_maxOverrideNumSolverIterations = 0;
    if (numBodies > 0) convertBodies(bodies, numBodies, info);
    // The iterations over no rows (the analytics as Bullet's loop leaves them), then Bullet's finish,
    // which writes the bodies back.
    solveGroupCacheFriendlyIterations(bodies, numBodies, manifolds, 0, constraints, 0, info, debugDrawer);
    if (numBodies > 0) solveGroupCacheFriendlyFinish(bodies, numBodies, info);
    return 0.f;
}

btScalar IslandSolver::solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int numBodies,
                                                         btPersistentManifold** manifolds, int numManifolds,
                                                         btTypedConstraint** constraints, int numConstraints,
                                                         const btContactSolverInfo& info,
                                                         btIDebugDraw* debugDrawer) {
    const bool nothingToSolve = numConstraints == 0 && m_tmpSolverNonContactConstraintPool.size() == 0 &&
                                m_tmpSolverContactConstraintPool.size() == 0 &&
                                m_tmpSolverContactFrictionConstraintPool.size() == 0 &&
                                m_tmpSolverContactRollingFrictionConstraintPool.size() == 0;
    if (!nothingToSolve)
        return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyIterations(
            bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
    // Bullet's loop: the split-impulse pass has no contact to push apart; then the first iteration's
    // residual of 0 ends it, unless the threshold is below 0 and it runs to the last.
    const int maxIterations = m_maxOverrideNumSolverIterations > info.m_numIterations
                                  ? m_maxOverrideNumSolverIterations
                                  : info.m_numIterations;
    if (maxIterations <= 0) return 0.f;
    const int last = btScalar(0) <= info.m_leastSquaresResidualThreshold ? 0 : maxIterations - 1;
    m_leastSquaresResidual = 0.f;
    m_analyticsData.m_numSolverCalls++;
    m_analyticsData.m_numIterationsUsed = last + 1;
    m_analyticsData.m_islandId = numBodies > 0 ? bodies[0]->getCompanionId() : -2;
    m_analyticsData.m_numBodies = numBodies;
    m_analyticsData.m_numContactManifolds = numManifolds;
    m_analyticsData.m_remainingLeastSquaresResidual = 0.f;
    return 0.f;
}

}  // namespace binrun

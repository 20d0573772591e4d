#pragma once
// Our replacements for parts of Bullet's step are tested side by side with Bullet's own pipeline, to
// the bit: these compare what both worlds made of the same body.

#include <gtest/gtest.h>

#include <cstring>

#include <btBulletDynamicsCommon.h>

namespace binrun::test {

inline bool sameBits(const btVector3& a, const btVector3& b) {
    return std::memcmp(a.m_floats, b.m_floats, sizeof(float) * 3) == 0;
}

// The body's pose and velocities the same to the bit in both worlds; else the first that differs.
inline ::testing::AssertionResult sameMotion(const btRigidBody& bullet, const btRigidBody& ours) {
    const btTransform& a = bullet.getWorldTransform();
    const btTransform& b = ours.getWorldTransform();
    if (!sameBits(a.getOrigin(), b.getOrigin()))
        return ::testing::AssertionFailure() << "the position differs";
    for (int r = 0; r < 3; ++r)
        if (!sameBits(a.getBasis()[r], b.getBasis()[r]))
            return ::testing::AssertionFailure() << "row " << r << " of the rotation differs";
    if (!sameBits(bullet.getLinearVelocity(), ours.getLinearVelocity()))
        return ::testing::AssertionFailure() << "the velocity differs";
    if (!sameBits(bullet.getAngularVelocity(), ours.getAngularVelocity()))
        return ::testing::AssertionFailure() << "the angular velocity differs";
    return ::testing::AssertionSuccess();
}

}  // namespace binrun::test

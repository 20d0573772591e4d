#pragma once
// A bare Bullet world that owns what is put in it, for the tests that step Bullet's own pipeline side
// by side with our replacement for a part of it (see bullet_bits.h for the comparisons). Both sides
// are built by the same calls in the same order, so any difference is the replacement's.

#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace binrun::test {

template <typename Broadphase = btDbvtBroadphase>
struct BulletRig {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;  // a test may take one out (reset it)
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    // `args` go to the broadphase's constructor.
    template <typename... Args>
    explicit BulletRig(Args... args) : broadphase(args...) {
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    }
    ~BulletRig() {
        for (auto& body : bodies) world.removeRigidBody(body.get());
        for (auto& object : statics)
            if (object) world.removeCollisionObject(object.get());
    }
    BulletRig(const BulletRig&) = delete;
    BulletRig& operator=(const BulletRig&) = delete;

    template <typename Shape>
    Shape* keep(std::unique_ptr<Shape> shape) {
        Shape* kept = shape.get();
        shapes.push_back(std::move(shape));
        return kept;
    }
    btBoxShape* box(btVector3 half) { return keep(std::make_unique<btBoxShape>(half)); }

    btCollisionObject& addStatic(btCollisionShape* shape, btVector3 at) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(object.get(), 1, -1);
        statics.push_back(std::move(object));
        return *statics.back();
    }
    btRigidBody& addBody(btCollisionShape* shape, float mass, btVector3 at, btQuaternion turn) {
        btVector3 inertia;
        shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = btTransform(turn, at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get(), 1, -1);
        return *bodies.back();
    }
};

}  // namespace binrun::test

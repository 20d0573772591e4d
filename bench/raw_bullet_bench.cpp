// The reference for the bench city's physics step: the same content (bench/scenes/0_bench.json and
// 1_bench200.json) built straight in Bullet, with nothing of our engine in between. The city is one
// compound per 64 m cell as ours merges it; bins and zones are their own objects (zones report
// overlaps only), the ground slab is its top plane, the 8 t truck is a btRaycastVehicle with Bullet's
// stock wheel raycaster, driven at
// full throttle with a steady steer below 30 km/h, and after each step the manifolds are read as a
// contact report would read them.
//
//   build/release/binrun_bench --benchmark_filter='RawBulletCityStep|BenchSceneStep'

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

struct RawCity {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::map<std::pair<int, int>, btCompoundShape*> cells;
    std::unique_ptr<btRigidBody> truck;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    int touching = 0;

    static btVector3 vec(const nlohmann::json& v) { return btVector3(v[0], v[1], v[2]); }

    btBoxShape* box(const nlohmann::json& size) {
        auto* s = new btBoxShape(vec(size) * 0.5f);
        shapes.emplace_back(s);
        return s;
    }

    // Static scenery as Bullet's samples make it: a rigid body of no mass (the stock wheel raycaster
    // only stands on rigid bodies).
    void addStatic(btCollisionShape* shape, const btVector3& at, bool trigger) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        auto o = std::make_unique<btRigidBody>(info);
        if (trigger) o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        world.addRigidBody(o.get());
        objects.push_back(std::move(o));
    }

    explicit RawCity(const std::string& file) {
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, -9.81f, 0));
        std::ifstream in(file);
        const nlohmann::json scene = nlohmann::json::parse(in);
        for (const auto& o : scene["objects"]) {
            const std::string name = o["name"];
            if (name == "Ground") {
                // Bullet's stock wheel ray misses on a slab this large (ours meets boxes exactly):
                // the same ground's top face as a plane, which the stock ray meets.
                const btVector3 at = vec(o["position"]);
                const float top = at.y() + float(o["components"][0]["size"][1]) * 0.5f;
                shapes.emplace_back(new btStaticPlaneShape(btVector3(0, 1, 0), top));
                addStatic(shapes.back().get(), btVector3(0, 0, 0), false);
            } else if (name == "City") {
                for (const auto& b : o["children"]) {
                    const btVector3 at = vec(b["position"]);
                    const std::pair<int, int> cell{int(std::floor(at.x() / 64)),
                                                   int(std::floor(at.z() / 64))};
                    btCompoundShape*& c = cells[cell];
                    if (!c) {
                        c = new btCompoundShape(true);
                        shapes.emplace_back(c);
                    }
                    c->addChildShape(btTransform(btQuaternion::getIdentity(), at),
                                     box(b["components"][0]["size"]));
                }
            } else if (name == "Bins" || name == "Zones") {
                for (const auto& b : o["children"]) {
                    const auto& c = b["components"][0];
                    addStatic(box(c["size"]), vec(b["position"]), c.value("isTrigger", false));
                }
            } else if (name == "Truck") {
                makeTruck(vec(o["position"]));
            }
        }
        for (auto& [cell, compound] : cells) addStatic(compound, btVector3(0, 0, 0), false);
    }

    void makeTruck(const btVector3& at) {
        auto* chassis = new btCompoundShape(false, 1);
        shapes.emplace_back(new btBoxShape(btVector3(1.25f, 1.6f, 4.0f)));
        chassis->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)),
                               shapes.back().get());
        shapes.emplace_back(chassis);
        const float mass = 8000.0f;
        btVector3 inertia;
        chassis->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, chassis, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion(btVector3(0, 1, 0), SIMD_PI), at);
        truck = std::make_unique<btRigidBody>(info);
        truck->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(truck.get());
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = 35.0f;
        tuning.m_suspensionCompression = 3.5f;
        tuning.m_suspensionDamping = 3.5f;
        tuning.m_frictionSlip = 1.3f;
        tuning.m_maxSuspensionTravelCm = 28.0f;
        tuning.m_maxSuspensionForce = mass * 9.81f * 4.0f;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, truck.get(), raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            const btVector3 mount((i % 2 ? -1.1f : 1.1f), -0.55f, i < 2 ? 2.8f : -2.8f);
            vehicle->addWheel(mount, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.35f, 0.55f, tuning, i < 2);
        }
        world.addAction(vehicle.get());
    }

    void step() {
        const float speed = truck->getLinearVelocity().length() * 3.6f;
        const float force = speed < 30.0f ? 6000.0f : 0.0f;  // 12 kN at the road, two driven wheels
        for (int i = 2; i < 4; ++i) vehicle->applyEngineForce(force, i);
        for (int i = 0; i < 2; ++i) vehicle->setSteeringValue(0.45f * 0.61f, i);
        world.stepSimulation(0.02f, 0, 0.02f);
        touching = 0;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
            if (dispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0) ++touching;
    }
};

void BM_RawBulletCityStep(benchmark::State& state) {
    const std::string file = std::string(BINRUN_SOURCE_DIR) + "/bench/scenes/" +
                             (state.range(0) == 2000 ? "0_bench.json" : "1_bench200.json");
    RawCity city(file);
    for (int i = 0; i < 200; ++i) city.step();  // the same warm-up as the engine's bench: up to speed
    long touching = 0;
    for (auto _ : state) {
        city.step();
        touching += city.touching;
    }
    state.counters["touching/step"] = benchmark::Counter(double(touching) / double(state.iterations()));
    state.counters["truck y"] = benchmark::Counter(city.truck->getWorldTransform().getOrigin().y());
}
BENCHMARK(BM_RawBulletCityStep)->Arg(2000)->Arg(200)->ArgName("blocks")->Unit(benchmark::kMicrosecond);

}  // namespace

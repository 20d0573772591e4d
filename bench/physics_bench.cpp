// Cost of one physics step of the city, and of the queries the camera and the doors make.
//
//   build/release/binrun_bench --benchmark_filter='City|Cast'
//
// The scene: a 20 m grid of 12 x 12 m buildings (10/20/30/40 m tall) around an empty 80 x 80 m plaza,
// 40 bins on a 36 m ring, 40 small zones on an 18 m circle, two large zones, and the 8 t truck circling
// the plaza at up to 30 km/h on about 12 kN of drive, through the small zones.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_internal.h"
#include "platform/vehicle/raycast_vehicle.h"

namespace binrun {
namespace {

constexpr float kStep = 0.02f;
constexpr float kPi = 3.14159265f;

struct City {
    PhysicsWorld world;
    BodyId truckBody;
    std::unique_ptr<RaycastVehicle> truck;

    City(int buildings, bool asOneCompound) {
        BodyDesc ground;
        ground.shape = BoxShape{{500, 1, 500}};
        ground.position = {0, -1, 0};
        world.addBody(ground);

        // The cells nearest the plaza first, so that a smaller city is the middle of the big one.
        std::vector<CompoundBox> boxes;
        for (int i = 0; i < 45; ++i) {
            for (int j = 0; j < 45; ++j) {
                const float x = (i - 22) * 20.0f;
                const float z = (j - 22) * 20.0f;
                if (std::abs(x) <= 40.0f && std::abs(z) <= 40.0f) continue;
                const float height = 10.0f * (1 + (i + j) % 4);
                boxes.push_back(CompoundBox{{x, height * 0.5f, z}, {6, height * 0.5f, 6}, {1, 0, 0, 0}});
            }
        }
        std::stable_sort(boxes.begin(), boxes.end(), [](const CompoundBox& a, const CompoundBox& b) {
            return std::max(std::abs(a.center.x), std::abs(a.center.z)) <
                   std::max(std::abs(b.center.x), std::abs(b.center.z));
        });
        boxes.resize(std::min<std::size_t>(boxes.size(), buildings));
        if (asOneCompound) {
            BodyDesc city;
            city.shape = BoxCompoundShape{boxes};
            world.addBody(city);
        } else {
            for (const CompoundBox& box : boxes) {
                BodyDesc building;
                building.shape = BoxShape{box.halfExtents};
                building.position = box.center;
                world.addBody(building);
            }
        }

        for (int i = 0; i < 40; ++i) {
            const float a = i * 2.0f * kPi / 40.0f;
            BodyDesc bin;
            bin.shape = BoxShape{{0.5f, 0.6f, 0.5f}};
            bin.position = {36.0f * std::cos(a), 0.6f, 36.0f * std::sin(a)};
            world.addBody(bin);
            BodyDesc zone;
            zone.trigger = true;
            zone.shape = BoxShape{{1.5f, 1.5f, 1.5f}};
            zone.position = {18.0f * std::cos(a), 1.5f, 18.0f * std::sin(a)};
            world.addBody(zone);
        }
        for (const glm::vec3 at : {glm::vec3(0, 3, 0), glm::vec3(-25, 3, 25)}) {
            BodyDesc zone;
            zone.trigger = true;
            zone.shape = BoxShape{{8, 3, 8}};
            zone.position = at;
            world.addBody(zone);
        }

        BodyDesc chassis;
        chassis.type = BodyType::Dynamic;
        chassis.mass = 8000.0f;
        chassis.shape = BoxShape{{1.25f, 1.6f, 4.0f}};
        chassis.center = {0, 1.0f, 0};
        chassis.position = {18, 1.25f, 0};
        chassis.rotation =
            glm::angleAxis(kPi, glm::vec3(0, 1, 0));  // heading -Z: a right turn circles the plaza
        truckBody = world.addBody(chassis).id;
        VehicleSettings settings = truckSettings();
        settings.maxSpeedKmh = 30.0f;
        settings.engineTorque = 12000.0f * settings.wheels[2].radius / settings.gearRatio;  // ~12 kN of drive
        truck = std::make_unique<RaycastVehicle>(world, truckBody, settings);
        truck->controls.throttle = 1.0f;
        truck->controls.steer = 0.45f;  // about an 18 m circle
        for (int i = 0; i < 200; ++i) world.step(kStep);
        world.drainEvents();
    }
};

void stepCity(benchmark::State& state, bool asOneCompound, bool forceAabbUpdates) {
    City city(static_cast<int>(state.range(0)), asOneCompound);
    if (forceAabbUpdates) PhysicsWorldAccess::bullet(city.world).setForceUpdateAllAabbs(true);
    std::size_t events = 0;
    for (auto _ : state) {
        city.world.step(kStep);
        events += city.world.drainEvents().size();
    }
    state.counters["events/step"] = benchmark::Counter(static_cast<double>(events) / state.iterations());
    state.counters["km/h"] = city.truck->speedKmh();
}

void BM_CityStep(benchmark::State& state) {
    stepCity(state, false, false);
}
void BM_CityStepAsOneCompound(benchmark::State& state) {
    stepCity(state, true, false);
}
// What the per-step bounds update of every static would cost (Bullet's default).
void BM_CityStepForcedAabbUpdates(benchmark::State& state) {
    stepCity(state, false, true);
}

BENCHMARK(BM_CityStep)->Arg(2000)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CityStepAsOneCompound)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CityStepForcedAabbUpdates)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A long look across the city, as the chase camera's line of sight does every frame (but farther).
void BM_CityRayCast(benchmark::State& state) {
    City city(2000, state.range(0) != 0);
    const glm::vec3 direction = glm::normalize(glm::vec3(1.0f, -0.05f, 0.37f));
    for (auto _ : state) {
        auto hit = city.world.rayCast({0, 5, 0}, direction, 100.0f, LayerMask::all());
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_CityRayCast)->Arg(0)->Arg(1)->ArgName("compound");

// The door probe: a 0.6 m sphere swept ahead, here 10 m towards the bins.
void BM_CitySphereCast(benchmark::State& state) {
    City city(2000, state.range(0) != 0);
    for (auto _ : state) {
        auto hit = city.world.sphereCast({27, 1, 0}, 0.6f, {1, 0, 0}, 10.0f, LayerMask::all());
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_CitySphereCast)->Arg(0)->Arg(1)->ArgName("compound");

}  // namespace
}  // namespace binrun

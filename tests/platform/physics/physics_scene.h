#pragma once
// A test engine with the physics system and the vehicle kit, the physics and vehicle components, and
// a `ContactLog` component that counts what its object hears.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/physics_system.h"
#include "platform/physics/physics_types.h"
#include "platform/vehicle/vehicle_kit.h"
#include "platform/vehicle/vehicle_kit_types.h"
#include "support/test_world.h"
#include "vehicles/vehicle_types.h"

namespace binrun::test {

class ContactLog : public Component {
  public:
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    std::vector<std::string> heard;  // "kind other" in order
    Contact last;

    void onTriggerEnter(const Contact& c) override { note(++triggerEnter, "TriggerEnter", c); }
    void onTriggerStay(const Contact& c) override { note(++triggerStay, "TriggerStay", c); }
    void onTriggerExit(const Contact& c) override { note(++triggerExit, "TriggerExit", c); }
    void onCollisionEnter(const Contact& c) override { note(++collisionEnter, "CollisionEnter", c); }
    void onCollisionStay(const Contact& c) override { note(++collisionStay, "CollisionStay", c); }
    void onCollisionExit(const Contact& c) override { note(++collisionExit, "CollisionExit", c); }

    static void reflect(Reflect<ContactLog>&) {}

  private:
    void note(int, const char* kind, const Contact& c) {
        last = c;
        heard.push_back(std::string(kind) + " " + (c.other ? c.other->name : "?"));
    }
};

/// Stands in for the render layer's MeshRenderer: only its mesh name.
class MeshRenderer : public Component {
  public:
    std::string mesh;
    static void reflect(Reflect<MeshRenderer>& r) { r.field("mesh", &MeshRenderer::mesh); }
};

struct PhysicsScene : TestWorld {
    PhysicsScene()
        : TestWorld([](Registry& r) {
              registerPhysicsTypes(r);
              registerVehicleKitTypes(r);
              registerVehicleTypes(r);
              r.add<ContactLog>("ContactLog");
              r.add<MeshRenderer>("MeshRenderer");
          }) {
        physics = &engine->addSystem(std::make_unique<PhysicsSystem>());
        kit = &engine->addSystem(std::make_unique<VehicleKit>());
    }

    /// Builds a scene from JSON text; fails the test on a refused scene.
    void load(const std::string& jsonText) {
        const std::string error = loadScene(jsonText);
        if (!error.empty()) ADD_FAILURE() << error;
    }
    GameObject& object(const std::string& path) {
        GameObject* o = engine->findByPath(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& component(const std::string& path) {
        T* c = object(path).getComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }
    /// Frames until exactly `n` more physics steps have run.
    void steps(long n) {
        const long end = engine->time().fixedStepCount + n;
        while (engine->time().fixedStepCount < end) engine->frame(GameTime::kFixedStep);
    }
    bool logged(const std::string& line) const {
        for (const std::string& l : log.lines())
            if (l == line) return true;
        return false;
    }
    bool loggedContaining(const std::string& part) const {
        for (const std::string& l : log.lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    PhysicsSystem* physics = nullptr;
    VehicleKit* kit = nullptr;
};

}  // namespace binrun::test

namespace binrun::test {
/// How far a heading turned from `from` to `to`, degrees, along the shorter arc.
inline float deltaHeading(float from, float to) {
    float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return d;
}
}  // namespace binrun::test

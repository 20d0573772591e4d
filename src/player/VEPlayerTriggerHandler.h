#pragma once
// VEPlayerTriggerHandler: on the player character, opens the doors it walks up to. Every frame a
// sphere of radius `raydiex` is swept 0.5 ahead from the player's position against the door layers
// `layerD`; the first collider hit there is a door, turned about its local vertical axis from the
// angles it had towards the absolute open angle 80 degrees, 0.013 of the way a frame (frames, not
// seconds): the 77th frame ends the opening at 98.8 % of the way, and the interpolation goes the long
// way round from a door beyond 80 (from 350 it swings back through 270). One door at a time; a door
// still hit after its opening ends opens again, from where it stands. Doors need only a collider on
// a door layer and a pivot at the hinge.
//
// Closing exists only through recover_1(door): 5.5 s later the door turns back for 3 s towards the
// angles its last opening began from. Nothing in the game calls it, so doors stay open.
//
// An empty `layerD` is an authoring fault (no door can open): one log line at creation names it.

#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_system.h"

// A parameterless event with subscribe and unsubscribe; nothing in the game raises or hears it.
class PlayerReachedDestn {
  public:
    int subscribe(std::function<void()> f) {
        handlers_.push_back({++next_, std::move(f)});
        return next_;
    }
    void unsubscribe(int id) {
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
    }
    void operator()() const {
        for (const auto& h : handlers_) h.second();
    }
    size_t size() const { return handlers_.size(); }

  private:
    std::vector<std::pair<int, std::function<void()>>> handlers_;
    int next_ = 0;
};

class VEPlayerTriggerHandler : public binrun::Component {
  public:
    static inline binrun::Ref<VEPlayerTriggerHandler> instance;
    static inline PlayerReachedDestn onPlayerRached;

    binrun::LayerMask layerD;
    float raydiex = 0.6f;
    binrun::RaycastHit hitD;
    binrun::ObjectRef currentDoorZ;
    bool opendoorCALL = true;
    bool localBool = false;
    binrun::ObjectRef doorOBJ;
    glm::vec3 storeR{0.0f};
    glm::vec3 openAngle{0.0f};
    float doorLerp = 0.0f;
    float SmoothRotation = 1.0f;
    binrun::ObjectRef tempDr;
    glm::vec3 tempVR{0.0f};
    bool bClose = false;
    float timeClose = 0.0f;

    void onAwake() override;
    void onUpdate() override;
    std::string sceneProblem() const override;

    void FunctionDoorZ();
    void recover_1(binrun::GameObject* dr);
    void recover_2();
    static void reflect(binrun::Reflect<VEPlayerTriggerHandler>& r);

  private:
    void openingStep();
    void closingStep();
};

// The event is made by code, not authored: it reads as its number of handlers and cannot be set.
namespace binrun {
template <>
struct Codec<PlayerReachedDestn> {
    static json save(const PlayerReachedDestn& e) { return e.size(); }
    static std::string load(const json&, PlayerReachedDestn&, LoadContext&) {
        return "the event's handlers are added by code and cannot be set";
    }
};
}  // namespace binrun

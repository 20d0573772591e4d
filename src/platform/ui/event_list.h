#pragma once
// EventList: an ordered list of calls authored in a scene — (object path, component type, operation,
// fixed argument) — as buttons' click lists and other scene events hold them.
//
// Scene JSON: [{"target": "/Canvas/Panel", "component": "gameUIController", "op": "pauseButton",
//               "arg": 3}]   ("arg" is optional: none, int, float, bool, string, or an object path
//               for an operation taking an object; [a, b] for an operation taking two).
// Every entry is resolved when the scene loads: the object, the component type on it and an
// operation of that name taking that kind of argument must exist, else the scene is refused with
// a message naming the entry. The component "GameObject" stands for the object itself, with the
// one operation "SetActive" taking a bool: {"target": "/Shop/Selected", "component": "GameObject",
// "op": "SetActive", "arg": true}.

#include <string>
#include <vector>

#include "platform/core/codec.h"
#include "platform/core/handle.h"

namespace binrun {

class Component;

inline constexpr const char* kGameObject = "GameObject";  // an event call on the object itself

struct EventCall {
    ObjectRef target;
    std::string component;  // registered type name
    std::string operation;
    nlohmann::json argument;  // null = none
};

class EventList {
  public:
    std::vector<EventCall> calls;
    // Runs every call in order; a call whose target is gone is skipped. Returns how many ran.
    int invoke() const;
    bool empty() const { return calls.empty(); }
};

template <>
struct Codec<EventList> {
    static json save(const EventList& e);
    static std::string load(const json& v, EventList& out, LoadContext& ctx);
};

}  // namespace binrun

#pragma once
// glimoGeneric: sends its object once to an authored position, orientation or size. At start it makes one
// tween request: move to `rot` (a position), rotate to `rot` (Euler degrees) or scale to `rot`, with the
// authored duration, delay, ease curve, loop type and space. Authored disabled, it waits until someone
// enables it: a bike's fall starts that way.
//
// Scene form: {"type": "glimoGeneric", "enabled": false, "mode": "rotate", "rot": [0, 0, 80],
//              "time": 0.6, "easeT": "easeOutBounce", "loopT": "none", "isLocal": true}

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/tween/tweener.h"

class glimoGeneric : public binrun::Component {
  public:
    enum class select { move = 0, rotate = 1, scale = 2 };

    select mode = select::move;
    glm::vec3 rot{0.0f};  // the target of every mode
    float time = 0;
    float delay = 0;
    binrun::EaseType easeT = binrun::EaseType::easeInQuad;
    binrun::LoopType loopT = binrun::LoopType::none;
    bool isLocal = false;

    void onStart() override;

    static void reflect(binrun::Reflect<glimoGeneric>& r);
};

namespace binrun {
template <>
struct Codec<glimoGeneric::select> {
    static json save(glimoGeneric::select v);
    static std::string load(const json& v, glimoGeneric::select& out, LoadContext&);
};
}  // namespace binrun

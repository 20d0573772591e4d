/*
 * Turns an object towards a target in the fixed step, either with a direct look-at or by blending
 * its rotation towards that of a helper child. Start creates the helper, and each step aims it
 * before the blend reads its rotation.
 */
#include "player/lookAtTargetZ.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace {

// Normalised linear interpolation of rotations along the shorter way, factor limited to [0, 1].
glm::quat nlerp(const glm::quat& from, glm::quat to, float factor) {
    const float f = std::clamp(factor, 0.0f, 1.0f);
    // q and -q describe the same rotation; a negative dot product means the blend would take the
    // long way round, so one end is negated.
    if (glm::dot(from, to) < 0.0f) to = -to;
    return glm::normalize(from * (1.0f - f) + to * f);
}

}  // namespace

void lookAtTargetZ::onStart() {
    if (type != t::t1) return;
    binrun::GameObject* pivot = engine().createObject("xcv", &gameObject());
    pivot->setLocalPosition({0, 0, 0});
    xcv = pivot->ref();
}

void lookAtTargetZ::onFixedUpdate() {
    switch (type) {
        case t::def:
            gameObject().lookAt(target->position(), {0, 1, 0});
            break;
        case t::t1:
            xcv->lookAt(target->position(), {0, 1, 0});
            // A speed of 5 gives a factor of 0.05, so a remaining turn of 40 degrees shrinks by
            // about 2 degrees in this step, and by less in the next.
            gameObject().setRotation(nlerp(gameObject().rotation(), xcv->rotation(), speed * 0.01f));
            break;
        case t::t2:
            break;
    }
}

void lookAtTargetZ::reflect(binrun::Reflect<lookAtTargetZ>& r) {
    r.field("type", &lookAtTargetZ::type);
    r.field("speed", &lookAtTargetZ::speed);
    r.field("target", &lookAtTargetZ::target);
    r.field("xcv", &lookAtTargetZ::xcv);
}

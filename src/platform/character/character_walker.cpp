/*
 * Turns stick, key or autopilot input into a walk for the CharacterController on the same object.
 * Each fixed step heldStick() yields a push of length 1 at most, which is laid out along the
 * view's horizontal axes, turns the object gradually and goes to move() as a velocity.
 */
#include "platform/character/character_walker.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/character/character_controller.h"
#include "platform/core/engine.h"
#include "platform/core/smooth_follow.h"
#include "platform/ui/on_screen_stick.h"

namespace binrun {

namespace {

glm::vec2 clampLength(glm::vec2 v) {
    const float l = glm::length(v);
    return l > 1.0f ? v / l : v;
}

}  // namespace

void CharacterWalker::setAutopilotStick(glm::vec2 push) {
    autopilot_ = clampLength(push);
    autopilotOn_ = true;
}

// controlsOn silences the autopilot too; the autopilot in turn overrides keys and touch.
glm::vec2 CharacterWalker::heldStick() const {
    if (!controlsOn) return glm::vec2(0.0f);
    if (autopilotOn_) return autopilot_;
    const Input& in = engine().input();
    glm::vec2 keys(in.actionValue("SteerRight") - in.actionValue("SteerLeft"),
                   in.actionValue("Throttle") - in.actionValue("Brake"));
    glm::vec2 touch(0.0f);
    if (stick)
        if (const OnScreenStick* s = stick->getComponent<OnScreenStick>()) touch = s->value();
    // The stronger source wins instead of adding up, and diagonal keys (1, 1) shrink to about
    // (0.71, 0.71).
    return clampLength(glm::length(touch) > glm::length(keys) ? touch : keys);
}

void CharacterWalker::onFixedUpdate() {
    CharacterController* controller = getComponent<CharacterController>();
    if (!controller) return;
    const float dt = engine().time().fixedDeltaTime();
    const glm::vec2 push = heldStick();
    GameObject& me = gameObject();

    glm::vec3 ahead = view ? view->forward() : me.forward();
    ahead.y = 0.0f;
    // A view straight up or down has no horizontal direction to normalize, so +Z stands in.
    if (glm::length(ahead) < 1e-4f) ahead = glm::vec3(0, 0, 1);
    ahead = glm::normalize(ahead);
    const glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), ahead);
    glm::vec3 way = ahead * push.y + right * push.x;

    if (glm::length(way) > 1e-3f) {
        const float heading = me.eulerAngles().y;
        // Heading 0 faces +Z and 90 faces +X, hence x before z.
        const float wanted = glm::degrees(std::atan2(way.x, way.z));
        const float turn = std::clamp(deltaAngle(heading, wanted), -turnSpeed * dt, turnSpeed * dt);
        me.setEulerAngles({0.0f, heading + turn, 0.0f});
    }
    // Walks the pushed way at once, even while the body is still turning; no push still calls
    // move(), so gravity keeps working.
    controller->move(way * walkSpeed, dt);
}

void CharacterWalker::reflect(Reflect<CharacterWalker>& r) {
    r.field("walkSpeed", &CharacterWalker::walkSpeed);
    r.field("turnSpeed", &CharacterWalker::turnSpeed);
    r.field("view", &CharacterWalker::view);
    r.field("stick", &CharacterWalker::stick);
    r.field("controlsOn", &CharacterWalker::controlsOn);
}

}  // namespace binrun

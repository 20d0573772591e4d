/*
 * Swings doors by a small state machine stepped once a frame. The sphere sweep finds a door,
 * FunctionDoorZ records its angles and closes the opendoorCALL gate, and openingStep moves it
 * until the gate opens again. Closing runs apart from this on its own copies, tempDr and tempVR,
 * started by a delayed call.
 */
#include "player/VEPlayerTriggerHandler.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/engine.h"
#include "platform/physics/layer_mask_codec.h"
#include "platform/physics/physics.h"
#include "platform/render/debug.h"

using binrun::engine;

namespace {

constexpr float kProbeDistance = 0.5f;
constexpr float kOpenAngle = 80.0f;
constexpr float kLerpPerFrame = 0.013f;
// Steps of 0.013 give 0.975 after 75 and 0.988 after 76, the first value past this limit.
constexpr float kLerpEnd = 0.98f;
constexpr float kCloseAfter = 5.5f;
constexpr float kCloseFor = 3.0f;

// Spherical interpolation of two vectors: the direction turns by `t` of the angle between them, the
// length changes linearly.
glm::vec3 slerpVector(glm::vec3 a, glm::vec3 b, float t) {
    const float la = glm::length(a), lb = glm::length(b);
    // A zero vector has no direction to turn, so it is blended linearly: (0, 80, 0) towards (0, 0,
    // 0) at t 0.5 gives (0, 40, 0).
    if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
    const glm::vec3 ua = a / la, ub = b / lb;
    // Rounding can push the dot product just past 1, where acos gives NaN.
    const float angle = std::acos(std::clamp(glm::dot(ua, ub), -1.0f, 1.0f));
    const float length = la + (lb - la) * t;
    if (angle < 1e-5f) return ua * length;
    glm::vec3 axis = glm::cross(ua, ub);
    if (glm::length(axis) < 1e-6f) {  // opposite: any axis across
        // The helper axis must not be parallel to ua, or this cross product would vanish too.
        axis = glm::cross(ua, std::abs(ua.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
    }
    axis = glm::normalize(axis);
    const float turn = angle * t;
    const glm::vec3 dir = ua * std::cos(turn) + glm::cross(axis, ua) * std::sin(turn) +
                          axis * glm::dot(axis, ua) * (1.0f - std::cos(turn));
    return glm::normalize(dir) * length;
}

}  // namespace

void VEPlayerTriggerHandler::onAwake() {
    instance = this;
    if (std::string problem = sceneProblem(); !problem.empty())
        binrun::gameLog(gameObject().path() + ": " + problem);
}

std::string VEPlayerTriggerHandler::sceneProblem() const {
    return layerD.empty() ? "VEPlayerTriggerHandler.layerD names no door layer; no door will open" : "";
}

void VEPlayerTriggerHandler::onUpdate() {
    // Stepping comes before the sweep, so a door found in this frame first moves in the next one.
    if (doorOBJ && localBool) openingStep();
    if (bClose) closingStep();
    binrun::GameObject& me = gameObject();
    const glm::vec3 from = me.position();
    binrun::Debug::drawLine(from, from + me.forward() * raydiex, {0, 1, 0, 1});
    if (auto hit = binrun::Physics::sphereCast(from, raydiex, me.forward(), kProbeDistance, layerD)) {
        hitD = *hit;
        currentDoorZ = hit->object;
        FunctionDoorZ();
    } else {
        currentDoorZ.reset();
    }
}

void VEPlayerTriggerHandler::FunctionDoorZ() {
    // While a door is opening the gate is false, which keeps storeR from being overwritten with
    // half-open angles.
    if (!currentDoorZ || !opendoorCALL) return;
    doorLerp = 0.0f;
    binrun::gameLog("DoorSwitch");
    opendoorCALL = false;
    localBool = true;
    // Held apart from currentDoorZ, which is cleared once the sweep misses, so the swing goes on
    // when the player turns away.
    doorOBJ = currentDoorZ;
    storeR = doorOBJ->localEulerAngles();
    openAngle = glm::vec3(storeR.x, kOpenAngle, storeR.z);
}

void VEPlayerTriggerHandler::openingStep() {
    if (doorLerp >= kLerpEnd) {
        localBool = false;
        doorLerp = 0.0f;
        opendoorCALL = true;
        return;
    }
    doorLerp += kLerpPerFrame;
    // Each angle as a plain number: no wrapping, so 350 goes down to 80 through 270.
    doorOBJ->setLocalEulerAngles(storeR + (openAngle - storeR) * doorLerp);
}

void VEPlayerTriggerHandler::recover_1(binrun::GameObject* dr) {
    tempDr = binrun::ObjectRef(dr);
    // Copied now because another door opening during the delay would overwrite storeR.
    tempVR = storeR;
    invoke("recover_2", kCloseAfter);
}

void VEPlayerTriggerHandler::recover_2() {
    if (tempDr) bClose = true;
}

void VEPlayerTriggerHandler::closingStep() {
    const float dt = engine().time().deltaTime;
    timeClose += dt;
    if (timeClose < kCloseFor && tempDr) {
        // Starts from the door's current angles, so the turn slows as it nears the end: at 60
        // frames a second and SmoothRotation 1, each frame covers a sixtieth of the angle left.
        tempDr->setLocalEulerAngles(slerpVector(tempDr->localEulerAngles(), tempVR, dt * SmoothRotation));
        return;
    }
    // Reset so that the next closing gets its full time.
    timeClose = 0.0f;
    bClose = false;
    tempDr.reset();
}

void VEPlayerTriggerHandler::reflect(binrun::Reflect<VEPlayerTriggerHandler>& r) {
    using V = VEPlayerTriggerHandler;
    r.staticField("instance", &instance);
    r.staticField("onPlayerRached", &onPlayerRached);
    r.field("layerD", &V::layerD);
    r.field("raydiex", &V::raydiex);
    r.field("currentDoorZ", &V::currentDoorZ);
    r.field("opendoorCALL", &V::opendoorCALL);
    r.field("localBool", &V::localBool);
    r.field("doorOBJ", &V::doorOBJ);
    r.field("storeR", &V::storeR);
    r.field("openAngle", &V::openAngle);
    r.field("doorLerp", &V::doorLerp);
    r.field("SmoothRotation", &V::SmoothRotation);
    r.field("tempDr", &V::tempDr);
    r.field("tempVR", &V::tempVR);
    r.field("bClose", &V::bClose);
    r.field("timeClose", &V::timeClose);
    r.op("FunctionDoorZ", &V::FunctionDoorZ);
    r.op("recover_1", &V::recover_1);
    r.op("recover_2", &V::recover_2);
}

/*
 * Passes drawing requests on to the current engine's RenderSystem, looked up afresh on each call;
 * without one, requests are dropped and queries return a default. Debug lines bring their own
 * colour, while gizmos take the one kept in the RenderSystem as it stands at the call, so setColor
 * affects only what is drawn after it.
 */
#include "platform/render/debug.h"

#include "platform/core/engine.h"
#include "platform/render/render_system.h"

namespace binrun {
namespace {

RenderSystem* renderSystem() {
    Engine* e = Engine::current();
    return e ? e->system<RenderSystem>() : nullptr;
}

glm::vec4 toVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

void Debug::drawLine(glm::vec3 from, glm::vec3 to, const Color& color) {
    if (RenderSystem* r = renderSystem()) r->addDebugLine(from, to, toVec4(color));
}

void Gizmos::setColor(const Color& color) {
    if (RenderSystem* r = renderSystem()) r->setGizmoColor(color);
}

Color Gizmos::color() {
    RenderSystem* r = renderSystem();
    return r ? r->gizmoColor() : Color{};
}

void Gizmos::drawLine(glm::vec3 from, glm::vec3 to) {
    if (RenderSystem* r = renderSystem()) r->addGizmoLine(from, to, toVec4(r->gizmoColor()));
}

void Gizmos::drawCube(glm::vec3 center, glm::vec3 size) {
    if (RenderSystem* r = renderSystem()) r->addGizmoCube(center, size, toVec4(r->gizmoColor()));
}

bool Gizmos::enabled() {
    RenderSystem* r = renderSystem();
    return r && r->settings().showGizmos;
}

}  // namespace binrun

#pragma once
// Drawing aids for game code, seen only in the debug view (F3 in the window):
//   Debug::drawLine(from, to, color)            a line for this frame
//   Gizmos::setColor(c); Gizmos::drawLine(a, b); Gizmos::drawCube(center, size)
// Gizmo cubes are filled, unlit and aligned with the world axes. Everything asked for in a frame is
// drawn with that frame; calls outside an engine with a RenderSystem do nothing.

#include <glm/vec3.hpp>

#include "platform/core/color.h"

namespace binrun {

struct Debug {
    static void drawLine(glm::vec3 from, glm::vec3 to, const Color& color = {1, 1, 1, 1});
};

struct Gizmos {
    // The colour of the following gizmos (white until set).
    static void setColor(const Color& color);
    static Color color();
    static void drawLine(glm::vec3 from, glm::vec3 to);
    static void drawCube(glm::vec3 center, glm::vec3 size);
    // Whether gizmos are shown now (code may skip work when they are not).
    static bool enabled();
};

}  // namespace binrun

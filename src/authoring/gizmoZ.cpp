/*
 * Reads the object's position and the authored fields afresh at each draw, so the marker follows
 * the object.
 */
#include "authoring/gizmoZ.h"

#include "platform/render/debug.h"

using namespace binrun;

std::string Codec<gizmoZ::type>::load(const json& v, gizmoZ::type& out, LoadContext&) {
    // The kind is tested before get, which throws on a mismatch. A float such as 1.0 is refused.
    if ((v.is_string() && v.get<std::string>() == "line") || (v.is_number_integer() && v.get<int>() == 0))
        out = gizmoZ::type::line;
    else if ((v.is_string() && v.get<std::string>() == "cube") ||
             (v.is_number_integer() && v.get<int>() == 1))
        out = gizmoZ::type::cube;
    else
        return "expected \"line\" or \"cube\", got " + v.dump();
    // An empty string means success; after an error, out keeps its former value.
    return "";
}

void gizmoZ::onDrawGizmos() {
    Gizmos::setColor(color);
    const glm::vec3 at = gameObject().position();
    if (type_ == type::line)
        Gizmos::drawLine(at, at + gameObject().up() * size_y);
    else
        Gizmos::drawCube(at, glm::vec3(size_y));
}

void gizmoZ::reflect(Reflect<gizmoZ>& r) {
    r.field("size_y", &gizmoZ::size_y);
    r.field("color", &gizmoZ::color);
    r.field("type_", &gizmoZ::type_);
}

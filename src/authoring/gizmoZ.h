#pragma once
// gizmoZ: marks a point in the debug view (F3): a line `size_y` long up the object's up axis, or a
// filled cube of edge `size_y` centred on the object and aligned with the world axes, in `color`.
// Path waypoints and spawn points carry one, so whoever lays out a level sees them in the city.

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

class gizmoZ : public binrun::Component {
  public:
    enum class type { line = 0, cube = 1 };

    float size_y = 1;
    binrun::Color color{1, 1, 1, 1};
    type type_ = type::cube;

    // Drawn after everything has moved this frame, and only while gizmos are shown.
    void onDrawGizmos() override;

    static void reflect(binrun::Reflect<gizmoZ>& r);
};

namespace binrun {
template <>
struct Codec<gizmoZ::type> {
    static json save(gizmoZ::type v) { return v == gizmoZ::type::line ? "line" : "cube"; }
    static std::string load(const json& v, gizmoZ::type& out, LoadContext&);
};
}  // namespace binrun

/*
 * Turns a view-projection matrix into six inward-facing planes and sorts spheres by their signed
 * distance to them.
 */
#include "platform/render/frustum.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace binrun {

Frustum::Frustum(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);  // rows of m as columns
    planes_ = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // Dividing w along with the normal makes the plane test a true distance, comparable with a
    // radius.
    for (glm::vec4& p : planes_) p /= glm::length(glm::vec3(p));
}

bool Frustum::intersectsSphere(glm::vec3 center, float radius) const {
    for (const glm::vec4& p : planes_)
        if (glm::dot(glm::vec3(p), center) + p.w < -radius) return false;
    return true;
}

Frustum::Overlap Frustum::overlap(glm::vec3 center, float radius) const {
    Overlap o = Overlap::Inside;
    for (const glm::vec4& p : planes_) {
        const float d = glm::dot(glm::vec3(p), center) + p.w;
        if (d < -radius) return Overlap::Outside;
        // No early return here: a later plane may still put the sphere outside.
        if (d < radius) o = Overlap::Partly;
    }
    return o;
}

}  // namespace binrun

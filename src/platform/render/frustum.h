#pragma once
// A view volume as six planes, for throwing away what the camera (or the sun's shadow box) cannot see.

#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace binrun {

class Frustum {
  public:
    // The volume seen through `viewProjection` (clip depth -1..1, as GL).
    explicit Frustum(const glm::mat4& viewProjection);

    // False only when the sphere lies wholly outside.
    bool intersectsSphere(glm::vec3 center, float radius) const;
    // Where a sphere lies: wholly outside, across a plane, or wholly inside (then so is all it holds).
    enum class Overlap { Outside, Partly, Inside };
    Overlap overlap(glm::vec3 center, float radius) const;

  private:
    std::array<glm::vec4, 6> planes_;  // xyz inward normal (unit), w distance
};

}  // namespace binrun

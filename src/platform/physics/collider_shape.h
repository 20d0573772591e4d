#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace binrun {

/// A box, given by half its size along the body's local axes (metres).
struct BoxShape {
    glm::vec3 halfExtents{0.5f};
};

/// A sphere around the collider's centre.
struct SphereShape {
    float radius = 0.5f;
};

/// A capsule standing along the local Y axis. `height` is the whole length, tip to tip, as the scenes
/// give it; a height below twice the radius is taken as a sphere.
struct CapsuleShape {
    float radius = 0.5f;
    float height = 2.0f;
};

/// A triangle mesh for static scenery only (roads, ramps, buildings that are not boxes).
/// `indices` holds three vertex numbers per triangle. The world keeps its own copy.
struct MeshShape {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;
};

/// One box of a compound, placed in the body's local space.
struct CompoundBox {
    glm::vec3 center{0.0f};
    glm::vec3 halfExtents{0.5f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// Many boxes as one collider. Meant for static scenery: a whole block of city as one body costs the
/// broadphase one entry instead of one per building. The children are found through their own tree.
struct BoxCompoundShape {
    std::vector<CompoundBox> boxes;
};

using ColliderShape = std::variant<BoxShape, SphereShape, CapsuleShape, MeshShape, BoxCompoundShape>;

}  // namespace binrun

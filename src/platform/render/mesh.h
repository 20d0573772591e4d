#pragma once
// A triangle mesh on the CPU. Low-poly and flat shaded: every face has its own vertices, so a face's
// normal is the vertex normal. A mesh is split into submeshes (index ranges); a renderer's material i
// draws submesh i. Meshes are shared by handle; the renderer uploads one the first time it is drawn and
// it must not change after that (build a new mesh instead).

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

namespace binrun {

struct Submesh {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

struct MeshBounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
};

struct Mesh {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;      // one per position
    std::vector<glm::vec2> uvs;          // one per position
    std::vector<glm::vec4> colors;       // empty, or one per position (multiplies the material colour)
    std::vector<std::uint32_t> indices;  // triangles
    std::vector<Submesh> submeshes;      // empty means one submesh covering every index
    // Drawn instead (same shape and submeshes, less detail) where the thing is farther than
    // `coarseBeyond` times its half-size along `coarseAxes` (the largest of those marked 1, scaled by
    // the model): the round side of an upright cylinder (across X and Z), a lamp pole's, shows no
    // facets a few pixels wide; a box's sides are under a pixel high where its height (Y) is that far
    // off, a lane mark's beyond a few metres.
    std::shared_ptr<const Mesh> coarse;
    float coarseBeyond = 0.0f;
    glm::vec3 coarseAxes{1.0f, 0.0f, 1.0f};

    std::size_t vertexCount() const { return positions.size(); }
    std::size_t submeshCount() const { return submeshes.empty() ? 1 : submeshes.size(); }
    Submesh submesh(std::size_t i) const;
    MeshBounds bounds() const;
    // True when every attribute array matches the positions and every index is in range.
    bool valid() const;
};

using MeshHandle = std::shared_ptr<const Mesh>;

}  // namespace binrun

/*
 * Answers questions about a mesh's arrays without changing them: which index range a submesh
 * draws, what box the positions fill, and whether the arrays agree with one another.
 */
#include "platform/render/mesh.h"

#include <cassert>
#include <glm/common.hpp>

namespace binrun {

Submesh Mesh::submesh(std::size_t i) const {
    if (submeshes.empty()) {
        assert(i == 0 && "a mesh without submeshes has exactly one");
        return {0, static_cast<std::uint32_t>(indices.size())};
    }
    assert(i < submeshes.size() && "submesh index out of range");
    return submeshes[i];
}

MeshBounds Mesh::bounds() const {
    MeshBounds b;
    if (positions.empty()) return b;
    // Starting from a real vertex keeps the origin out of the box of a mesh that lies away from
    // it.
    b.min = b.max = positions[0];
    for (const glm::vec3& p : positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

bool Mesh::valid() const {
    const std::size_t n = positions.size();
    if (normals.size() != n || uvs.size() != n) return false;
    if (!colors.empty() && colors.size() != n) return false;
    if (indices.size() % 3 != 0) return false;
    for (std::uint32_t i : indices)
        if (i >= n) return false;
    // Where size_t has 64 bits, widening before the addition keeps a large start plus count from
    // wrapping.
    for (const Submesh& s : submeshes)
        if (static_cast<std::size_t>(s.firstIndex) + s.indexCount > indices.size()) return false;
    return true;
}

}  // namespace binrun

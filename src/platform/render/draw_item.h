#pragma once
// What a frame draws of one renderer: its mesh, materials and model matrix, as plain data.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <span>

#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace binrun {

// One mesh drawn once: material i draws submesh i; a missing material (or submesh) draws nothing.
struct DrawItem {
    MeshHandle mesh;
    std::span<const MaterialHandle> materials;
    glm::mat4 model{1.0f};
    bool castShadows = true;  // false keeps it out of the sun's shadow map whatever its materials say
    // Moved lately: its shadow is drawn every frame. The shadows of things standing still are kept
    // in a map drawn once and reused while they stay still and the sun's box stays put.
    bool moving = false;
    // Above 0: the mesh is the library's unit box or plane, scaled by the model, and its picture repeats
    // every uvTile metres of each face (windows keep their size on any building). The shader works the
    // faces' sizes out of the model, so buildings of one material share one mesh and one draw.
    glm::vec2 uvTile{0.0f};
};

}  // namespace binrun

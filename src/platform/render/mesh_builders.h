#pragma once
// Builders for the low-poly shapes the game and its content tools are made of, and helpers to transform
// and merge meshes. Every shape is centred on the origin unless told otherwise, flat shaded, with
// triangles wound so that cross(b - a, c - a) points out of the shape. +Y is up, +Z is forward.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/render/mesh.h"

namespace binrun {

// A box of the given size. With `uvTile` > 0 the texture repeats every uvTile.x metres across a face and
// every uvTile.y metres up it (facades keep their window size on any building); with 0 each face maps the
// whole texture once. With `capsSubmesh` the top and bottom faces are submesh 1 (a roof material), the
// sides submesh 0.
Mesh makeBox(glm::vec3 size, glm::vec2 uvTile = glm::vec2(0.0f), bool capsSubmesh = false);

// An upright cylinder (axis +Y) with flat facets; wheels are cylinders turned on their side.
Mesh makeCylinder(float radius, float height, int segments = 12);

// An open tube (axis +Y), walls and top rim: the pickup and drop-off zone rings.
Mesh makeTube(float innerRadius, float outerRadius, float height, int segments = 32);

// A faceted sphere: `rings` bands from pole to pole, `segments` around.
Mesh makeSphere(float radius, int rings = 6, int segments = 10);

// A flat rectangle in the XZ plane facing +Y; the texture repeats every uvTile.x metres along X and
// uvTile.y along Z (0: once). The texture's top edge is at +Z.
Mesh makePlane(float sizeX, float sizeZ, glm::vec2 uvTile = glm::vec2(0.0f));

// An upright capsule: total height `height` (at least 2 * radius), faceted.
Mesh makeCapsule(float radius, float height, int segments = 10);

// A chevron arrow pointing +Z: a thick "V" of arm width `armWidth`, `width` across, `length` long, its
// top edges chamfered by `bevel` (0: square). Its tones are in the vertex colours: the top face white
// (the material's own colour), the bevel and the walls warmer and darker, the underside dark.
Mesh makeChevron(float width = 1.6f, float length = 1.2f, float armWidth = 0.45f, float thickness = 0.3f,
                 float bevel = 0.0f);

// The mesh moved by `transform` (normals follow, even under non-uniform scale).
Mesh transformed(const Mesh& mesh, const glm::mat4& transform);

// Adds `src`, moved by `transform`, to the last submesh of `dst` (content tools merge many parts that share
// one material into one mesh). Vertex colours are kept; a side without colours counts as white.
void appendMesh(Mesh& dst, const Mesh& src, const glm::mat4& transform = glm::mat4(1.0f));

// One mesh whose submesh i is `parts[i]` (each part flattened to one submesh).
Mesh combineSubmeshes(const std::vector<Mesh>& parts);

// Paints every vertex of `mesh` with `color` (multiplies the material colour).
void setVertexColor(Mesh& mesh, glm::vec4 color);

}  // namespace binrun

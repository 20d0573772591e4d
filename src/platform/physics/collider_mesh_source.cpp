/*
 * Supplies collision triangles by running the render layer's mesh builders and keeping just
 * positions and indices. The per-object route reads the renderer's "mesh" field through
 * reflection, so no MeshRenderer header is needed here, then looks that name up among the built-in
 * meshes.
 */
#include "platform/physics/collider_mesh_source.h"

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/reflection.h"
#include "platform/render/mesh_builders.h"

namespace binrun {

std::optional<MeshShape> builtInColliderMesh(const std::string& name) {
    Mesh mesh;
    if (name == "box")
        mesh = makeBox({1.0f, 1.0f, 1.0f});
    else if (name == "plane")
        mesh = makePlane(1.0f, 1.0f);
    else if (name == "cylinder")
        mesh = makeCylinder(0.5f, 1.0f);
    else if (name == "sphere")
        mesh = makeSphere(0.5f);
    else if (name == "capsule")
        mesh = makeCapsule(0.5f, 2.0f);
    else
        return std::nullopt;
    return MeshShape{mesh.positions, mesh.indices};
}

std::optional<MeshShape> meshFromMeshRenderer(GameObject& object, std::string& error) {
    Component* renderer = object.componentOfType("MeshRenderer");
    // Null when the object has no MeshRenderer, the component has no type info, or the type has no
    // "mesh" field; the one test below covers all three.
    const FieldInfo* field = renderer && renderer->type() ? renderer->type()->field("mesh") : nullptr;
    if (!field) {
        error = "no MeshRenderer with a mesh to take the triangles from";
        return std::nullopt;
    }
    const json name = field->save(renderer);
    if (!name.is_string()) {
        error = "the MeshRenderer's mesh is not a name";
        return std::nullopt;
    }
    std::optional<MeshShape> mesh = builtInColliderMesh(name.get<std::string>());
    if (!mesh) error = "no collision mesh for the mesh \"" + name.get<std::string>() + "\"";
    return mesh;
}

}  // namespace binrun

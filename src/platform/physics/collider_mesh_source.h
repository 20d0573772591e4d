#pragma once
// Where a MeshCollider's triangles come from. The render layer can hand the physics system its own
// source (PhysicsSystem::setMeshSource); until then the built-in meshes are known by name, read from
// the "mesh" field of the object's MeshRenderer.

#include <functional>
#include <optional>
#include <string>

#include "platform/physics/collider_shape.h"

namespace binrun {

class GameObject;

/// The object's mesh in its local space (unscaled), or none and `error` saying why.
using ColliderMeshSource = std::function<std::optional<MeshShape>(GameObject& object, std::string& error)>;

/// A built-in mesh by name: "box", "plane", "cylinder", "sphere", "capsule"; none for other names.
std::optional<MeshShape> builtInColliderMesh(const std::string& name);

/// The default source: the built-in mesh named by the object's MeshRenderer.
std::optional<MeshShape> meshFromMeshRenderer(GameObject& object, std::string& error);

}  // namespace binrun

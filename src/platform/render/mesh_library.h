#pragma once
// Meshes by name, as scenes name them in a MeshRenderer. Built in (unit sized, centred on the origin):
// "box" (1 x 1 x 1), "cylinder" (radius 0.5, height 1, Y axis), "sphere" (radius 0.5), "plane" (1 x 1 on
// XZ facing +Y), "capsule" (radius 0.5, height 2), "chevron" (flat arrow pointing +Z, 1 x 1), "ring"
// (flat ring on XZ, outer radius 0.5, inner 0.4, 0.05 thick); and the props of prop_meshes.h standing
// on the origin: "truck", "bin", "tree"; the wheels of prop_meshes.h on their axles: "wheel" (a bike's),
// "truck_wheel". Content tools add their own with `add`.
// Every name always gives the same handle, so renderers of one mesh batch together.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/mesh.h"

namespace binrun {

class MeshLibrary {
  public:
    MeshLibrary();

    // The mesh of that name; none when there is no such mesh. A "box" with `roofSubmesh` has its top
    // and bottom faces as submesh 1 (a renderer with two materials: walls and roof).
    MeshHandle find(const std::string& name, bool roofSubmesh = false) const;
    // Adds or replaces a named mesh (renderers resolve their mesh when they wake).
    void add(const std::string& name, MeshHandle mesh);
    std::vector<std::string> names() const;

    // A "box" or "plane" built at `size` metres whose texture repeats every uvTile metres (facades keep
    // their window size on any building): made once per size (to the centimetre), then shared. None for
    // other meshes. The drawing uses it only for objects flat to nothing along an axis; others draw the
    // unit shape and the shader repeats the picture.
    MeshHandle tiled(const std::string& name, glm::vec3 size, glm::vec2 uvTile, bool roofSubmesh);

  private:
    std::map<std::string, MeshHandle> meshes_;
    MeshHandle boxWithRoof_;
    std::map<std::tuple<std::string, int, int, int, int, int, bool>, MeshHandle> tiled_;
};

}  // namespace binrun

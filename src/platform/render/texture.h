#pragma once
// A texture: an RGBA8 picture and how it is sampled. Textures are shared by handle
// (std::shared_ptr<Texture>) between materials. The renderer uploads a texture the first time it is
// drawn; the picture must not change after that (make a new texture instead).

#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "platform/render/pixel_image.h"

namespace binrun {

struct Texture {
    PixelImage image;
    bool repeat = true;  // wrap (tiling facades, roads) or clamp to the edge
    bool smooth = true;  // linear filtering with mipmaps, or nearest pixels (crisp icons)
    std::string name;    // for logs and the console
    // Metres of surface one copy of the picture covers (x across, y up a wall or along the ground) on a
    // box or plane whose renderer sets no tiling of its own; 0 stretches it once over each face.
    glm::vec2 tileMetres{0.0f};
};

using TextureHandle = std::shared_ptr<Texture>;

inline TextureHandle makeTexture(PixelImage image, std::string name = {}) {
    auto t = std::make_shared<Texture>();
    t->image = std::move(image);
    t->name = std::move(name);
    return t;
}

}  // namespace binrun

#pragma once
// A material: main colour and main texture, and how the surface is lit. Materials are shared by handle
// (std::shared_ptr<Material>): changing one changes every renderer that draws with it. A renderer that
// wants its own copy takes one through RendererMaterials.

#include <glm/vec4.hpp>
#include <memory>
#include <string>

#include "platform/core/color.h"
#include "platform/render/texture.h"

namespace binrun {

struct Material {
    glm::vec4 color{1.0f};      // main colour; alpha below 1 draws the surface translucent
    TextureHandle mainTexture;  // none draws plain colour
    float emission = 0.0f;      // 0 lit by sun and sky, 1 glows at full colour (zones, particles)
    bool castsShadow = true;
    std::string name;

    // The main colour as the scenes and game code write it.
    Color mainColor() const { return {color.r, color.g, color.b, color.a}; }
    void setMainColor(const Color& c) { color = glm::vec4(c.r, c.g, c.b, c.a); }
};

using MaterialHandle = std::shared_ptr<Material>;

inline MaterialHandle makeMaterial(glm::vec4 color, TextureHandle mainTexture = {}, std::string name = {}) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->mainTexture = std::move(mainTexture);
    m->name = std::move(name);
    return m;
}

}  // namespace binrun

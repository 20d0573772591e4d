#pragma once
// Materials and textures as scene fields: a material field holds the shared material of that name
// from assets/materials.json (see material_library.h), a texture field the texture of that name.
//
//   std::vector<binrun::MaterialHandle> mats;   // "mats": ["truck_paint", "truck_trim"]
//   binrun::TextureHandle tex;                  // "tex": "facade_mint"
//
// An unknown name refuses the scene with a message naming it. Names resolve through the engine's
// RenderSystem (one is added to an engine that has none, so tests see the same sharing as the game).

#include "platform/core/codec.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace binrun {

std::string loadMaterialByName(const json& v, MaterialHandle& out);
std::string loadTextureByName(const json& v, TextureHandle& out);

template <>
struct Codec<MaterialHandle> {
    static json save(const MaterialHandle& m) { return m ? json(m->name) : json(); }
    static std::string load(const json& v, MaterialHandle& out, LoadContext&) {
        return loadMaterialByName(v, out);
    }
};

template <>
struct Codec<TextureHandle> {
    static json save(const TextureHandle& t) { return t ? json(t->name) : json(); }
    static std::string load(const json& v, TextureHandle& out, LoadContext&) {
        return loadTextureByName(v, out);
    }
};

}  // namespace binrun

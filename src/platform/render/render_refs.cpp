/*
 * Both loaders turn a JSON value into a shared handle and report failure as the returned message,
 * empty on success. Null clears the handle and succeeds. A value that is not a string, or no
 * current engine, returns before `out` is touched, while a failed lookup has already overwritten
 * it with an empty handle.
 */
#include "platform/render/render_refs.h"

#include "platform/core/engine.h"
#include "platform/render/render_system.h"

namespace binrun {

std::string loadMaterialByName(const json& v, MaterialHandle& out) {
    if (v.is_null()) {
        out.reset();
        return "";
    }
    if (!v.is_string()) return "expected a material name, got " + jsonTypeName(v);
    const std::string name = v.get<std::string>();
    Engine* e = Engine::current();
    if (!e) return "no engine to find material \"" + name + "\" in";
    MaterialLibrary& library = RenderSystem::of(*e).materials();
    out = library.find(name);
    if (!out) {
        // The library's own problem, when it has one, is appended in brackets, since it may be why
        // the name is missing.
        std::string why = library.problem().empty() ? "" : " (" + library.problem() + ")";
        return "no material \"" + name + "\" in assets/materials.json" + why;
    }
    return "";
}

std::string loadTextureByName(const json& v, TextureHandle& out) {
    if (v.is_null()) {
        out.reset();
        return "";
    }
    if (!v.is_string()) return "expected a texture name, got " + jsonTypeName(v);
    Engine* e = Engine::current();
    if (!e) return "no engine to find texture \"" + v.get<std::string>() + "\" in";
    std::string error;
    out = RenderSystem::of(*e).materials().texture(v.get<std::string>(), &error);
    return out ? "" : error;
}

}  // namespace binrun

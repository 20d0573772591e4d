/*
 * Builds materials from JSON descriptions and textures from names, and hands both out as shared
 * handles. The first lookup by name, or the first listing of names, reads the materials file once
 * and passes each entry to define, which gets its picture from texture. A texture name is matched
 * against the pictures painted in code first and against the PNG files second. Bad input comes
 * back as text: define returns it, texture writes it through its error pointer, and the load
 * gathers it in problem_.
 */
#include "platform/render/material_library.h"

#include "platform/core/json_text.h"

#include <fstream>
#include <sstream>

#include "platform/core/codec.h"
#include "platform/core/game_files.h"
#include "platform/render/png_file.h"
#include "platform/render/texture_painter.h"

namespace binrun {
namespace {

// A painted picture and the metres of surface one copy covers (a facade bay is 3 m wide, a floor 3 m).
bool paintedTexture(const std::string& name, PixelImage& out, glm::vec2& tile) {
    static const std::pair<const char*, glm::vec3> kTones[] = {{"sand", palette::sand},
                                                               {"brick", palette::brick},
                                                               {"sky", palette::skyBlue},
                                                               {"mint", palette::mint},
                                                               {"cream", palette::cream}};
    struct Painted {
        const char* name;
        PixelImage (*paint)();
        glm::vec2 tile;
    };
    // The lambdas capture nothing, so they convert to plain function pointers and a picture is
    // painted only when its row matches.
    static const Painted kPainted[] = {
        {"asphalt", [] { return TexturePainter::asphalt(); }, {6, 6}},
        {"lane_marks", [] { return TexturePainter::road(); }, {12, 12}},
        {"road", [] { return TexturePainter::road(); }, {12, 12}},
        {"pavement", [] { return TexturePainter::pavement(); }, {3, 3}},
        {"grass", [] { return TexturePainter::grass(); }, {8, 8}},
        {"roof", [] { return TexturePainter::roof(); }, {6, 6}},
        {"bin", [] { return TexturePainter::bin(); }, {0, 0}},
    };
    for (const Painted& p : kPainted) {
        if (name != p.name) continue;
        out = p.paint();
        tile = p.tile;
        return true;
    }
    // The whole name has to match prefix plus tone: "shopfront_mint" gives a mint front with a 6 x
    // 3 m tile, while an unlisted tone falls through to false and the caller looks for a PNG.
    for (const auto& [tone, color] : kTones) {
        if (name == std::string("facade_") + tone) {
            out = TexturePainter::facade(color);
            tile = {3, 3};
            return true;
        }
        if (name == std::string("shopfront_") + tone) {
            out = TexturePainter::facadeWithDoor(color);
            tile = {6, 3};
            return true;
        }
    }
    return false;
}

}  // namespace

MaterialLibrary::MaterialLibrary(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}

void MaterialLibrary::ensureLoaded() {
    if (loaded_) return;
    // Set before the read, so a missing or broken file is tried once and not again on each lookup.
    loaded_ = true;
    if (assetsDir_.empty()) return;
    const std::string path = assetsDir_ + "/materials.json";
    nlohmann::json root;
    if (std::string err = JsonText::readFile(path, root, "materials file"); !err.empty()) {
        problem_ = "no materials loaded: " + err;
        return;
    }
    if (!root.is_object()) {
        problem_ = path + ": expected an object of materials by name, got " + jsonTypeName(root);
        return;
    }
    // A bad entry is left out without stopping the others; the errors are joined with "; " into
    // one message.
    std::vector<std::string> bad;
    for (const auto& [name, description] : root.items()) {
        const std::string error = define(name, description);
        if (!error.empty()) bad.push_back("\"" + name + "\": " + error);
    }
    if (!bad.empty()) {
        problem_ = path + ": left out ";
        for (size_t i = 0; i < bad.size(); ++i) problem_ += (i ? "; " : "") + bad[i];
    }
}

MaterialHandle MaterialLibrary::find(const std::string& name) {
    ensureLoaded();
    auto it = materials_.find(name);
    return it == materials_.end() ? nullptr : it->second;
}

std::vector<std::string> MaterialLibrary::names() {
    ensureLoaded();
    std::vector<std::string> out;
    for (const auto& [name, m] : materials_) out.push_back(name);
    return out;
}

// Everything is parsed into a local material first, so an error return leaves a material already
// stored under this name as it was. This does not trigger the file load, so a file entry loaded
// later under the same name overwrites it.
std::string MaterialLibrary::define(const std::string& name, const nlohmann::json& d) {
    if (!d.is_object()) return "expected an object, got " + jsonTypeName(d);
    for (const auto& [key, value] : d.items())
        if (key != "color" && key != "texture" && key != "transparent" && key != "alpha" && key != "emissive")
            return "unknown key \"" + key + "\" (color, texture, transparent, alpha, emissive)";
    Material m;
    m.name = name;
    LoadContext ctx;
    if (d.contains("color")) {
        Color c;
        if (std::string e = Codec<Color>::load(d["color"], c, ctx); !e.empty()) return "color: " + e;
        m.color = glm::vec4(c.r, c.g, c.b, c.a);
    }
    if (d.contains("texture")) {
        if (!d["texture"].is_string()) return "texture: expected a texture name";
        std::string error;
        m.mainTexture = texture(d["texture"].get<std::string>(), &error);
        if (!m.mainTexture) return "texture: " + error;
    }
    bool transparent = false;
    if (d.contains("transparent")) {
        if (!d["transparent"].is_boolean()) return "transparent: expected true or false";
        transparent = d["transparent"].get<bool>();
    }
    if (d.contains("alpha")) {
        if (!d["alpha"].is_number() || d["alpha"].get<double>() < 0 || d["alpha"].get<double>() > 1)
            return "alpha: expected a number from 0 to 1";
        // Multiplies the colour's own alpha: 0.5 in the colour and 0.5 here give 0.25. A given
        // alpha also replaces the halving that transparent alone would apply.
        m.color.a *= d["alpha"].get<float>();
    } else if (transparent) {
        m.color.a *= 0.5f;
    }
    if (d.contains("emissive")) {
        const auto& e = d["emissive"];
        if (e.is_boolean())
            m.emission = e.get<bool>() ? 0.8f : 0.0f;
        else if (e.is_number() && e.get<double>() >= 0 && e.get<double>() <= 1)
            m.emission = e.get<float>();
        else
            return "emissive: expected true, false or a glow from 0 to 1";
    }
    // The transparent flag rules out a shadow even at alpha 1; without it, an alpha just under 1
    // still counts as opaque.
    m.castsShadow = !transparent && m.color.a >= 0.999f;
    // Redefining keeps the handle: renderers already holding it see the new look.
    MaterialHandle& slot = materials_[name];
    // On a first definition the slot is the null handle that operator[] has just inserted.
    if (slot)
        *slot = m;
    else
        slot = std::make_shared<Material>(m);
    return "";
}

// Successful results are cached by name, so materials naming the same texture share one handle.
// Failures are not cached, and a later call tries again. The error pointer may be null.
TextureHandle MaterialLibrary::texture(const std::string& name, std::string* error) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    PixelImage picture;
    glm::vec2 tile(0.0f);
    if (!paintedTexture(name, picture, tile)) {
        // The name becomes part of a file path, so it is checked before anything is opened.
        if (!GameFiles::staysInside(name)) {
            if (error) *error = "\"" + name + "\" is not a texture name";
            return nullptr;
        }
        const std::string path = assetsDir_ + "/sprites/" + name + ".png";
        PngRead read = readPng(path);
        if (!read.ok()) {
            if (error) *error = "no texture \"" + name + "\" (not painted in code, and " + read.error + ")";
            return nullptr;
        }
        picture = std::move(read.image);
    }
    TextureHandle t = makeTexture(std::move(picture), name);
    // Still zero for a picture read from a PNG, since only the painted ones set a tile size.
    t->tileMetres = tile;
    textures_[name] = t;
    return t;
}

}  // namespace binrun

#pragma once
// The game's shared materials by name, read from assets/materials.json:
//
//   {"asphalt": {"color": "#3a3d42", "texture": "asphalt"},
//    "zone_green": {"color": [0.35, 1, 0.5, 1], "transparent": true, "alpha": 0.55, "emissive": true}}
//
// "color" is "#RRGGBB(AA)" or [r, g, b(, a)] in 0..1 (default white); "texture" names a picture painted
// in code ("asphalt", "lane_marks" or "road", "pavement", "grass", "roof", "bin", "facade_TONE" and
// "shopfront_TONE" for TONE sand, brick, sky, mint, cream) or a sprite assets/sprites/NAME.png;
// "transparent" draws it see-through (alpha 0.5 unless "alpha" says otherwise); "alpha" 0..1 multiplies
// the colour's alpha; "emissive" true (or a glow 0..1) makes it glow. A name always gives the same
// handle: changing that material changes every renderer that uses it.
//
// The file is read on first use. A file that cannot be parsed gives no materials and one message; a bad
// entry is left out with a message naming it, and the others load.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace binrun {

class MaterialLibrary {
  public:
    // `assetsDir` holds materials.json and sprites/; "" means no file (only `define`d materials).
    explicit MaterialLibrary(std::string assetsDir);

    // The material of that name; none when there is no such material.
    MaterialHandle find(const std::string& name);
    // Adds or replaces one material from its JSON description; "" or what is wrong with it.
    std::string define(const std::string& name, const nlohmann::json& description);
    std::vector<std::string> names();

    // A texture by name (painted or a sprite file), made once; none with `error` set when unknown.
    TextureHandle texture(const std::string& name, std::string* error = nullptr);

    // What went wrong reading the file ("" when nothing did); the caller logs it.
    const std::string& problem() {
        ensureLoaded();
        return problem_;
    }

  private:
    void ensureLoaded();

    std::string assetsDir_;
    bool loaded_ = false;
    std::string problem_;
    std::map<std::string, MaterialHandle> materials_;
    std::map<std::string, TextureHandle> textures_;
};

}  // namespace binrun

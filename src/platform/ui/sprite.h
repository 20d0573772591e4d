#pragma once
// Sprites are named images: "lock" is assets/sprites/lock.png. Scenes name them by that string;
// the renderer loads the file when it first draws it.

#include <string>

#include "platform/core/codec.h"

namespace binrun {

struct SpriteRef {
    std::string name;  // empty = none
    bool operator==(const SpriteRef&) const = default;
    explicit operator bool() const { return !name.empty(); }
};

template <>
struct Codec<SpriteRef> {
    static json save(const SpriteRef& s) { return s.name.empty() ? json() : json(s.name); }
    static std::string load(const json& v, SpriteRef& out, LoadContext&) {
        if (v.is_null()) {
            out.name.clear();
            return "";
        }
        if (!v.is_string()) return "expected a sprite name, got " + jsonTypeName(v);
        const std::string n = v.get<std::string>();
        if (n.find("..") != std::string::npos || n.find('/') == 0)
            return "a sprite name stays inside assets/sprites: \"" + n + "\"";
        out.name = n;
        return "";
    }
};

}  // namespace binrun

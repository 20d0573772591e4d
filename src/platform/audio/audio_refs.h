#pragma once
// Scene-facing names of audio assets: a clip ("pickup": synthesised by that name, or the file
// assets/audio/pickup.wav) and a mixer ("MainMixer"). Both are resolved by the AudioHost.

#include <optional>
#include <string>

#include "platform/core/codec.h"

namespace binrun {

struct AudioClipRef {
    std::string name;  // empty = none
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const AudioClipRef&) const = default;
};

// A mixer by name. setFloat/getFloat reach its exposed parameters (decibels).
struct AudioMixerRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    bool setFloat(const std::string& parameter, float db) const;
    std::optional<float> getFloat(const std::string& parameter) const;
};

std::string loadAssetName(const json& v, std::string& out, const char* what);

template <>
struct Codec<AudioClipRef> {
    static json save(const AudioClipRef& c) { return c.name.empty() ? json() : json(c.name); }
    static std::string load(const json& v, AudioClipRef& out, LoadContext&) {
        return loadAssetName(v, out.name, "an audio clip name");
    }
};

template <>
struct Codec<AudioMixerRef> {
    static json save(const AudioMixerRef& m) { return m.name.empty() ? json() : json(m.name); }
    static std::string load(const json& v, AudioMixerRef& out, LoadContext&) {
        return loadAssetName(v, out.name, "an audio mixer name");
    }
};

}  // namespace binrun

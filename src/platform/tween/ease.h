#pragma once
// The tween engine's ease curves. Each maps the share of a tween's time gone (0..1) to the share of the
// way travelled: 0 at the start and exactly 1 at the end, except `punch`, which kicks towards the target
// and settles back, so it ends exactly at 0. `back`, `elastic` and `spring` overshoot on the way.
//
// In scene files a curve is written by name ("easeInQuad") or by its number in this list.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/codec.h"

namespace binrun {

enum class EaseType {
    easeInQuad,
    easeOutQuad,
    easeInOutQuad,
    easeInCubic,
    easeOutCubic,
    easeInOutCubic,
    easeInQuart,
    easeOutQuart,
    easeInOutQuart,
    easeInQuint,
    easeOutQuint,
    easeInOutQuint,
    easeInSine,
    easeOutSine,
    easeInOutSine,
    easeInExpo,
    easeOutExpo,
    easeInOutExpo,
    easeInCirc,
    easeOutCirc,
    easeInOutCirc,
    linear,
    spring,
    easeInBounce,
    easeOutBounce,
    easeInOutBounce,
    easeInBack,
    easeOutBack,
    easeInOutBack,
    easeInElastic,
    easeOutElastic,
    easeInOutElastic,
    punch,
};
inline constexpr int kEaseTypeCount = static_cast<int>(EaseType::punch) + 1;

// The share of the way at `t` (clamped to 0..1).
float ease(EaseType type, float t);

const char* easeName(EaseType type);
std::optional<EaseType> easeFromName(std::string_view name);

template <>
struct Codec<EaseType> {
    static json save(EaseType v) { return easeName(v); }
    static std::string load(const json& v, EaseType& out, LoadContext&) {
        if (v.is_string()) {
            if (auto e = easeFromName(v.get<std::string>())) {
                out = *e;
                return "";
            }
            return "unknown ease curve \"" + v.get<std::string>() + "\"";
        }
        if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < kEaseTypeCount) {
            out = static_cast<EaseType>(v.get<int>());
            return "";
        }
        return "expected an ease curve name (\"easeInQuad\", \"linear\", ...), got " + v.dump();
    }
};

}  // namespace binrun

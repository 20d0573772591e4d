/*
 * Turns the share of a tween's time gone into the share of the way travelled, and converts between
 * curve values and their names. ease() clamps t, pins both ends for every curve but punch, then
 * picks the formula. A family supplies its ease-in, from which outOf() and inOutOf() build the
 * other shapes; the bounce ease-in is itself a mirror of bounceOut(). Nothing here keeps state
 * between calls.
 */
#include "platform/tween/ease.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace binrun {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBackOvershoot = 1.70158f;  // about 10 % past the target

// The curves of a family all come from its ease-in: ease-out is it mirrored, ease-in-out joins the two.
float outOf(float (*in)(float), float t) {
    // Reads the curve backwards and upside down: quad at t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
    return 1.0f - in(1.0f - t);
}
float inOutOf(float (*in)(float), float t) {
    // Each half runs the ease-in at double speed and half height, so they meet at 0.5 as long as
    // in(1) is 1. Quad gives 0.125 at t = 0.25 and 0.875 at t = 0.75.
    return t < 0.5f ? in(2.0f * t) * 0.5f : 1.0f - in(2.0f - 2.0f * t) * 0.5f;
}

float quad(float t) {
    return t * t;
}
float cubic(float t) {
    return t * t * t;
}
float quart(float t) {
    return t * t * t * t;
}
float quint(float t) {
    return t * t * t * t * t;
}
float sine(float t) {
    return 1.0f - std::cos(t * kPi * 0.5f);
}
float expo(float t) {
    // The formula alone gives 2^-10, about 0.001, at t = 0, so the start is pinned to 0.
    return t <= 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f));
}
float circ(float t) {
    // The max keeps a t above 1 from reaching the square root as a negative number, which would
    // give NaN.
    return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
}
float back(float t) {
    // Negative until t is about 0.63, so the motion first backs away from the target: at t = 0.5
    // it is about -0.088. Mirrored by outOf(), the same dip becomes the overshoot at the end.
    return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
}
float elastic(float t) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    const float period = 0.3f;
    // The quarter-period shift puts the sine at -1 when t = 1, so the swing grows to exactly the
    // target there.
    return -std::exp2(10.0f * (t - 1.0f)) * std::sin((t - 1.0f - period / 4.0f) * (2.0f * kPi) / period);
}
// Bounce is defined going out: the drop and three ever smaller bounces on the target.
float bounceOut(float t) {
    const float n = 7.5625f, d = 2.75f;
    // A parabola whose lowest point is `top`. The offsets and tops below are matched so that
    // neighbouring arcs meet at 1: the second spans 0.5 / d either side of its centre, and n *
    // (0.5 / d)^2 + 0.75 = 1.
    auto arc = [n](float u, float top) { return n * u * u + top; };
    if (t < 1.0f / d) return arc(t, 0.0f);
    if (t < 2.0f / d) return arc(t - 1.5f / d, 0.75f);
    if (t < 2.5f / d) return arc(t - 2.25f / d, 0.9375f);
    return arc(t - 2.625f / d, 0.984375f);
}
float bounceIn(float t) {
    return 1.0f - bounceOut(1.0f - t);
}
// Overshoots and swings round the target a few times before settling on it.
float springCurve(float t) {
    // The power shrinks the swing to nothing at t = 1. It needs t <= 1, which ease() ensures, as a
    // negative base with a fractional exponent gives NaN.
    return 1.0f - std::pow(1.0f - t, 2.2f) * std::cos(t * kPi * (0.5f + 2.5f * t));
}
// A kick towards the target that swings back and dies out at the start.
float punchCurve(float t) {
    if (t <= 0.0f || t >= 1.0f) return 0.0f;
    // The first peak, at t = 0.075, is 4 * 2^-0.75, about 2.38, so the kick goes well past the
    // target.
    return std::exp2(-10.0f * t) * std::sin(t * 2.0f * kPi / 0.3f) * 4.0f;
}

// Indexed by the numeric value of EaseType, so the order must match the enum. A missing entry
// would leave a null pointer at the end, which easeFromName() must not compare.
constexpr std::array<const char*, kEaseTypeCount> kNames = {
    "easeInQuad",     "easeOutQuad",      "easeInOutQuad",  "easeInCubic", "easeOutCubic",  "easeInOutCubic",
    "easeInQuart",    "easeOutQuart",     "easeInOutQuart", "easeInQuint", "easeOutQuint",  "easeInOutQuint",
    "easeInSine",     "easeOutSine",      "easeInOutSine",  "easeInExpo",  "easeOutExpo",   "easeInOutExpo",
    "easeInCirc",     "easeOutCirc",      "easeInOutCirc",  "linear",      "spring",        "easeInBounce",
    "easeOutBounce",  "easeInOutBounce",  "easeInBack",     "easeOutBack", "easeInOutBack", "easeInElastic",
    "easeOutElastic", "easeInOutElastic", "punch",
};

}  // namespace

float ease(EaseType type, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Every curve but punch ends exactly on the target, whatever its formula rounds to.
    if (type != EaseType::punch) {
        if (t == 0.0f) return 0.0f;
        if (t == 1.0f) return 1.0f;
    }
    switch (type) {
        case EaseType::linear:
            return t;
        case EaseType::spring:
            return springCurve(t);
        case EaseType::punch:
            return punchCurve(t);
        case EaseType::easeInQuad:
            return quad(t);
        case EaseType::easeOutQuad:
            return outOf(quad, t);
        case EaseType::easeInOutQuad:
            return inOutOf(quad, t);
        case EaseType::easeInCubic:
            return cubic(t);
        case EaseType::easeOutCubic:
            return outOf(cubic, t);
        case EaseType::easeInOutCubic:
            return inOutOf(cubic, t);
        case EaseType::easeInQuart:
            return quart(t);
        case EaseType::easeOutQuart:
            return outOf(quart, t);
        case EaseType::easeInOutQuart:
            return inOutOf(quart, t);
        case EaseType::easeInQuint:
            return quint(t);
        case EaseType::easeOutQuint:
            return outOf(quint, t);
        case EaseType::easeInOutQuint:
            return inOutOf(quint, t);
        case EaseType::easeInSine:
            return sine(t);
        case EaseType::easeOutSine:
            return outOf(sine, t);
        case EaseType::easeInOutSine:
            return inOutOf(sine, t);
        case EaseType::easeInExpo:
            return expo(t);
        case EaseType::easeOutExpo:
            return outOf(expo, t);
        case EaseType::easeInOutExpo:
            return inOutOf(expo, t);
        case EaseType::easeInCirc:
            return circ(t);
        case EaseType::easeOutCirc:
            return outOf(circ, t);
        case EaseType::easeInOutCirc:
            return inOutOf(circ, t);
        case EaseType::easeInBounce:
            return bounceIn(t);
        case EaseType::easeOutBounce:
            return bounceOut(t);
        case EaseType::easeInOutBounce:
            // inOutOf() expects an ease-in, hence bounceIn rather than bounceOut.
            return inOutOf(bounceIn, t);
        case EaseType::easeInBack:
            return back(t);
        case EaseType::easeOutBack:
            return outOf(back, t);
        case EaseType::easeInOutBack:
            return inOutOf(back, t);
        case EaseType::easeInElastic:
            return elastic(t);
        case EaseType::easeOutElastic:
            return outOf(elastic, t);
        case EaseType::easeInOutElastic:
            return inOutOf(elastic, t);
    }
    // Reached only by a value outside the enum, which then moves linearly; easeName() likewise
    // calls it "linear".
    return t;
}

const char* easeName(EaseType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < kEaseTypeCount ? kNames[i] : "linear";
}

std::optional<EaseType> easeFromName(std::string_view name) {
    // The match is exact, case included.
    for (int i = 0; i < kEaseTypeCount; ++i)
        if (name == kNames[i]) return static_cast<EaseType>(i);
    return std::nullopt;
}

}  // namespace binrun

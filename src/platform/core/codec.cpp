/*
 * Holds the untemplated half of the JSON codecs: the wording and location of load errors, the
 * lookup of objects and type names through the current engine, and the conversions of rotations
 * and colours. nestError adds one location per enclosing level, so a place is built from the
 * inside out. quatFromEulerDegrees and eulerDegreesFromQuat must keep the same turning order, or a
 * saved rotation would load as a different one.
 */
#include "platform/core/codec.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace binrun {

// With the prefix "[2]", the error "[0]: expected a number" becomes "[2][0]: expected a number",
// while plain text gets a colon: "[2]: expected a number".
std::string nestError(const std::string& prefix, const std::string& error) {
    if (prefix.empty()) return error;
    if (!error.empty() && (error[0] == '[' || error[0] == '.')) return prefix + error;
    return prefix + ": " + error;
}

// Built by appending, never as "[" + to_string(i): gcc 12 at -O3 reports a false overlap
// (-Wrestrict) inside the inlined concatenation of a literal and a temporary string.
std::string indexLabel(size_t index) {
    std::string label = "[";
    label += std::to_string(index);
    label += ']';
    return label;
}

std::string jsonTypeName(const json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a boolean";
    if (v.is_number_integer()) return "an integer";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "an array";
    return "an object";
}

std::string typeNameOf(const std::type_info& type) {
    if (Engine* e = Engine::current())
        if (const TypeInfo* t = e->registry().find(std::type_index(type))) return t->name;
    return type.name();
}

std::string pathOf(const GameObject* object) {
    return object ? object->path() : std::string();
}

Component* firstComponentOf(GameObject& object, const std::type_info&,
                            const std::function<Component*(GameObject&)>& cast) {
    return cast(object);
}

GameObject* objectFromArgument(const json& argument) {
    if (!argument.is_string()) return nullptr;
    Engine* e = Engine::current();
    return e ? e->findByPath(argument.get<std::string>()) : nullptr;
}

namespace {
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative angle such as -0.0001 wraps to about 359.9999; it becomes 0 so that rounding
    // noise isn't saved as nearly a full turn.
    if (d >= 359.9995f) d = 0;
    return d;
}
}  // namespace

// Applied Z, then X, then Y: q = qY * qX * qZ.
glm::quat quatFromEulerDegrees(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 eulerDegreesFromQuat(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) { return m[col][row]; };
    // The matrix is Ry * Rx * Rz, so row 1, column 2 holds -sin(x). Rounding can carry it just
    // past 1, where asin would give NaN.
    const float s = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(s), y, z;
    if (std::abs(s) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // With x at 90 or -90 degrees, y and z turn about the same axis. z is set to 0 and y
        // carries both: (90, 50, 20) reads back as (90, 30, 0), the same rotation.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

std::string Codec<Color>::load(const json& v, Color& out, LoadContext&) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // The digits are checked before stoi sees them, since it throws on text it can't read and
        // accepts signs and spaces.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            auto byte = [&](size_t i) {
                return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
            };
            // "#FF8000" gives about (1, 0.502, 0) and, without a fourth pair, alpha 1.
            out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
            return "";
        }
        return "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"";
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Three elements leave alpha at 1. Values outside 0..1 are kept as they are.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number())
                return "expected a colour: element " + std::to_string(i) + " is " + jsonTypeName(v[i]);
            const std::optional<float> read = checkedCast<float>(v[i].get<double>());
            if (!read) return "expected a colour: element " + std::to_string(i) + " is too large";
            c[i] = *read;
        }
        out = {c[0], c[1], c[2], c[3]};
        return "";
    }
    return "expected a colour ([r, g, b, a] in 0..1 or \"#RRGGBB\"), got " + jsonTypeName(v);
}

}  // namespace binrun

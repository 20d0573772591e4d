/*
 * Converts field values to JSON and back through a template specialisation chosen at compile time
 * from the field's type. Codecs for compound types build on simpler ones and hand the same
 * LoadContext down, so a reference deep inside nested arrays knows its location. A load tests the
 * JSON type before it reads the value, so a wrong type comes back as text and not as an exception.
 * With `deferReferences` set, a reference load only queues its work in `pending`; the context and
 * the loaded fields must stay at the same addresses until that queue has run.
 */
#pragma once
// Codec<T>: how a field of type T is written to and read from JSON (scene files and the console).
//
// load() returns "" on success or a message saying what is wrong; nested codecs prefix the location
// ("[2].time: expected an integer"). References are object paths; while a scene is being built they
// are resolved only after every object exists (LoadContext::deferReferences).
// Other layers add specialisations for their own asset types (sprites, clips, materials).

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/checked.h"
#include "platform/core/color.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"

namespace binrun {

using json = nlohmann::json;
class GameObject;
class Component;

// Shared by all the loads of one pass. An empty `resolve` finds nothing, so a reference resolved
// through it is reported as dangling.
struct LoadContext {
    // Finds an object by path ("/Root/Child"); while a scene is built, among its new objects first.
    std::function<GameObject*(const std::string& path)> resolve;
    bool deferReferences = false;
    std::vector<std::function<std::string()>> pending;  // each returns "" or "LOCATION: message"
    std::string location;                               // where the codec is, for deferred messages
};

std::string nestError(const std::string& prefix, const std::string& error);
std::string indexLabel(size_t index);  // "[3]": where an array element sits in a location or error
std::string jsonTypeName(const json& v);
std::string typeNameOf(const std::type_info& type);  // the registered name, else the C++ name
std::string pathOf(const GameObject* object);
Component* firstComponentOf(GameObject& object, const std::type_info& type,
                            const std::function<Component*(GameObject&)>& cast);

// Left undefined, so that using a type without a specialisation fails to compile. `Enable` is
// there for the enable_if forms below, which cover whole families of types.
template <class T, class Enable = void>
struct Codec;

// bool counts as integral in C++ and is excluded here, since it has its own codec that refuses
// numbers. A value that doesn't fit is refused, never cut: 300 for a uint8_t is an error naming
// the range 0 to 255. A float is taken when it is whole, so 3.0 loads as 3 and 3.5 fails.
template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static json save(T v) { return v; }
    static std::string load(const json& v, T& out, LoadContext&) {
        std::optional<T> read;
        // Unsigned is asked first because is_number_integer() is true for it as well, and a value
        // above the int64_t maximum would come out negative through get<int64_t>().
        if (v.is_number_unsigned())
            read = checkedNarrow<T>(v.get<uint64_t>());
        else if (v.is_number_integer())
            read = checkedNarrow<T>(v.get<int64_t>());
        else if (v.is_number_float())
            read = checkedCast<T>(v.get<double>());
        else
            return "expected an integer, got " + jsonTypeName(v);
        if (!read)
            return "expected an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                   std::to_string(std::numeric_limits<T>::max()) + ", got " + v.dump();
        out = *read;
        return "";
    }
};

// Enumerations travel as their int value. Only the range of int is checked, so a number that
// matches no enumerator still loads, and unlike the integer codec this one refuses 3.0.
template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static json save(T v) { return static_cast<int>(v); }
    static std::string load(const json& v, T& out, LoadContext&) {
        if (!v.is_number_integer()) return "expected an enumeration value (integer), got " + jsonTypeName(v);
        const std::optional<int> read = v.is_number_unsigned() ? checkedNarrow<int>(v.get<uint64_t>())
                                                               : checkedNarrow<int>(v.get<int64_t>());
        if (!read) return "expected an enumeration value (integer), got " + v.dump();
        out = static_cast<T>(*read);
        return "";
    }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static json save(T v) { return v; }
    static std::string load(const json& v, T& out, LoadContext&) {
        if (!v.is_number()) return "expected a number, got " + jsonTypeName(v);
        // Whole numbers are accepted too. For a float field 1e39 is refused instead of becoming
        // infinity, while 0.1 is simply rounded to the nearest float.
        const std::optional<T> read = checkedCast<T>(v.get<double>());
        if (!read)
            return "expected a number of at most " + std::to_string(std::numeric_limits<T>::max()) +
                   " in size, got " + v.dump();
        out = *read;
        return "";
    }
};

template <>
struct Codec<bool> {
    static json save(bool v) { return v; }
    static std::string load(const json& v, bool& out, LoadContext&) {
        if (!v.is_boolean()) return "expected true or false, got " + jsonTypeName(v);
        out = v.get<bool>();
        return "";
    }
};

template <>
struct Codec<std::string> {
    static json save(const std::string& v) { return v; }
    static std::string load(const json& v, std::string& out, LoadContext&) {
        // null stands for the empty string, although save() writes an empty string as "".
        if (v.is_null()) {
            out.clear();
            return "";
        }
        if (!v.is_string()) return "expected a string, got " + jsonTypeName(v);
        out = v.get<std::string>();
        return "";
    }
};

// Reads exactly N numbers into consecutive floats; the vector codecs pass the address of x and
// rely on the other components following it. Elements are stored as they are read, so when element
// 2 is bad, 0 and 1 have already been overwritten.
template <int N>
std::string loadFloats(const json& v, float* out, const char* what) {
    if (!v.is_array() || v.size() != N)
        return std::string("expected ") + what + " (an array of " + std::to_string(N) + " numbers)";
    for (int i = 0; i < N; ++i) {
        if (!v[i].is_number())
            return std::string("expected ") + what + ": element " + std::to_string(i) + " is " +
                   jsonTypeName(v[i]);
        const std::optional<float> read = checkedCast<float>(v[i].get<double>());
        if (!read)
            return std::string("expected ") + what + ": element " + std::to_string(i) + " is too large (" +
                   v[i].dump() + ")";
        out[i] = *read;
    }
    return "";
}

template <>
struct Codec<glm::vec2> {
    static json save(const glm::vec2& v) { return json::array({v.x, v.y}); }
    static std::string load(const json& v, glm::vec2& out, LoadContext&) {
        return loadFloats<2>(v, &out.x, "a 2D vector");
    }
};
template <>
struct Codec<glm::vec3> {
    static json save(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }
    static std::string load(const json& v, glm::vec3& out, LoadContext&) {
        return loadFloats<3>(v, &out.x, "a 3D vector");
    }
};
template <>
struct Codec<glm::vec4> {
    static json save(const glm::vec4& v) { return json::array({v.x, v.y, v.z, v.w}); }
    static std::string load(const json& v, glm::vec4& out, LoadContext&) {
        return loadFloats<4>(v, &out.x, "a 4D vector");
    }
};

// Rotations are authored as Euler angles in degrees [x, y, z].
glm::quat quatFromEulerDegrees(const glm::vec3& degrees);
glm::vec3 eulerDegreesFromQuat(const glm::quat& q);
template <>
struct Codec<glm::quat> {
    static json save(const glm::quat& q) { return Codec<glm::vec3>::save(eulerDegreesFromQuat(q)); }
    static std::string load(const json& v, glm::quat& out, LoadContext& ctx) {
        glm::vec3 e;
        std::string err = Codec<glm::vec3>::load(v, e, ctx);
        // The angles go to a local first, so a failed load leaves `out` unchanged. The vector's
        // own error is replaced by one that says what a rotation looks like.
        if (err.empty()) out = quatFromEulerDegrees(e);
        return err.empty() ? "" : "expected a rotation as Euler degrees [x, y, z]";
    }
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct Codec<Color> {
    static json save(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }
    static std::string load(const json& v, Color& out, LoadContext&);
};

// A reference is stored as the path of an object; for a component, that of the object it sits on.
// Which component was meant isn't recorded: loading takes the one getComponent<T>() returns, so
// two of the same type on one object save alike.
template <class T>
struct Codec<Ref<T>> {
    static json save(const Ref<T>& r) {
        if (!r) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return pathOf(r.get());
        else
            return pathOf(&r.get()->gameObject());
    }
    static std::string load(const json& v, Ref<T>& out, LoadContext& ctx) {
        if (v.is_null()) {
            out.reset();
            return "";
        }
        if (!v.is_string()) return "expected an object path (string) or null, got " + jsonTypeName(v);
        std::string path = v.get<std::string>();
        // This may run long after load() has returned. The path and location are copied because
        // the array codec restores ctx.location as soon as the element is done, while `out` and
        // `ctx` are held by reference and must outlive the call.
        auto apply = [&out, path, &ctx, where = ctx.location]() -> std::string {
            GameObject* object = ctx.resolve ? ctx.resolve(path) : nullptr;
            std::string error;
            if (!object) {
                error = "dangling reference: no object at \"" + path + "\"";
            } else if constexpr (std::is_same_v<T, GameObject>) {
                out = object;
            } else {
                Component* c = firstComponentOf(*object, typeid(T), [](GameObject& o) -> Component* {
                    return o.template getComponent<T>();
                });
                if (c)
                    out = static_cast<T*>(c);
                else
                    error = "dangling reference: \"" + path + "\" has no " + typeNameOf(typeid(T));
            }
            return error.empty() ? "" : nestError(where, error);
        };
        // A deferred load reports success here even for a path that leads nowhere; that error
        // appears only when the queued call runs.
        if (ctx.deferReferences) {
            ctx.pending.push_back(apply);
            return "";
        }
        return apply();
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static json save(const std::vector<T>& v) {
        json a = json::array();
        for (const auto& e : v) a.push_back(Codec<T>::save(e));
        return a;
    }
    // Replaces the old contents. The first bad element ends the load, leaving those after it
    // default constructed. vector<bool> can't be loaded this way, as its elements don't bind to
    // T&.
    static std::string load(const json& v, std::vector<T>& out, LoadContext& ctx) {
        if (!v.is_array()) return "expected an array, got " + jsonTypeName(v);
        out.clear();
        out.resize(v.size());  // sized once, so deferred references into elements stay valid
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string saved = ctx.location;
            const std::string at = indexLabel(i);
            // The location grows by one label per level, so element 0 of element 1 sees "[1][0]"
            // after whatever the caller had set.
            ctx.location += at;
            T& element = out[i];
            std::string e = Codec<T>::load(v[i], element, ctx);
            // Restored before the error check, so the caller gets its own location back on failure
            // too.
            ctx.location = saved;
            if (!e.empty()) return nestError(at, e);
        }
        return "";
    }
};

}  // namespace binrun

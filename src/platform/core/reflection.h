#pragma once
// Reflection: one table of every component type's fields, operations and class statics.
//
// Each component type T describes itself once:
//
//   void checkpoints_game::reflect(Reflect<checkpoints_game>& r) {
//       r.field("checkPoint1", &checkpoints_game::checkPoint1);
//       r.op("targetNext", &checkpoints_game::targetNext);
//       r.staticField("mode", &checkpoints_game::mode);
//   }
//   registry.add<checkpoints_game>("checkpoints_game");
//
// Scene files, delayed calls, messages, event lists, buttons and the console reach fields and
// operations only through this table. Field types: int, float, bool, string, enums (as integers),
// glm vectors, quaternions (as Euler degrees), Color, Ref<> to objects and components (as object
// paths), arrays (std::vector) and nested records (structs with a static reflect(Reflect<R>&)).
// Operations take no argument, one int / float / bool / string / object argument, or two of them
// (called with a JSON array [a, b]); an operation that returns a Sequence is started as a step
// sequence named after the operation. Class statics (staticField) are read and written by the
// console and put back to the values the program starts with by Registry::resetStatics().

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/checked.h"
#include "platform/core/codec.h"
#include "platform/core/component.h"

namespace binrun {

using json = nlohmann::json;

enum class ArgKind { None, Int, Float, Bool, String, Object };
const char* argKindName(ArgKind kind);
ArgKind argKindOfJson(const json& argument);  // null -> None; arrays and objects count as None
struct OperationInfo;
std::string argumentsName(const OperationInfo& op);  // "an int", "an int and a bool", "no argument"
std::string argumentsName(const json& argument);     // what a call brings, in the same words

struct FieldInfo {
    std::string name;
    std::type_index type = typeid(void);  // the C++ type of the field, for contracts by name
    std::function<json(const void* owner)> save;
    std::function<std::string(void* owner, const json& value, LoadContext& ctx)> load;  // "" when fine
    std::function<void()> reset;  // class statics only: back to the value the program starts with
};

struct OperationInfo {
    std::string name;
    ArgKind arg = ArgKind::None;   // the first argument's kind (None: no argument)
    ArgKind arg2 = ArgKind::None;  // the second's, for an operation of two, called with [a, b]
    bool returnsSequence = false;
    // Calls the operation on `target` (a component of the owning type). May throw MissingReference.
    std::function<json(Component& target, const json& argument)> invoke;
};

struct TypeInfo {
    std::string name;
    std::type_index cppType = typeid(void);
    std::function<std::unique_ptr<Component>()> create;                 // null for static-only classes
    std::function<std::unique_ptr<Component>(const Component&)> clone;  // copy of the fields
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::vector<FieldInfo> statics;  // owner pointer is ignored

    const FieldInfo* field(std::string_view name) const;
    const FieldInfo* staticField(std::string_view name) const;
    // The operation of that name taking `arg` (one argument or none); with ArgKind::None and no exact
    // match, null.
    const OperationInfo* operation(std::string_view name, ArgKind arg) const;
    // Any operation of that name, preferring the one without argument.
    const OperationInfo* anyOperation(std::string_view name) const;
    // The operation a JSON argument fits: its own kind first, then an int for a float operation (and
    // back), then a path string (or null) for an operation taking an object.
    const OperationInfo* operationFor(std::string_view name, const json& argument) const;
};

// The value a class static had when it was first registered in this process, kept for the process's
// life. The game registers its types before any of its code runs (at launch; the tests before their
// first test), so this is the value the program starts with, and a later registry (the next launch,
// the next test world) resets to it too.
template <class F>
const F& startValue(F* variable) {
    static std::map<const F*, F> first;
    return first.try_emplace(variable, *variable).first->second;
}

// The value an operation argument takes from JSON (console, event lists, messages).
template <class Arg>
constexpr ArgKind argKindOf() {
    if constexpr (std::is_same_v<Arg, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_integral_v<Arg> || std::is_enum_v<Arg>)
        return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<Arg>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<Arg, std::string>)
        return ArgKind::String;
    else if constexpr (std::is_same_v<Arg, ObjectRef> || std::is_same_v<Arg, GameObject*>)
        return ArgKind::Object;
    else
        static_assert(sizeof(Arg) == 0, "unsupported operation argument type");
}

GameObject* objectFromArgument(const json& argument);  // a path string, or null

template <class Arg>
Arg convertArg(const json& a) {
    if constexpr (std::is_same_v<Arg, bool>)
        return a.is_boolean() ? a.get<bool>() : (a.is_number() ? a.get<double>() != 0 : false);
    else if constexpr (std::is_enum_v<Arg>)
        return static_cast<Arg>(a.is_number() ? saturatingCast<int>(a.get<double>()) : 0);
    else if constexpr (std::is_integral_v<Arg>)  // callers check the range first (argumentFits)
        return a.is_number() ? saturatingCast<Arg>(a.get<double>()) : Arg{};
    else if constexpr (std::is_floating_point_v<Arg>)
        return a.is_number() ? checkedCast<Arg>(a.get<double>()).value_or(Arg{}) : Arg{};
    else if constexpr (std::is_same_v<Arg, std::string>)
        return a.is_string() ? a.get<std::string>() : std::string();
    else if constexpr (std::is_same_v<Arg, ObjectRef>)
        return ObjectRef(objectFromArgument(a));
    else
        return objectFromArgument(a);
}

template <class T>
class Reflect {
  public:
    explicit Reflect(TypeInfo& info) : info_(info) {}

    template <class F>
    Reflect& field(const char* name, F T::*member) {
        info_.fields.push_back(memberField(name, member));
        return *this;
    }

    template <class F>
    Reflect& staticField(const char* name, F* variable) {
        FieldInfo f;
        f.name = name;
        f.type = typeid(F);
        f.save = [variable](const void*) { return Codec<F>::save(*variable); };
        f.load = [variable](void*, const json& v, LoadContext& ctx) {
            return Codec<F>::load(v, *variable, ctx);
        };
        f.reset = [variable, start = &startValue(variable)] { *variable = *start; };
        info_.statics.push_back(std::move(f));
        return *this;
    }

    template <class R, class... A>
    Reflect& op(const char* name, R (T::*fn)(A...)) {
        static_assert(sizeof...(A) <= 2, "operations take no argument, one or two");
        info_.operations.push_back(makeOperation<R, A...>(
            name, [fn](T& t, auto&&... a) -> R { return (t.*fn)(std::forward<decltype(a)>(a)...); }));
        return *this;
    }
    template <class R, class... A>
    Reflect& op(const char* name, R (T::*fn)(A...) const) {
        static_assert(sizeof...(A) <= 2, "operations take no argument, one or two");
        info_.operations.push_back(makeOperation<R, A...>(
            name, [fn](T& t, auto&&... a) -> R { return (t.*fn)(std::forward<decltype(a)>(a)...); }));
        return *this;
    }

    template <class F>
    static FieldInfo memberField(const char* name, F T::*member) {
        FieldInfo f;
        f.name = name;
        f.type = typeid(F);
        f.save = [member](const void* o) { return Codec<F>::save(static_cast<const T*>(o)->*member); };
        f.load = [member](void* o, const json& v, LoadContext& ctx) {
            return Codec<F>::load(v, static_cast<T*>(o)->*member, ctx);
        };
        return f;
    }

  private:
    template <class R, class... A, class Call>
    OperationInfo makeOperation(const char* name, Call call) {
        OperationInfo o;
        o.name = name;
        o.returnsSequence = std::is_same_v<R, Sequence>;
        if constexpr (sizeof...(A) == 0) {
            o.arg = ArgKind::None;
            o.invoke = [call, opName = o.name](Component& c, const json&) -> json {
                return finish<R>(c, opName, [&] { return call(static_cast<T&>(c)); });
            };
        } else if constexpr (sizeof...(A) == 1) {
            using Arg = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
            o.arg = argKindOf<Arg>();
            o.invoke = [call, opName = o.name](Component& c, const json& argument) -> json {
                Arg value = convertArg<Arg>(argument);
                return finish<R>(c, opName, [&] { return call(static_cast<T&>(c), value); });
            };
        } else {
            using Arg1 = std::decay_t<std::tuple_element_t<0, std::tuple<A...>>>;
            using Arg2 = std::decay_t<std::tuple_element_t<1, std::tuple<A...>>>;
            o.arg = argKindOf<Arg1>();
            o.arg2 = argKindOf<Arg2>();
            // Called with [a, b]; operationFor has checked the pair.
            o.invoke = [call, opName = o.name](Component& c, const json& argument) -> json {
                const json none;
                const bool pair = argument.is_array() && argument.size() == 2;
                Arg1 first = convertArg<Arg1>(pair ? argument[0] : none);
                Arg2 second = convertArg<Arg2>(pair ? argument[1] : none);
                return finish<R>(c, opName, [&] { return call(static_cast<T&>(c), first, second); });
            };
        }
        return o;
    }

    template <class R, class Fn>
    static json finish(Component& c, const std::string& opName, Fn&& fn) {
        if constexpr (std::is_void_v<R>) {
            fn();
            return nullptr;
        } else if constexpr (std::is_same_v<R, Sequence>) {
            c.startSequence(opName, fn());
            return nullptr;
        } else {
            return Codec<std::decay_t<R>>::save(fn());
        }
    }

    TypeInfo& info_;
};

// Nested records: plain structs with `static void reflect(Reflect<R>&)` listing their fields.
template <class R>
concept ReflectedRecord = !std::is_base_of_v<Component, R> && requires(Reflect<R> & r) {
    R::reflect(r);
};

template <ReflectedRecord R>
const TypeInfo& recordInfo() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = typeid(R).name();
        t.cppType = typeid(R);
        Reflect<R> r(t);
        R::reflect(r);
        return t;
    }();
    return info;
}

template <ReflectedRecord R>
struct Codec<R, void> {
    static json save(const R& value) {
        json o = json::object();
        for (const FieldInfo& f : recordInfo<R>().fields) o[f.name] = f.save(&value);
        return o;
    }
    static std::string load(const json& v, R& out, LoadContext& ctx) {
        if (!v.is_object()) return "expected an object, got " + jsonTypeName(v);
        const TypeInfo& info = recordInfo<R>();
        for (auto it = v.begin(); it != v.end(); ++it) {
            const FieldInfo* f = info.field(it.key());
            if (!f) return nestError("." + it.key(), "unknown field");
            const std::string saved = ctx.location;
            ctx.location += "." + it.key();
            std::string e = f->load(&out, it.value(), ctx);
            ctx.location = saved;
            if (!e.empty()) return nestError("." + it.key(), e);
        }
        return "";
    }
};

// The table of every registered type, by name and by C++ type.
class Registry {
  public:
    template <class T>
    TypeInfo& add(const std::string& name) {
        TypeInfo& info = addInfo(name, typeid(T));
        if constexpr (std::is_base_of_v<Component, T>) {
            info.create = [] { return std::make_unique<T>(); };
            info.clone = [](const Component& c) -> std::unique_ptr<Component> {
                if constexpr (std::is_copy_constructible_v<T>)
                    return std::make_unique<T>(static_cast<const T&>(c));
                else
                    return nullptr;
            };
        }
        Reflect<T> r(info);
        T::reflect(r);
        return info;
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    template <class T>
    const TypeInfo* find() const {
        return find(std::type_index(typeid(T)));
    }
    const std::vector<std::unique_ptr<TypeInfo>>& all() const { return types_; }
    // Every registered class static back to the value the program starts with: a new launch of the
    // game, or a test beginning from one. Statics a type keeps out of the registry escape it, so every
    // class static of a registered type is registered (instances and events included).
    void resetStatics() const;

  private:
    TypeInfo& addInfo(const std::string& name, std::type_index type);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
};

}  // namespace binrun

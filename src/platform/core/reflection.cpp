/*
 * Finds registered types by name or C++ type, and a type's fields and operations by name,
 * returning null when nothing matches. For a call with a JSON argument, operationFor() classifies
 * the value with argKindOfJson(), tries an exact match through operation(), then takes the first
 * operation whose argument passes fits(). The argumentsName() overloads put the same kinds into
 * words for messages.
 */
#include "platform/core/reflection.h"

#include <cassert>

namespace binrun {

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "an int";
        case ArgKind::Float:
            return "a float";
        case ArgKind::Bool:
            return "a bool";
        case ArgKind::String:
            return "a string";
        case ArgKind::Object:
            return "an object";
    }
    return "?";
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const FieldInfo* TypeInfo::staticField(std::string_view n) const {
    for (const auto& f : statics)
        if (f.name == n) return &f;
    return nullptr;
}

// Sees only operations with at most one argument; those with two are reached through
// operationFor() or anyOperation().
const OperationInfo* TypeInfo::operation(std::string_view n, ArgKind arg) const {
    for (const auto& o : operations)
        if (o.name == n && o.arg == arg && o.arg2 == ArgKind::None) return &o;
    return nullptr;
}

namespace {

// Whether a JSON value can be given where `want` is taken: numbers either way, a path (or null) for
// an object.
bool fits(ArgKind want, const json& value) {
    // For an int, a fraction is cut off before the range test, so 2.7 is tested as 2 and fits.
    const ArgKind k = argKindOfJson(value);
    // A number outside the argument's type (1e30 for an int) is not that argument.
    if (want == ArgKind::Int && value.is_number())
        return value.is_number_float()      ? checkedCast<int>(std::trunc(value.get<double>())).has_value()
               : value.is_number_unsigned() ? checkedNarrow<int>(value.get<uint64_t>()).has_value()
                                            : checkedNarrow<int>(value.get<int64_t>()).has_value();
    if (want == ArgKind::Float && value.is_number())
        return checkedCast<float>(value.get<double>()).has_value();
    // None against None is refused, so a null inside a pair does not pass for a missing argument;
    // operations without an argument are found by the exact lookup in operationFor() instead.
    if (k == want) return want != ArgKind::None;
    if (want == ArgKind::Float) return k == ArgKind::Int;
    if (want == ArgKind::Int) return k == ArgKind::Float;
    if (want == ArgKind::Object) return k == ArgKind::String || k == ArgKind::None;
    return false;
}

}  // namespace

std::string argumentsName(const OperationInfo& op) {
    if (op.arg2 == ArgKind::None) return argKindName(op.arg);
    return std::string(argKindName(op.arg)) + " and " + argKindName(op.arg2);
}

std::string argumentsName(const json& argument) {
    // Follows the same two-element rule as operationFor(), so the text names what that lookup
    // tried: [1, "a"] gives "an int and a string".
    if (argument.is_array() && argument.size() == 2)
        return std::string(argKindName(argKindOfJson(argument[0]))) + " and " +
               argKindName(argKindOfJson(argument[1]));
    return argKindName(argKindOfJson(argument));
}

const OperationInfo* TypeInfo::anyOperation(std::string_view n) const {
    // Prefers the form without an argument, then takes the first operation of that name, including
    // those with two arguments.
    if (const OperationInfo* o = operation(n, ArgKind::None)) return o;
    for (const auto& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

ArgKind argKindOfJson(const json& a) {
    if (a.is_boolean()) return ArgKind::Bool;
    // Must come before is_number(), which is also true for integers: 3 is Int, 3.0 is Float.
    if (a.is_number_integer()) return ArgKind::Int;
    if (a.is_number()) return ArgKind::Float;
    if (a.is_string()) return ArgKind::String;
    return ArgKind::None;
}

const OperationInfo* TypeInfo::operationFor(std::string_view n, const json& arg) const {
    // A two-element array is read only as a pair; if no two-argument operation fits, the search
    // ends without trying the single-argument ones.
    if (arg.is_array() && arg.size() == 2) {  // two arguments, [a, b]
        for (const auto& o : operations)
            if (o.name == n && o.arg2 != ArgKind::None && fits(o.arg, arg[0]) && fits(o.arg2, arg[1]))
                return &o;
        return nullptr;
    }
    // The exact kind first, then one the value can be given as.
    if (const OperationInfo* op = operation(n, argKindOfJson(arg))) return op;
    // Given 3 and only a Float version, the exact lookup for Int fails and this loop accepts the
    // Float one. When several fit, the first in the list wins.
    for (const auto& o : operations)
        if (o.name == n && o.arg2 == ArgKind::None && fits(o.arg, arg)) return &o;
    return nullptr;
}

TypeInfo& Registry::addInfo(const std::string& name, std::type_index type) {
    assert(!byName_.count(name) && "type registered twice under the same name");
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cppType = type;
    // The info lives on the heap, so this pointer stays valid for both maps after ownership moves
    // into types_.
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    byName_[name] = raw;
    byType_[type] = raw;
    return *raw;
}

void Registry::resetStatics() const {
    for (const auto& type : types_)
        for (const FieldInfo& s : type->statics) s.reset();
}

const TypeInfo* Registry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

}  // namespace binrun

/*
 * Checks one by-name contract against the registry, from the type down to the field's C++ type or
 * the operation's argument, and returns the first mismatch as a message.
 */
#include "platform/core/named_contract.h"

namespace binrun {

std::string checkContract(const Registry& registry, const NamedContract& c) {
    const std::string where = std::string(c.reader) + " relies on " + c.type + "." + c.member;
    const TypeInfo* type = registry.find(c.type);
    if (!type) return where + ", but no type \"" + c.type + "\" is registered";
    if (c.kind == NamedContract::Kind::Field) {
        const FieldInfo* f = type->field(c.member);
        if (!f) return where + ", but " + c.type + " has no field \"" + c.member + "\"";
        if (f->type != c.fieldType) return where + ", but that field is of another type";
        return "";
    }
    // operation() matches name and argument together, so anyOperation() is then needed to tell a
    // missing name from a wrong argument.
    if (!type->operation(c.member, c.argument)) {
        const OperationInfo* any = type->anyOperation(c.member);
        if (!any) return where + ", but " + c.type + " has no operation \"" + c.member + "\"";
        return where + " taking " + argumentsName(*any) + ", but it must take " + argKindName(c.argument);
    }
    return "";
}

}  // namespace binrun

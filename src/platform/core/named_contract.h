#pragma once
// A contract by name: where one component reaches another only through the type registry (a field
// read or an operation called by its name), the reader states what it relies on here, and start-up
// and `binrun --check-scenes` check it, so a rename on either side fails loudly instead of reading 0
// or calling nothing.

#include <string>
#include <typeindex>

#include "platform/core/reflection.h"

namespace binrun {

struct NamedContract {
    const char* type;    // the registered component type
    const char* member;  // its field or operation
    enum class Kind { Field, Operation } kind;
    std::type_index fieldType = typeid(void);  // for a field: its C++ type
    ArgKind argument = ArgKind::None;          // for an operation: the argument it takes
    const char* reader = "";                   // who relies on it, for the message
};

// "" when the registry holds to the contract; else what is wrong, naming the reader.
std::string checkContract(const Registry& registry, const NamedContract& contract);

}  // namespace binrun

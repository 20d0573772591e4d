/*
 * Declares the one call that adds the UI component types to a registry.
 */
#pragma once
#include "platform/core/reflection.h"

namespace binrun {
void registerUiTypes(Registry& r);
}

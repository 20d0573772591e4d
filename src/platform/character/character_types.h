/*
 * Declares the one call that registers the character component types.
 */
#pragma once

#include "platform/core/reflection.h"

namespace binrun {

void registerCharacterTypes(Registry& r);

}  // namespace binrun

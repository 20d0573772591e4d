/*
 * Declares the call that puts the audio components into a registry.
 */
#pragma once
#include "platform/core/reflection.h"

namespace binrun {
void registerAudioTypes(Registry& r);
}

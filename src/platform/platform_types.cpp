#include "app/component_registry.h"
#include "platform/audio/audio_types.h"
#include "platform/ui/ui_types.h"

void registerPlatformTypes(binrun::Registry& r) {
    binrun::registerUiTypes(r);
    binrun::registerAudioTypes(r);
}

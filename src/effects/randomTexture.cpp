/*
 * At start draws a texture index below the list's size, as range excludes its upper bound.
 */
#include "effects/randomTexture.h"

#include "platform/core/engine.h"

void randomTexture::onStart() {
    if (!mat || texs.empty()) return;
    mat->mainTexture = texs[engine().random().range(0, static_cast<int>(texs.size()))];
}

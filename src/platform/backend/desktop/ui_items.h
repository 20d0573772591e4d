#pragma once
// The UI layer's visible widgets, as the window draws them (back to front).

#include <vector>

#include "platform/backend/desktop/ui_draw_item.h"

namespace binrun {

class Engine;

std::vector<UiDrawItem> collectUiItems(Engine& engine);

}  // namespace binrun

#include "platform/backend/desktop/ui_items.h"

#include "platform/core/engine.h"

namespace binrun {

std::vector<UiDrawItem> collectUiItems(Engine&) {
    // Filled from the UI layer's widget list and screen rects once that layer lays widgets out.
    return {};
}

}  // namespace binrun

/*
 * Flattens the UI system's widgets, in the order it holds them, into the list the painter draws
 * from first to last.
 */
#include "platform/backend/desktop/ui_items.h"

#include "platform/core/engine.h"
#include "platform/ui/ui_system.h"

namespace binrun {

std::vector<UiDrawItem> collectUiItems(Engine& engine) {
    std::vector<UiDrawItem> items;
    UiSystem* ui = engine.system<UiSystem>();
    if (!ui) return items;
    // A widget gives at most two items, so three widgets need room for six.
    items.reserve(ui->widgets().size() * 2);
    for (const UiWidget& w : ui->widgets()) {
        UiDrawItem item;
        item.x = w.rect.x;
        item.y = w.rect.y;
        item.width = w.rect.w;
        item.height = w.rect.h;
        if (w.hasImage) {
            item.kind = UiDrawItem::Kind::Image;
            item.color = w.color;
            item.sprite = w.sprite;
            item.fillAmount = w.fillAmount;
            item.fillMethod = w.fillMethod;
            items.push_back(item);
        }
        // Listed after the image, so the text is painted over it in the same rect.
        if (w.hasText) {
            item.kind = UiDrawItem::Kind::Text;
            item.color = w.textColor;
            // The item is reused and may still name the image's sprite; the copy already in the
            // list keeps its own.
            item.sprite.clear();
            item.text = w.text;
            item.fontPixels = w.fontPixels;
            item.alignment = w.alignment;
            item.bold = w.bold;
            items.push_back(item);
        }
    }
    return items;
}

}  // namespace binrun

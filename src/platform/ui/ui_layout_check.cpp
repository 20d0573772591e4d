/*
 * Lays the UI out afresh and measures its reachable buttons against the touch rules. It relies on
 * the widget list being in draw order: a later index lies on top, which decides both what a
 * backdrop hides and what covers a button. Rectangles are in screen pixels, so the rules'
 * millimetres are converted first.
 */
#include "platform/ui/ui_layout_check.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/game_object.h"
#include "platform/ui/ui_system.h"

namespace binrun {

namespace {

bool overlaps(const UiBox& a, const UiBox& b) {
    // Strict comparisons: rectangles that merely share an edge do not overlap.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The distance between two rectangles (0 when they touch or overlap).
float gap(const UiBox& a, const UiBox& b) {
    const float dx = std::max({0.0f, b.x - (a.x + a.w), a.x - (b.x + b.w)});
    const float dy = std::max({0.0f, b.y - (a.y + a.h), a.y - (b.y + b.h)});
    // The larger of the two axis gaps, not the diagonal: 3 px apart across and 4 px down gives 4.
    return std::max(dx, dy);
}

// An object counts as within itself; a null object is within nothing.
bool within(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

std::string px(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", double(v));
    return b;
}

}  // namespace

std::vector<std::string> UiLayoutCheck::check(UiSystem& ui) const {
    ui.refresh();
    const float sw = float(ui.settings().screenWidth), sh = float(ui.settings().screenHeight);
    const UiBox safe = ui.safeRect();
    const std::string at = " at " + std::to_string(int(sw)) + "x" + std::to_string(int(sh));
    // At 1280 x 720 this is 400 / 25.4 * 720 / 1080 = 10.5 px, so a 2 mm gap is 21 px.
    const float mm = rules_.pixelsPerMillimetre(std::min(sw, sh));
    const float minSize = rules_.minMillimetres * mm, minGap = rules_.controlGapMillimetres * mm;
    const std::vector<UiWidget>& ws = ui.widgets();

    // Buttons a finger can reach: those above the topmost modal backdrop.
    size_t firstReachable = 0;
    // Searching from the end finds the topmost backdrop first. The half pixel forgives rounding at
    // the edges. With no backdrop the index stays 0 and the whole list is considered.
    for (size_t i = ws.size(); i-- > 0;)
        if (ws[i].raycastTarget && ws[i].rect.x <= safe.x + 0.5f && ws[i].rect.y <= safe.y + 0.5f &&
            ws[i].rect.x + ws[i].rect.w >= safe.x + safe.w - 0.5f &&
            ws[i].rect.y + ws[i].rect.h >= safe.y + safe.h - 0.5f) {
            firstReachable = i;
            break;
        }
    std::vector<size_t> buttons;
    for (size_t i = firstReachable; i < ws.size(); ++i)
        if (ws[i].isButton && ws[i].interactable) buttons.push_back(i);

    std::vector<std::string> faults;
    for (size_t i : buttons) {
        const UiWidget& w = ws[i];
        const UiBox& r = w.rect;
        if (r.x < safe.x - 0.5f || r.y < safe.y - 0.5f || r.x + r.w > safe.x + safe.w + 0.5f ||
            r.y + r.h > safe.y + safe.h + 0.5f)
            faults.push_back(w.path + at + ": reaches outside the safe area of the screen");
        if (std::min(r.w, r.h) < minSize - 0.05f)
            faults.push_back(w.path + at + ": " + px(r.w) + " x " + px(r.h) + " px, under " +
                             px(rules_.minMillimetres) + " mm (" + px(minSize) + " px)");
        // Starting at i + 1 looks just at widgets drawn over this one. The first cover found is
        // reported and the rest are passed over.
        for (size_t j = i + 1; j < ws.size(); ++j) {
            const UiWidget& v = ws[j];
            if (!v.raycastTarget || !overlaps(r, v.rect) || within(v.object.get(), w.object.get())) continue;
            faults.push_back(w.path + at + ": covered by " + v.path);
            break;
        }
        if (w.type != UiWidgetType::HoldButton) continue;
        // The scan covers the whole button list, not only later entries, so two hold buttons too
        // close together are reported once under each name.
        for (size_t k : buttons) {
            if (k == i || gap(r, ws[k].rect) >= minGap - 0.05f) continue;
            faults.push_back(w.path + at + ": touch control within " + px(rules_.controlGapMillimetres) +
                             " mm of " + ws[k].path);
        }
    }
    return faults;
}

}  // namespace binrun

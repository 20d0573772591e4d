/*
 * Two independent comparisons with i set the two objects, so a valid call leaves at most one
 * active.
 */
#include "authoring/GUI_EXAMPLE.h"

using namespace binrun;

void GUI_EXAMPLE::OnGui1(int i) {
    if (i < 0 || i > 2) return;
    DRAG_O->setActive(i == 1);
    DRAG_O2->setActive(i == 2);
}

void GUI_EXAMPLE::reflect(Reflect<GUI_EXAMPLE>& r) {
    r.field("DRAG_O", &GUI_EXAMPLE::DRAG_O);
    r.field("DRAG_O2", &GUI_EXAMPLE::DRAG_O2);
    r.op("OnGui1", &GUI_EXAMPLE::OnGui1);
}

#pragma once
// GUI_EXAMPLE: switches between two objects from a button. OnGui1(0) hides both, OnGui1(1) shows
// DRAG_O alone, OnGui1(2) shows DRAG_O2 alone; any other value changes nothing. DRAG_O is always set
// first.

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class GUI_EXAMPLE : public binrun::Component {
  public:
    binrun::ObjectRef DRAG_O;
    binrun::ObjectRef DRAG_O2;

    void OnGui1(int i);

    static void reflect(binrun::Reflect<GUI_EXAMPLE>& r);
};

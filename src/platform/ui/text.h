#pragma once
// Text: a UI label. Alignment: 0 left, 1 centre, 2 right. fontSize is in the canvas's reference
// units. A label lets pointers through to what lies below unless raycastTarget is set.

#include <string>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

class Text : public Component {
  public:
    std::string text;
    float fontSize = 32;
    Color color{1, 1, 1, 1};
    int alignment = 1;
    bool bold = false;
    bool raycastTarget = false;

    static void reflect(Reflect<Text>& r) {
        r.field("text", &Text::text);
        r.field("fontSize", &Text::fontSize);
        r.field("color", &Text::color);
        r.field("alignment", &Text::alignment);
        r.field("bold", &Text::bold);
        r.field("raycastTarget", &Text::raycastTarget);
    }
};

}  // namespace binrun

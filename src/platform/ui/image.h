#pragma once
// Image: a UI picture. Shows overrideSprite when set, else sprite, tinted by colour. fillAmount
// (0..1) with fillMethod 0 none, 1 horizontal, 2 radial (clockwise from the top).

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/sprite.h"

namespace binrun {

class Image : public Component {
  public:
    SpriteRef sprite;
    SpriteRef overrideSprite;
    Color color{1, 1, 1, 1};
    float fillAmount = 1;
    int fillMethod = 0;
    bool raycastTarget = true;

    const SpriteRef& shownSprite() const { return overrideSprite ? overrideSprite : sprite; }

    static void reflect(Reflect<Image>& r) {
        r.field("sprite", &Image::sprite);
        r.field("overrideSprite", &Image::overrideSprite);
        r.field("color", &Image::color);
        r.field("fillAmount", &Image::fillAmount);
        r.field("fillMethod", &Image::fillMethod);
        r.field("raycastTarget", &Image::raycastTarget);
    }
};

}  // namespace binrun

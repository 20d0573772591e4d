#pragma once
// Light: the directional sun. It shines along its object's forward axis with `color` x `intensity`
// (white at intensity 1 is full daylight); `shadows` off draws the frame without the sun's shadows.
// The first active Light of the scene is the sun; with none the sky keeps a soft default sun.

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

class Light : public Component {
  public:
    Color color{1.0f, 0.87f, 0.68f, 1.0f};  // a warm late-morning sun
    float intensity = 1.0f;
    bool shadows = true;

    static void reflect(Reflect<Light>& r) {
        r.field("color", &Light::color);
        r.field("intensity", &Light::intensity);
        r.field("shadows", &Light::shadows);
    }
};

}  // namespace binrun

#pragma once
// UiWorldAnchor: keeps a widget over a point of the world, as the main camera sees it (a bike's
// health bar above the bike).
//
//   {"type": "UiWorldAnchor", "target": "/Levels/Level3/BikePursuit/Bike1", "offset": [0, 2.6, 0]}
//
// After every frame's camera move it sets its object's UiRect anchors to where `target` plus
// `offset` (world metres) falls on the screen, so the rect's anchoredPosition and size stay as
// authored. Behind the camera, past `maxDistance` or without a target or camera, the widget is
// moved off the screen.

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/camera.h"

namespace binrun {

class UiWorldAnchor : public Component {
  public:
    ObjectRef target;
    glm::vec3 offset{0, 2, 0};
    float maxDistance = 150;

    void onLateUpdate() override;

    static void reflect(Reflect<UiWorldAnchor>& r) {
        r.field("target", &UiWorldAnchor::target);
        r.field("offset", &UiWorldAnchor::offset);
        r.field("maxDistance", &UiWorldAnchor::maxDistance);
    }

  private:
    // The main camera as last found: finding it walks every object of the scene, which a few bars
    // doing every frame made the pursuit's frame cost several times the garbage run's. Looked up
    // again once it is gone, hidden or no longer tagged the main one.
    Ref<Camera> camera_;
};

}  // namespace binrun

#pragma once
// paintChange: on the player's truck. At start it paints the truck in the colour of the item last
// selected in the shop (the stored current gun is the truck number) and tunes its engine for that
// truck through the vehicle bridge:
//
//   truck 0: 5500 N·m, 70 km/h     truck 2: 7000 N·m, 90 km/h
//   truck 1: 6000 N·m, 80 km/h     truck 3: 8000 N·m, 100 km/h
//
// Any other number keeps the kit's torque and top speed. The paint materials are shared: painting
// them repaints every renderer of the truck that uses them.

#include <vector>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/render/render_refs.h"

class paintChange : public binrun::Component {
  public:
    std::vector<binrun::Color> colors;  // entry n is the paint of truck n
    std::vector<binrun::MaterialHandle> mats;

    void onStart() override;
    // Paints every material of `mats` with colors[index]; an index without a colour logs one line
    // and paints nothing.
    void changeColor(int index);

    static void reflect(binrun::Reflect<paintChange>& r);
};

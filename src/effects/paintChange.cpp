/*
 * Applies the stored truck number twice at start: as an index into the scene's colours and as an
 * index into a fixed engine table. The two lists are checked separately, so with 3 colours truck 3
 * keeps its paint but still gets 8000 and 100.
 */
#include "effects/paintChange.h"

#include "platform/core/engine.h"
#include "progress/playerPrefz.h"
#include "vehicles/controller_kit_dmk.h"

namespace {
struct Tuning {
    float torque, speed;
};
// The position in the table is the truck number, so reordering rows gives trucks each other's
// engines.
constexpr Tuning kTrucks[] = {{5500, 70}, {6000, 80}, {7000, 90}, {8000, 100}};
}  // namespace

void paintChange::onStart() {
    const int n = playerPrefz::getCurrentGun();
    binrun::gameLog("vehicle no  " + std::to_string(n));
    changeColor(n);
    if (n >= 0 && n < static_cast<int>(std::size(kTrucks)))
        controller_kit_dmk::instance->changeVehicleSpeed(kTrucks[n].torque, kTrucks[n].speed);
}

void paintChange::changeColor(int index) {
    if (index < 0 || index >= static_cast<int>(colors.size())) {
        binrun::gameLog("paintChange: no colour for truck " + std::to_string(index) + ": the paint stays");
        return;
    }
    const binrun::Color c = colors[index];
    // Empty material slots are skipped, and the rest are still painted.
    for (const binrun::MaterialHandle& m : mats)
        if (m) m->color = {c.r, c.g, c.b, c.a};
}

void paintChange::reflect(binrun::Reflect<paintChange>& r) {
    r.field("colors", &paintChange::colors);
    r.field("mats", &paintChange::mats);
    r.op("changeColor", &paintChange::changeColor);
}

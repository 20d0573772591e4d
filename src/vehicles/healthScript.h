#pragma once
// healthScript: an enemy bike's health. Every collision with an object on physics layer 9 (the
// player's truck) takes a third of `damageRate` off, in single precision, unless the bike is down or
// still invulnerable from the last hit (1 s of game time, counted by frames). A damaging hit
// shortens the health bar, shakes the phone and plays the task sound when the scene has a sound
// manager. At 0 or less the bike is down: its path follower stops, its fall motion (a disabled
// glimoGeneric on the bike or one of its parts) is switched on, its bar's display is hidden and the
// controller counts it.
//
// At start the rider, the body and the two wheels are painted one random colour (material 0 of
// the rider and the body, material 2 of each wheel), each renderer on its own material copies so
// that the other bike keeps its paint. A part without the material is logged once, naming the part
// and the field, and keeps its paint.

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/image.h"

class healthScript : public binrun::Component {
  public:
    // The parts that take the bike's paint, each carrying a renderer.
    struct bikeCustomize {
        binrun::ObjectRef playerHBody;  // the rider
        binrun::ObjectRef body;
        binrun::ObjectRef wheel1;
        binrun::ObjectRef wheel2;
        static void reflect(binrun::Reflect<bikeCustomize>& r) {
            r.field("playerHBody", &bikeCustomize::playerHBody);
            r.field("body", &bikeCustomize::body);
            r.field("wheel1", &bikeCustomize::wheel1);
            r.field("wheel2", &bikeCustomize::wheel2);
        }
    };

    static constexpr int kDamageLayer = 9;

    float totalHealth = 100;
    float damageRate = 1;
    float currentHealth = 0;
    binrun::Ref<binrun::Image> hp_bar;  // optional; its grandparent is the whole bar display
    bool isDead = false;

  private:
    bool cantDamage = false;
    float timex = 0;

  public:
    bikeCustomize bc;

    void setBikeCustoms();
    bool invulnerable() const { return cantDamage; }

    void onStart() override;
    void onUpdate() override;
    void onCollisionEnter(const binrun::Contact& contact) override;

    static void reflect(binrun::Reflect<healthScript>& r);

  private:
    void meshBodyToColor(binrun::ObjectRef ren, int index, binrun::Color col, const char* field);
    void takeHit();
    void fall();
};

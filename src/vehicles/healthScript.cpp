/*
 * Turns collisions into damage until the bike falls, and paints the bike at start.
 * onCollisionEnter filters the contacts, takeHit lowers the health, and fall ends the ride and
 * reports to controllerBikes. cantDamage ties hits to frames: takeHit raises it and onUpdate
 * clears it. totalHealth must be written before onStart copies it, which rideBike does.
 */
#include "vehicles/healthScript.h"

#include "effects/glimoGeneric.h"
#include "effects/soundManager.h"
#include "platform/core/engine.h"
#include "platform/path/path_follower.h"
#include "platform/render/mesh_renderer.h"
#include "vehicles/controllerBikes.h"

using binrun::engine;
using binrun::gameLog;

void healthScript::onStart() {
    currentHealth = totalHealth;
    setBikeCustoms();
}

// The three draws come from the engine's shared generator, which also picks the bikes' paths, so
// adding or dropping one shifts what later draws give for the same seed.
void healthScript::setBikeCustoms() {
    binrun::Random& random = engine().random();
    binrun::Color col;
    col.r = random.range(0.0f, 0.999f);
    col.g = random.range(0.0f, 0.999f);
    col.b = random.range(0.0f, 0.999f);
    col.a = 1;
    meshBodyToColor(bc.playerHBody, 0, col, "playerHBody");
    meshBodyToColor(bc.body, 0, col, "body");
    meshBodyToColor(bc.wheel1, 2, col, "wheel1");
    meshBodyToColor(bc.wheel2, 2, col, "wheel2");
}

void healthScript::meshBodyToColor(binrun::ObjectRef ren, int index, binrun::Color col, const char* field) {
    // An unset part is skipped silently, whereas one that is set but lacks the material is logged
    // below.
    if (!ren) return;
    auto* renderer = ren->getComponent<binrun::MeshRenderer>();
    const size_t count = renderer ? renderer->sharedMaterials().size() : 0;
    // The order of the tests matters. A negative index is caught before the cast, and a missing
    // renderer gives a count of 0, which ends the condition before the renderer is used. A wheel
    // with two materials fails here, as index 2 is not below 2.
    if (index < 0 || static_cast<size_t>(index) >= count || !renderer->sharedMaterials()[index]) {
        gameLog(ren->path() + ": healthScript.bc." + field + " has " +
                (renderer ? std::to_string(count) + " materials" : std::string("no MeshRenderer")) +
                ", the paint goes on material " + std::to_string(index) + ": left unpainted");
        return;
    }
    // The checks above read sharedMaterials(), so a part left unpainted never gets material copies
    // of its own.
    std::vector<binrun::MaterialHandle> materials = renderer->materials();
    materials[static_cast<size_t>(index)]->setMainColor(col);
    renderer->setMaterials(std::move(materials));
}

// The time adds up only while the bike is invulnerable and must pass 1 s, not just reach it: with
// frames of 0.25 s the fourth gives 1.0 and the fifth ends it.
void healthScript::onUpdate() {
    if (!cantDamage) return;
    timex += engine().time().deltaTime;
    if (timex > 1.0f) {
        timex = 0;
        cantDamage = false;
    }
}

// A contact refused here is dropped, not kept for when the invulnerability ends.
void healthScript::onCollisionEnter(const binrun::Contact& contact) {
    if (contact.otherLayer != kDamageLayer || isDead || cantDamage) return;
    takeHit();
}

void healthScript::takeHit() {
    cantDamage = true;
    // One third in single precision, product first: health 3 is left a sliver after nine hits. The
    // build keeps the two roundings on every target (-ffp-contract=off: never a fused multiply-add,
    // which rounds once and, for a damage rate other than 1, could move the hit that brings it down).
    const float step = damageRate * -0.33333334f;
    // With health 1 and damage rate 1, the bar falls to about 0.67, then 0.33, and the third hit
    // lands just below 0, hence the test for 0 or less.
    currentHealth = currentHealth + step;
    if (hp_bar) hp_bar->fillAmount = currentHealth / totalHealth;
    engine().device().vibrate();
    if (soundManager::instance) soundManager::instance->playTaskCompSound();
    if (currentHealth <= 0) fall();
}

// isDead goes up first, which shuts out further hits and takes the bike out of the arrow's choice.
// The controller is told last, when the bike has already stopped.
void healthScript::fall() {
    isDead = true;
    if (auto* follower = getComponent<binrun::PathFollower>()) follower->stop();
    // The fall motion: a glimoGeneric left disabled on the bike, or on the part of it that tips over.
    glimoGeneric* motion = getComponent<glimoGeneric>();
    // The bike's own motion wins; otherwise the first direct child that has one supplies it, and
    // deeper descendants are not searched.
    if (!motion)
        for (binrun::GameObject* part : gameObject().children())
            if ((motion = part->getComponent<glimoGeneric>())) break;
    if (motion) motion->setEnabled(true);
    if (hp_bar)
        if (binrun::GameObject* bar = hp_bar->gameObject().parent())
            if (binrun::GameObject* display = bar->parent()) display->setActive(false);
    controllerBikes::instance->enemyDown();
}

void healthScript::reflect(binrun::Reflect<healthScript>& r) {
    r.field("totalHealth", &healthScript::totalHealth);
    r.field("damageRate", &healthScript::damageRate);
    r.field("currentHealth", &healthScript::currentHealth);
    r.field("hp_bar", &healthScript::hp_bar);
    r.field("isDead", &healthScript::isDead);
    r.field("cantDamage", &healthScript::cantDamage);
    r.field("timex", &healthScript::timex);
    r.field("bc", &healthScript::bc);
    r.op("setBikeCustoms", &healthScript::setBikeCustoms);
}

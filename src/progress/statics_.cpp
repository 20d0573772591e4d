/*
 * Provides small scene helpers and the store link, and publishes the application-wide globals by
 * name. The helpers keep no state of their own: they act on the objects passed in or read the
 * device's settings at the time of the call.
 */
#include "progress/statics_.h"

#include "platform/core/engine.h"

using namespace binrun;

void statics_::posRotSet(GameObject& s, const GameObject& d) {
    s.setPosition(d.position());
    s.setRotation(d.rotation());
}

void statics_::oneTrueAmongAll(GameObject& p, int ind) {
    const auto children = p.children();
    // With three children and `ind` 1 the result is off, on, off; an `ind` of -1 matches none and
    // switches them all off.
    for (size_t i = 0; i < children.size(); ++i) children[i]->setActive(static_cast<int>(i) == ind);
}

void statics_::oneTrueAmongAll(const std::vector<ObjectRef>& p, int ind) {
    // Empty entries are skipped but keep their index: if entry 1 is empty, `ind` 1 leaves all the
    // others off.
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i]) p[i]->setActive(static_cast<int>(i) == ind);
}

std::string statics_::storeDetailsUrl() {
    Device& d = engine().device();
    // Encoding keeps reserved characters in the id from being read as part of the query's syntax.
    return "https://" + d.storeHost + "/store/apps/details?id=" + percentEncode(d.packageId);
}

void statics_::rateUsS() {
    // The platform is tested first, so elsewhere the address is not even built.
    if (engine().device().platform != RuntimePlatform::Android) return;
    engine().device().openURL(storeDetailsUrl());
}

void statics_::reflect(Reflect<statics_>& r) {
    r.staticField("currentPlayer", &currentPlayer);
    r.staticField("scene_number_mainMenu", &scene_number_mainMenu);
    r.staticField("scene_number_levelSelection", &scene_number_levelSelection);
    r.staticField("scene_number_gamePlay", &scene_number_gamePlay);
    r.staticField("currentWeaponList", &currentWeaponList);
    r.staticField("music", &music);
    r.staticField("sound", &sound);
    r.staticField("UNI_VOLUME", &UNI_VOLUME);
    r.staticField("AUTO_FIRE", &AUTO_FIRE);
    r.staticField("levelObjective", &levelObjective);
    r.staticField("startCutscene1", &startCutscene1);
    r.staticField("_currentWeaponDamage", &_currentWeaponDamage);
    r.staticField("_currentWeaponStaminaCost", &_currentWeaponStaminaCost);
    r.staticField("playerlastPosition", &playerlastPosition);
    r.staticField("playerlastRotation", &playerlastRotation);
    r.staticField("GAMEPLAY_STARTED", &GAMEPLAY_STARTED);
}

/*
 * Holds the portal pairs as two parallel lists and finds the partner of an end in either
 * direction. On awake an object claims the shared instance or destroys itself, and just the one
 * that stays reports a problem with its lists.
 */
#include "player/portalScript.h"

#include "platform/core/engine.h"

void portalScript::onAwake() {
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        binrun::engine().destroy(&gameObject());  // the first register stays
        return;
    }
    if (std::string problem = sceneProblem(); !problem.empty())
        binrun::gameLog(gameObject().path() + ": " + problem);
}

std::string portalScript::sceneProblem() const {
    if (listSecond.size() >= listFirst.size()) return "";
    return "portalScript.listSecond has " + std::to_string(listSecond.size()) + " ends, fewer than the " +
           std::to_string(listFirst.size()) + " of listFirst; the ends past them lead nowhere";
}

binrun::GameObject* portalScript::findAnother(const binrun::GameObject* first) const {
    // A null argument would otherwise match the null partner of an unpaired end and return that
    // end.
    if (!first) return nullptr;
    for (size_t i = 0; i < listFirst.size(); ++i) {
        // With three ends in the first list and two in the second, index 2 gets a null partner
        // instead of a read past the end.
        binrun::GameObject* partner = i < listSecond.size() ? listSecond[i].get() : nullptr;
        if (listFirst[i].get() == first) return partner;
        if (partner == first) return listFirst[i].get();
    }
    return nullptr;
}

void portalScript::reflect(binrun::Reflect<portalScript>& r) {
    r.staticField("instance", &instance);
    r.field("listFirst", &portalScript::listFirst);
    r.field("listSecond", &portalScript::listSecond);
}

#pragma once
// levelClickHandler: what a level button without an authored click list does when clicked. The level
// selection adds one to each such open button (and a call to it in the button's click list): it stores
// `lev` as the current level of the selection's mode and opens the shop. No click sound of its own.

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class levelSelection;

class levelClickHandler : public binrun::Component {
  public:
    int lev = 0;
    binrun::Ref<levelSelection> owner;

    void onClick();

    static void reflect(binrun::Reflect<levelClickHandler>& r);
};

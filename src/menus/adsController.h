#pragma once
// adsController: the start scene's persistent object. The first one becomes `instance`, survives every
// later scene load and, with `next` set, loads the main menu one second of game time after its
// creation. A copy brought by a later load of the start scene removes its own object at creation and
// schedules nothing. It also owns the new-games canvas, hidden at creation.

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class adsController : public binrun::Component {
  public:
    static inline binrun::Ref<adsController> instance;

    bool next = false;
    binrun::ObjectRef newGameCanvas;

    void onAwake() override;

    void newGameActive(bool v);
    void next1();

    static void reflect(binrun::Reflect<adsController>& r);
};

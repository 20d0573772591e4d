#pragma once
// check1: the start-up diagnostic. At start it logs the stored mode and the levels of modes 1 to 3,
// one number a line, then runs the first-run initialisation.

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class check1 : public binrun::Component {
  public:
    void onStart() override;
    static void reflect(binrun::Reflect<check1>&) {}

  private:
    void init1();  // the first-run initialisation alone; nothing calls it
};

#pragma once
// nextSceneLoad: for a splash or loading scene. At creation it runs the progress record's first-run
// initialisation; at start it waits |delay_to_load| + 0.01 s of game time, then loads the next scene
// in build order (the active build index + 1). The scene carrying it needs a successor.

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/sequence.h"

class nextSceneLoad : public binrun::Component {
  public:
    float delay_to_load = 0;  // seconds; the sign is ignored

    void onAwake() override;
    void onStart() override;

    // The wait before the load.
    float waitSeconds() const;

    static void reflect(binrun::Reflect<nextSceneLoad>& r);

  private:
    binrun::Sequence loadNext();
};

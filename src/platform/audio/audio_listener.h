#pragma once
// AudioListener: where the game hears from (normally on the main camera). Its static volume is the
// global listener volume: 0 silences every sound of the game.

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace binrun {

class AudioListener : public Component {
  public:
    void onEnable() override;
    void onDisable() override;
    static float volume();
    static void setVolume(float v);
    static void reflect(Reflect<AudioListener>&) {}
};

}  // namespace binrun

#pragma once
// blinkEffectText: blinks the text widget of its object. At start it waits `delay` seconds of game time,
// then flips the text's enabled flag every `time` seconds for as long as the object stays active.
// Without a text on the object it does nothing. Deactivating the object ends the blinking for good.

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/sequence.h"
#include "platform/ui/text.h"

class blinkEffectText : public binrun::Component {
  public:
    float delay = 0;  // seconds before the first blink
    float time = 1;   // seconds of each shown or hidden phase

    void onStart() override;

    static void reflect(binrun::Reflect<blinkEffectText>& r);

  private:
    binrun::Sequence blinkStart();
    binrun::Sequence blink();

    binrun::Ref<binrun::Text> img;
};

#pragma once
// The task feedback's dialogue bar as the HUD drives it (moduleAfterEffects.instance.hideFB(v)),
// without the HUD depending on the feedback code.
//
// The call goes by name: when the scene has an active component registered as
// "moduleAfterEffects" (the last created one, as that component keeps the last instance), its
// operation "hideFB" is called with `shown`; with no such component nothing happens. The task
// feedback plugs in by registering that type with an operation hideFB(bool).

#include "platform/core/named_contract.h"

namespace level_run {

void setFeedbackBarShown(bool shown);

// moduleAfterEffects.hideFB(bool): checked at start-up and by --check-scenes.
extern const binrun::NamedContract kFeedbackBarContract;

}  // namespace level_run

/*
 * Ties each effect component to its registry name. The fields and operations are listed in each
 * component's own reflect, so a new field needs no change here, while a new component needs an
 * include and an add.
 */
#include "effects/effect_types.h"
#include "effects/blinkEffect.h"
#include "effects/blinkEffectText.h"
#include "effects/chevron_facing.h"
#include "effects/drawn_wheel.h"
#include "effects/enemySettingScript.h"
#include "effects/glimoGeneric.h"
#include "effects/mask_placement.h"
#include "effects/moduleAfterEffects.h"
#include "effects/paintChange.h"
#include "effects/randomTexture.h"
#include "effects/rotate_script.h"
#include "effects/scaleEffect.h"
#include "effects/soundManager.h"

void registerEffectTypes(binrun::Registry& r) {
    // The strings are what scene data names in "type", as in glimoGeneric's scene form, so they
    // must stay as they are even if a class is renamed.
    r.add<rotate_script>("rotate_script");
    r.add<mask_placement>("mask_placement");
    r.add<enemySettingScript>("enemySettingScript");
    r.add<paintChange>("paintChange");
    r.add<randomTexture>("randomTexture");
    r.add<soundManager>("soundManager");
    r.add<moduleAfterEffects>("moduleAfterEffects");
    r.add<blinkEffect>("blinkEffect");
    r.add<blinkEffectText>("blinkEffectText");
    r.add<scaleEffect>("scaleEffect");
    r.add<glimoGeneric>("glimoGeneric");
    r.add<ChevronFacing>("ChevronFacing");
    r.add<DrawnWheel>("DrawnWheel");
}

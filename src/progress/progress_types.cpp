/*
 * Adds the progress record, the globals and the start-up check to the type registry.
 */
#include "progress/progress_types.h"
#include "progress/check1.h"
#include "progress/playerPrefz.h"
#include "progress/statics_.h"

void registerProgressTypes(binrun::Registry& r) {
    r.add<playerPrefz>("playerPrefz");
    r.add<statics_>("statics_");
    r.add<check1>("check1");
}

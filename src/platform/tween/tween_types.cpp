/*
 * Makes Tweener known to the registry under its own name.
 */
#include "platform/tween/tween_types.h"

#include "platform/tween/tweener.h"

namespace binrun {

void registerTweenTypes(Registry& r) {
    r.add<Tweener>("Tweener");
}

}  // namespace binrun

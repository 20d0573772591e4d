/*
 * Gives each component type here the string name by which the registry knows it.
 */
#include "authoring/authoring_types.h"
#include "authoring/GUI_EXAMPLE.h"
#include "authoring/gizmoZ.h"
#include "authoring/traverseALL.h"

void registerAuthoringTypes(binrun::Registry& r) {
    r.add<traverseALL>("traverseALL");
    r.add<gizmoZ>("gizmoZ");
    r.add<GUI_EXAMPLE>("GUI_EXAMPLE");
}

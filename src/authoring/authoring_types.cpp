#include "authoring/authoring_types.h"

void registerAuthoringTypes(binrun::Registry&) {}

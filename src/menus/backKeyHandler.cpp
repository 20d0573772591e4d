/*
 * Walks the panel list in order when escape is released and handles the first open one, or runs
 * `otherwise`.
 */
#include "menus/backKeyHandler.h"

#include "platform/core/engine.h"

using namespace binrun;

void backKeyHandler::onUpdate() {
    if (engine().input().getKeyUp("escape")) goBack();
}

void backKeyHandler::goBack() {
    for (const openPanel& p : panels) {
        // An unset panel reference is skipped like a closed one.
        if (!p.panel || !p.panel->activeInHierarchy()) continue;
        if (p.close.empty())
            p.panel->setActive(false);
        else
            p.close.invoke();
        // Leaving here keeps `otherwise` for presses that find nothing open.
        return;
    }
    otherwise.invoke();
}

void backKeyHandler::reflect(Reflect<backKeyHandler>& r) {
    r.field("panels", &backKeyHandler::panels);
    r.field("otherwise", &backKeyHandler::otherwise);
    r.op("goBack", &backKeyHandler::goBack);
}

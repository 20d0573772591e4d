#pragma once
// backKeyHandler: the phone's back key (escape on desktop) on a screen with stacked panels. A press
// closes the top-most open panel; with none open it runs `otherwise` (for example, back to the previous
// screen). On-screen back buttons can call goBack() for the same step.
//
// `panels` lists the panels top-most first: {"panel": PATH, "close": EVENT LIST}. A panel counts as open
// while it is active in the hierarchy; an empty `close` list just deactivates it.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/event_list.h"

class backKeyHandler : public binrun::Component {
  public:
    struct openPanel {
        binrun::ObjectRef panel;
        binrun::EventList close;
        static void reflect(binrun::Reflect<openPanel>& r) {
            r.field("panel", &openPanel::panel);
            r.field("close", &openPanel::close);
        }
    };

    std::vector<openPanel> panels;
    binrun::EventList otherwise;

    void onUpdate() override;

    void goBack();

    static void reflect(binrun::Reflect<backKeyHandler>& r);
};

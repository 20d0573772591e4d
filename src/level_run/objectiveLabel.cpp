/*
 * Copies the objective text into the label when enabled and on every update, writing only when the
 * two differ.
 */
#include "level_run/objectiveLabel.h"

#include "platform/ui/text.h"
#include "progress/statics_.h"

void objectiveLabel::onEnable() {
    show();
}

void objectiveLabel::onUpdate() {
    show();
}

void objectiveLabel::show() {
    if (auto* text = getComponent<binrun::Text>(); text && text->text != statics_::levelObjective)
        text->text = statics_::levelObjective;
}

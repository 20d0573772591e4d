/*
 * Filters trigger entries by tag, checking that the other object exists first.
 */
#include "player/anyTrigger.h"

#include "platform/core/game_object.h"

void anyTrigger::onTriggerEnter(const binrun::Contact& contact) {
    if (contact.other && contact.other->tag == "Player") trigFunction.invoke();
}

#pragma once
// The garbage run's score as the level run reads it (checkpoints_game.instance.score), without the
// level run depending on the garbage run's code.
//
// The score is looked up by name: the last created active component registered as
// "checkpoints_game" (the garbage run keeps the last created instance), and its reflected field
// "score". The garbage run plugs in by registering that type with an int field "score"; nothing
// else is needed. A scene without the garbage run (or a component without that field) reads 0, so
// a time-out there records and shows a score of 0.

#include "platform/core/named_contract.h"

namespace level_run {

int garbageRunScore();

// checkpoints_game.score, an int: checked at start-up and by --check-scenes.
extern const binrun::NamedContract kRunScoreContract;

}  // namespace level_run

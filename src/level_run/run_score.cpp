#include "level_run/run_score.h"

#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace level_run {

int garbageRunScore() {
    const auto runs = binrun::engine().componentsOfType("checkpoints_game");
    if (runs.empty()) return 0;
    const binrun::Component* run = runs.back();
    const binrun::FieldInfo* field = run->type()->field("score");
    if (!field) return 0;
    const binrun::json value = field->save(run);
    return value.is_number() ? value.get<int>() : 0;
}

}  // namespace level_run

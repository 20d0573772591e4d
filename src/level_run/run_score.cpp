/*
 * Reads another component's field through reflection, taking both the type and the member name
 * from one contract, so the lookup and the contract cannot drift apart.
 */
#include "level_run/run_score.h"

#include "platform/core/checked.h"
#include "platform/core/engine.h"
#include "platform/core/reflection.h"

namespace level_run {

const binrun::NamedContract kRunScoreContract{
    "checkpoints_game",     "score", binrun::NamedContract::Kind::Field, typeid(int), binrun::ArgKind::None,
    "the level run's score"};

int garbageRunScore() {
    const auto runs = binrun::engine().componentsOfType(kRunScoreContract.type);
    if (runs.empty()) return 0;
    const binrun::Component* run = runs.back();
    const binrun::FieldInfo* field = run->type()->field(kRunScoreContract.member);
    if (!field) return 0;
    const binrun::json value = field->save(run);
    // A value that is not an integer, or is too large for an int, also reads as 0.
    return value.is_number_integer() ? binrun::checkedNarrow<int>(value.get<long long>()).value_or(0) : 0;
}

}  // namespace level_run

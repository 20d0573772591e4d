/*
 * Puts the level run's four component types into the registry under the names given here, and
 * hands out the two contracts describing what it reaches by name in other folders.
 */
#include "level_run/level_run_types.h"
#include "level_run/feedback_bar.h"
#include "level_run/gameController.h"
#include "level_run/gameUIController.h"
#include "level_run/objectiveLabel.h"
#include "level_run/run_score.h"
#include "level_run/timeController.h"

void registerLevelRunTypes(binrun::Registry& r) {
    r.add<objectiveLabel>("objectiveLabel");
    r.add<gameController>("gameController");
    r.add<timeController>("timeController");
    r.add<gameUIController>("gameUIController");
}

std::vector<binrun::NamedContract> levelRunContracts() {
    return {level_run::kRunScoreContract, level_run::kFeedbackBarContract};
}

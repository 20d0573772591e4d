#include "level_run/feedback_bar.h"

#include "platform/core/engine.h"

namespace level_run {

void setFeedbackBarShown(bool shown) {
    const auto feedback = binrun::engine().componentsOfType("moduleAfterEffects");
    if (feedback.empty()) return;
    binrun::engine().call(*feedback.back(), "hideFB", shown);
}

}  // namespace level_run

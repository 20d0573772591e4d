/*
 * Binds the HUD to the feedback bar by name alone: the contract holds the type and operation
 * names, and the lookup and the call both read them there.
 */
#include "level_run/feedback_bar.h"

#include "platform/core/engine.h"

namespace level_run {

const binrun::NamedContract kFeedbackBarContract{"moduleAfterEffects",
                                                 "hideFB",
                                                 binrun::NamedContract::Kind::Operation,
                                                 typeid(void),
                                                 binrun::ArgKind::Bool,
                                                 "the HUD's feedback bar"};

void setFeedbackBarShown(bool shown) {
    const auto feedback = binrun::engine().componentsOfType(kFeedbackBarContract.type);
    // back() is undefined on an empty list, hence this return.
    if (feedback.empty()) return;
    binrun::engine().call(*feedback.back(), kFeedbackBarContract.member, shown);
}

}  // namespace level_run

/*
 * Implements the calls a component makes on itself: switching on and off, delayed operations and
 * step sequences. Delayed calls are handed to the engine, while sequences are stored here and the
 * engine is only told that one started. Apart from setEnabled and isActiveAndEnabled, whatever
 * reaches the engine needs an owner.
 */
#include "platform/core/component.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace binrun {

// Owner, type, lifecycle flags and running sequences start afresh in the copy.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

ObjectRef Component::objectRef() const {
    return ObjectRef(owner_);
}

Engine& Component::engine() const {
    return owner_->engine();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_) owner_->engine().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::invoke(std::string_view operation, float delay) {
    engine().addInvoke(*this, operation, delay, 0);
}

void Component::invokeRepeating(std::string_view operation, float delay, float rate) {
    // A rate of 0 is what invoke() passes for a single call, so zero or less becomes one fixed
    // step.
    engine().addInvoke(*this, operation, delay, rate > 0 ? rate : GameTime::kFixedStep);
}

void Component::cancelInvoke(std::string_view operation) {
    // An empty name is ignored, because "" is what the overload without arguments passes.
    if (!operation.empty()) engine().cancelInvoke(*this, operation);
}

void Component::cancelInvoke() {
    engine().cancelInvoke(*this, "");
}

bool Component::isInvoking(std::string_view operation) const {
    return owner_->engine().isInvoking(*this, operation);
}

void Component::startSequence(std::string_view name, Sequence sequence) {
    // The first step has already run (sequences never suspend at their start).
    if (sequence.done() || destroyed_) return;
    sequences_.push_back({std::string(name), std::move(sequence)});
    engine().sequenceStarted(*this);
}

void Component::stopSequence(std::string_view name) {
    for (auto& s : sequences_) {
        if (s.name != name) continue;
        // Resetting a sequence inside its own step would destroy the coroutine that is still
        // executing, so it is only marked. The loop goes on, as several may share a name.
        if (&s.sequence == resuming_)
            s.stopRequested = true;
        else
            s.sequence.reset();
    }
}

void Component::stopAllSequences() {
    for (auto& s : sequences_) {
        if (&s.sequence == resuming_)
            s.stopRequested = true;
        else
            s.sequence.reset();
    }
}

bool Component::isRunning(std::string_view name) const {
    return std::any_of(sequences_.begin(), sequences_.end(), [&](const RunningSequence& s) {
        return s.name == name && !s.sequence.done() && !s.stopRequested;
    });
}

}  // namespace binrun

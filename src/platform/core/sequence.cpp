/*
 * Turns what a coroutine awaits into a SequenceWait in its promise, which ready() then checks
 * against the game time and frame count passed in; waits are measured from the current Engine's
 * clock, or from 0 without an engine.
 */
#include "platform/core/sequence.h"

#include <exception>

#include "platform/core/engine.h"

namespace binrun {

void Sequence::promise_type::unhandled_exception() {
    // A step that fails (a missing scene reference, say) ends its sequence; the owner logs it.
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        if (Engine* engine = Engine::current())
            engine->log().line(std::string("sequence stopped: ") + e.what());
    }
}

// Reads the promise through the handle, so an empty Sequence must be ruled out with done() first.
bool Sequence::ready(double time, long frame) const {
    const SequenceWait& w = handle_.promise().wait;
    switch (w.kind) {
        case WaitKind::None:
            return true;
        case WaitKind::Seconds:
            return time >= w.until;
        case WaitKind::Frame:
            // Strictly later: nextFrame() called in frame 10 is ready from frame 11.
            return frame > w.frame;
        case WaitKind::Until:
            return !w.predicate || w.predicate();
    }
    return true;
}

SequenceAwait wait(float seconds) {
    Engine* engine = Engine::current();
    const double now = engine ? engine->time().time : 0.0;
    return {SequenceWait{WaitKind::Seconds, now + seconds, 0, {}}};
}

SequenceAwait nextFrame() {
    Engine* engine = Engine::current();
    return {SequenceWait{WaitKind::Frame, 0, engine ? engine->time().frameCount : 0, {}}};
}

SequenceAwait until(std::function<bool()> predicate) {
    return {SequenceWait{WaitKind::Until, 0, 0, std::move(predicate)}};
}

}  // namespace binrun

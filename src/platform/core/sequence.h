#pragma once
// Step sequences: C++20 coroutines owned by a component.
//
//   Sequence checkpoints_game::nextI() {
//       score += 1;
//       co_await wait(4.0f);      // 4 s of game time
//       ...
//   }
//   startSequence("nextI", nextI());
//
// The first step runs inside the call that creates the coroutine (it never suspends at its start).
// Awaitables: wait(seconds) of game time, nextFrame(), until(predicate) tested once per frame after
// the update pass. The owning component keeps the coroutine frame and destroys it when the sequence is
// stopped by name, when its object is deactivated or destroyed, or when the component is destroyed.
//
// g++ 12 has bugs with temporaries and capturing lambdas inside co_await expressions: co_await only
// these plain awaitables, and build an until() predicate in a local variable before awaiting it.

#include <coroutine>
#include <functional>
#include <utility>

namespace binrun {

enum class WaitKind { None, Seconds, Frame, Until };

struct SequenceWait {
    WaitKind kind = WaitKind::None;
    double until = 0;  // game time at which a Seconds wait ends
    long frame = 0;    // frame after which a Frame wait ends
    std::function<bool()> predicate;
};

class Sequence {
  public:
    struct promise_type {
        SequenceWait wait;
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    // True when the sequence's current wait is over; `time` is game time, `frame` the frame count.
    bool ready(double time, long frame) const;
    void resume() { handle_.resume(); }
    const SequenceWait& wait() const { return handle_.promise().wait; }
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

  private:
    Handle handle_;
};

// Awaitable that records what the sequence waits for in its promise.
struct SequenceAwait {
    SequenceWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

SequenceAwait wait(float seconds);
SequenceAwait nextFrame();
SequenceAwait until(std::function<bool()> predicate);

}  // namespace binrun

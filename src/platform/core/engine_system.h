#pragma once
// A subsystem the engine calls at fixed points of its frame (physics, audio, UI, rendering).

namespace binrun {

class Engine;

class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    // After every component's onFixedUpdate of a physics step: step the world, then deliver contacts.
    virtual void fixedStep(Engine&) {}
    // The IK pass, after the delayed calls and step sequences (the animation system poses and
    // solves its animators here, calling their objects' onAnimatorIK through Engine::animatorIK).
    virtual void ikPass(Engine&) {}
    // After onLateUpdate: submit what is drawn and heard this frame.
    virtual void draw(Engine&) {}
    // After deferred destruction and any scene load of the frame.
    virtual void frameEnd(Engine&) {}
};

}  // namespace binrun

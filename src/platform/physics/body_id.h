#pragma once

#include <cstdint>

namespace binrun {

/// A handle to a body of a `PhysicsWorld`. It carries a generation, so an id kept after its body was
/// removed never names the body that later reuses the slot: the world reads it as gone.
/// A default-constructed id names nothing (and, where a second body is asked for, means "the world").
struct BodyId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    bool isNone() const { return generation == 0; }
    friend bool operator==(BodyId, BodyId) = default;
};

/// A handle to a joint, with the same generation rule as `BodyId`.
struct JointId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    bool isNone() const { return generation == 0; }
    friend bool operator==(JointId, JointId) = default;
};

}  // namespace binrun

#pragma once

#include <cassert>
#include <cstdint>
#include <initializer_list>

namespace binrun {

/// Physics layers are 0..31, as in the scenes; every collider sits on exactly one.
inline constexpr int kLayerCount = 32;

/// A set of physics layers, one bit per layer. Used by queries (which layers a ray may hit) and by the
/// layer collision table. A plain value: copy it freely.
struct LayerMask {
    std::uint32_t bits = 0;

    static constexpr LayerMask none() { return LayerMask{0u}; }
    static constexpr LayerMask all() { return LayerMask{0xffffffffu}; }
    static constexpr LayerMask only(int layer) { return none().with(layer); }
    static constexpr LayerMask of(std::initializer_list<int> layers) {
        LayerMask mask;
        for (int layer : layers) mask = mask.with(layer);
        return mask;
    }

    constexpr LayerMask with(int layer) const {
        assert(layer >= 0 && layer < kLayerCount && "physics layers are 0..31");
        return LayerMask{bits | (1u << layer)};
    }
    constexpr LayerMask without(int layer) const {
        assert(layer >= 0 && layer < kLayerCount && "physics layers are 0..31");
        return LayerMask{bits & ~(1u << layer)};
    }
    constexpr bool contains(int layer) const {
        return layer >= 0 && layer < kLayerCount && (bits & (1u << layer)) != 0;
    }
    constexpr bool empty() const { return bits == 0; }

    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

}  // namespace binrun

#pragma once
// Layer masks in scene files: either the bits as one integer (2048 = layer 11) or a list of layer
// numbers ([11, 12]). They are saved as the integer.

#include "platform/core/codec.h"
#include "platform/physics/layer_mask.h"

namespace binrun {

template <>
struct Codec<LayerMask> {
    static json save(const LayerMask& mask) { return mask.bits; }
    static std::string load(const json& v, LayerMask& out, LoadContext&) {
        if (v.is_number_integer() || v.is_number_unsigned()) {
            const std::optional<std::uint32_t> bits =
                v.is_number_unsigned() ? checkedNarrow<std::uint32_t>(v.get<std::uint64_t>())
                                       : checkedNarrow<std::uint32_t>(v.get<std::int64_t>());
            if (!bits) return "a layer mask's bits are 0..4294967295";
            out = LayerMask{*bits};
            return "";
        }
        if (v.is_array()) {
            LayerMask mask;
            for (const json& layer : v) {
                if (!layer.is_number_integer() || layer.get<long long>() < 0 ||
                    layer.get<long long>() >= kLayerCount)
                    return "a layer mask lists layers 0..31, got " + layer.dump();
                mask = mask.with(layer.get<int>());
            }
            out = mask;
            return "";
        }
        return "expected a layer mask (an integer of bits or a list of layers), got " + jsonTypeName(v);
    }
};

}  // namespace binrun

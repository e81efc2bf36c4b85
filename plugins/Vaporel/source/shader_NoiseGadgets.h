#pragma once
// The rule by which the shaders' dialogs enable the gadgets of the noise parameters for the noise
// type of the record: the detail and its companion, and the noise option's check box.

#include <array>
#include <cstdint>

#include "shader_GadgetTable.h"
#include "shader_NoiseTypes.h"

namespace vaporel {

template <typename S>
constexpr std::array<EnablingRule<S>, 3> NoiseGadgetRules(int32_t optionGadget, int32_t companionGadget,
                                                          int32_t detailGadget) {
    constexpr auto detail = [](const S& s) -> int32_t { return NoiseTypeTakesDetail(s.noiseType) ? 1 : 0; };
    return {{{companionGadget, detail}, {detailGadget, detail}, {optionGadget, [](const S& s) -> int32_t {
                                                                     return NoiseTypeTakesOption(s.noiseType) ? 1 : 0;
                                                                 }}}};
}

}  // namespace vaporel

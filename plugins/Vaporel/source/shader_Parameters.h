#pragma once
// A shader's parameter exchange (slot 9) driven by its table of parameters: each parameter's id,
// field and kind, in the order in which the host receives the values and the kinds.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "shader_FieldGroups.h"
#include "shader_Fields.h"
#include "shader_Protocol.h"

namespace vaporel {

inline constexpr int32_t kIntegerKind = 1;
inline constexpr int32_t kRealKind = 2;

template <typename S>
struct Parameter {
    int32_t id;
    Field<S> field;
    int32_t kind;
};

// 1 for integers and switches, 2 for reals and vectors.
template <typename S>
constexpr int32_t KindOf(const Field<S>& field) {
    const bool integer =
        std::holds_alternative<int32_t S::*>(field.member) || std::holds_alternative<GradientWord<S>>(field.member);
    return integer ? kIntegerKind : kRealKind;
}

// A parameter of the kind its type gives.
template <typename S>
constexpr Parameter<S> P(int32_t id, Field<S> field) {
    return {id, field, KindOf(field)};
}

// The knots of an embedded gradient as parameters, knot by knot: the colour, position and midpoint
// of knot k under colorIds + k, positionIds + k and midpointIds + k, for all 50 knots.
template <typename S>
constexpr std::array<Parameter<S>, 3 * kMaxGradientKnots> KnotParameters(Gradient S::*gradient, int32_t colorIds,
                                                                        int32_t positionIds, int32_t midpointIds) {
    std::array<Parameter<S>, 3 * kMaxGradientKnots> rows{};
    for (int32_t k = 0; k < kMaxGradientKnots; ++k) {
        rows[3 * k] = P(colorIds + k, Knot(gradient, k, KnotPart::kColor));
        rows[3 * k + 1] = P(positionIds + k, Knot(gradient, k, KnotPart::kPosition));
        rows[3 * k + 2] = P(midpointIds + k, Knot(gradient, k, KnotPart::kMidpoint));
    }
    return rows;
}

// A specular layer's nine parameters from the base id: option, colour, brightness, then from base + 4
// strength, size, contrast, spare, edge strength and edge falloff.
template <typename S>
constexpr std::array<Parameter<S>, 9> SpecularLayerParameters(const SpecularLayer<S>& l, int32_t base) {
    return {{P(base, Long(l.option)), P(base + 1, Vec(l.color)), P(base + 2, Real(l.brightness)),
             P(base + 4, Real(l.strength)), P(base + 5, Real(l.size)), P(base + 6, Real(l.contrast)),
             P(base + 7, Real(l.spare)), P(base + 8, Real(l.edgeStrength)), P(base + 9, Real(l.edgeFalloff))}};
}

// The three specular layers, their bases 16 ids apart.
template <typename S>
constexpr auto SpecularLayerParameters(int32_t firstBase) {
    constexpr const std::array<SpecularLayer<S>, 3>& layers = kShadingFields<S>.specular;
    return Concatenated(SpecularLayerParameters(layers[0], firstBase), SpecularLayerParameters(layers[1], firstBase + 16),
                        SpecularLayerParameters(layers[2], firstBase + 32));
}

// A diffuse layer's six parameters from the base id: colour, brightness, then from base + 3 model,
// roughness, amount and contrast.
template <typename S>
constexpr std::array<Parameter<S>, 6> DiffuseLayerParameters(const DiffuseLayer<S>& l, int32_t base) {
    return {{P(base, Vec(l.color)), P(base + 1, Real(l.brightness)), P(base + 3, Long(l.model)),
             P(base + 4, Real(l.roughness)), P(base + 5, Real(l.amount)), P(base + 6, Real(l.contrast))}};
}

template <typename S, std::size_t N>
class ParameterTable {
public:
    constexpr explicit ParameterTable(const std::array<Parameter<S>, N>& rows) : rows_(rows) {
        for (std::size_t row = 0; row < N; ++row) byId_[row] = {rows[row].id, row};
        std::ranges::sort(byId_);
    }

    // The parameter under the id; null for an id that names none.
    constexpr const Parameter<S>* Find(int32_t id) const {
        const auto found = std::ranges::lower_bound(byId_, std::pair<int32_t, std::size_t>{id, 0});
        return found != byId_.end() && found->first == id ? &rows_[found->second] : nullptr;
    }

    // Walks the container, not the table: values apply in the container's order, other ids pass.
    void SetFrom(S& settings, const hvx7::BaseContainer& values) const {
        for (int32_t index = 0;; ++index) {
            const int32_t id = values.IdAtIndex(index);
            if (id == -1) return;
            if (const Parameter<S>* parameter = Find(id)) SetFromContainer(settings, parameter->field, values, id);
        }
    }
    // Every parameter under its id, moved by `idOffset` (a record's second layer).
    void PutValues(const S& settings, hvx7::BaseContainer& values, int32_t idOffset = 0) const {
        for (const Parameter<S>& parameter : rows_) {
            PutIntoContainer(settings, parameter.field, values, parameter.id + idOffset);
        }
    }
    void PutKinds(hvx7::BaseContainer& kinds, int32_t idOffset = 0) const {
        for (const Parameter<S>& parameter : rows_) kinds.WriteLong(parameter.id + idOffset, parameter.kind);
    }

private:
    std::array<Parameter<S>, N> rows_;
    std::array<std::pair<int32_t, std::size_t>, N> byId_{};
};

// Slot 9's work for a record whose parameters the table lists and whose environment channel takes
// message 112004; `withoutRecord` answers for a block without record.
template <typename S, const auto& Table, int32_t withoutRecord = 1>
constexpr ParameterExchange<S> kTableExchange = {
    [](S& settings, const hvx7::BaseContainer& values) { Table.SetFrom(settings, values); },
    [](const S& settings, hvx7::BaseContainer& values) { Table.PutValues(settings, values); },
    [](hvx7::BaseContainer& kinds) { Table.PutKinds(kinds); },
    [](const S& settings) { return settings.environmentChannel; },
    withoutRecord,
};

}  // namespace vaporel

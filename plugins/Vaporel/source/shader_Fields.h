#pragma once
// A field of a settings record as the stored stream, the record comparison, the copy and the
// parameter exchange see it: the member and the type it travels as. Each shader describes its record
// once, as tables of these, and the shared code below does the four jobs.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>

#include "_api_v7/hvx_basecontainer.h"
#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_serialfile.h"
#include "shader_Gradient.h"
#include "shader_Jitter.h"
#include "shader_Protocol.h"

namespace vaporel {

// A word of a gradient the record embeds (its mode, knot count or active knot), travelling as a long.
// Set from a container it keeps the gradient valid (KeepGradientValid).
template <typename S>
struct GradientWord {
    Gradient S::*gradient;
    int32_t Gradient::*word;
};

// The colour, position or midpoint of one knot of an embedded gradient; it travels only through the
// parameter exchange.
enum class KnotPart : int32_t { kColor, kPosition, kMidpoint };
template <typename S>
struct GradientKnotPart {
    Gradient S::*gradient;
    int32_t knot;
    KnotPart part;
};

// Values an older stored version holds that no field takes: read and dropped; the kinds are 'l'
// (long), 'r' (real) and 'v' (vector).
struct SkippedValues {
    const char* kinds;
};

// A `Gradient S::*` member stands for the knots in use of the gradient, then their draw order: in the
// stream the knot count's worth of each (colour, position and midpoint per knot, a long per draw
// order value), compared and copied as far as they are in use.
template <typename S>
struct Field {
    std::variant<int32_t S::*, float S::*, Vector S::*, JitterTable S::*, v7::ChannelObject* S::*, Gradient S::*,
                 GradientWord<S>, GradientKnotPart<S>, SkippedValues, uint8_t S::*, Matrix3x4 S::*>
        member;
    bool boolean = false;  // an integer field that travels as a bool; a vector that is stored as three reals
};

template <typename S>
constexpr Field<S> Long(int32_t S::*member) {
    return {member};
}
template <typename S>
constexpr Field<S> Long(Gradient S::*gradient, int32_t Gradient::*word) {
    return {GradientWord<S>{gradient, word}};
}
template <typename S>
constexpr Field<S> Bool(int32_t S::*member) {
    return {member, true};
}
template <typename S>
constexpr Field<S> Real(float S::*member) {
    return {member};
}
template <typename S>
constexpr Field<S> Vec(Vector S::*member) {
    return {member};
}
template <typename S>
constexpr Field<S> Reals(Vector S::*member) {
    return {member, true};
}
template <typename S>
constexpr Field<S> Char(uint8_t S::*member) {
    return {member};
}
template <typename S>
constexpr Field<S> Matrix(Matrix3x4 S::*member) {
    return {member};
}
template <typename S>
constexpr Field<S> Reals(JitterTable S::*member) {
    return {member};
}
template <typename S>
constexpr Field<S> Channel(v7::ChannelObject* S::*member) {
    return {member};
}
template <typename S>
constexpr Field<S> Knots(Gradient S::*gradient) {
    return {gradient};
}
template <typename S>
constexpr Field<S> Knot(Gradient S::*gradient, int32_t knot, KnotPart part) {
    return {GradientKnotPart<S>{gradient, knot, part}};
}
template <typename S>
constexpr Field<S> Skipped(const char* kinds) {
    return {SkippedValues{kinds}};
}

// The tables one after the other.
template <typename T, std::size_t... N>
constexpr std::array<T, (N + ...)> Concatenated(const std::array<T, N>&... parts) {
    std::array<T, (N + ...)> whole{};
    std::size_t at = 0;
    ((std::ranges::copy(parts, whole.begin() + at), at += N), ...);
    return whole;
}

namespace fields {

template <typename... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

inline bool SameVector(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool SameMatrix(const Matrix3x4& a, const Matrix3x4& b) {
    return SameVector(a.offset, b.offset) && SameVector(a.xAxis, b.xAxis) && SameVector(a.yAxis, b.yAxis) &&
           SameVector(a.zAxis, b.zAxis);
}

bool WriteKnots(hvx7::SerialFile& file, const Gradient& gradient);
// Fails, reading nothing, for a knot count outside 0..50; brings what was read back to the
// gradient's invariants.
bool ReadKnots(hvx7::SerialFile& file, Gradient& gradient);
bool SameKnots(const Gradient& a, const Gradient& b);
void CopyKnots(const Gradient& source, Gradient& destination);
bool WriteSkipped(hvx7::SerialFile& file, const SkippedValues& skipped);
bool ReadSkipped(hvx7::SerialFile& file, const SkippedValues& skipped);

}  // namespace fields

// The stored stream: one typed value, all the table's values from index 0, the channel through the
// host's channel service, or the gradient's knots in use. False when the file failed. Reading the
// channel replaces it by a new one; false, the old one kept, when none can be made.
template <typename S>
bool WriteField(hvx7::SerialFile& file, const S& settings, const Field<S>& field) {
    using fields::Overloaded;
    return std::visit(
        Overloaded{
            [&](int32_t S::*m) { return field.boolean ? file.WriteBool(settings.*m) : file.WriteLong(settings.*m); },
            [&](float S::*m) { return file.WriteReal(settings.*m); },
            [&](Vector S::*m) {
                const Vector& v = settings.*m;
                if (field.boolean) return file.WriteReal(v.x) && file.WriteReal(v.y) && file.WriteReal(v.z);
                return file.WriteVector(v);
            },
            [&](JitterTable S::*m) {
                return std::ranges::all_of(settings.*m, [&](float value) { return file.WriteReal(value); });
            },
            [&](uint8_t S::*m) { return file.WriteChar(settings.*m); },
            [&](Matrix3x4 S::*m) { return file.WriteMatrix(settings.*m); },
            [&](v7::ChannelObject* S::*m) { return hvx7::BaseChannel::WriteToFile(file, settings.*m) == 1; },
            [&](Gradient S::*m) { return fields::WriteKnots(file, settings.*m); },
            [&](GradientWord<S> w) { return file.WriteLong((settings.*w.gradient).*w.word); },
            [](GradientKnotPart<S>) { return true; },
            [&](SkippedValues skipped) { return fields::WriteSkipped(file, skipped); },
        },
        field.member);
}

template <typename S>
bool ReadField(hvx7::SerialFile& file, S& settings, const Field<S>& field) {
    using fields::Overloaded;
    return std::visit(
        Overloaded{
            [&](int32_t S::*m) {
                if (field.boolean) return file.ReadBool(&(settings.*m));
                return file.ReadLong(&(settings.*m));
            },
            [&](float S::*m) { return file.ReadReal(&(settings.*m)); },
            [&](Vector S::*m) {
                Vector& v = settings.*m;
                if (field.boolean) return file.ReadReal(&v.x) && file.ReadReal(&v.y) && file.ReadReal(&v.z);
                return file.ReadVector(&v);
            },
            [&](JitterTable S::*m) {
                return std::ranges::all_of(settings.*m, [&](float& value) { return file.ReadReal(&value); });
            },
            [&](uint8_t S::*m) { return file.ReadChar(&(settings.*m)); },
            [&](Matrix3x4 S::*m) { return file.ReadMatrix(&(settings.*m)); },
            [&](v7::ChannelObject* S::*m) { return hvx7::BaseChannel::ReadFromFile(file, &(settings.*m)) == 1; },
            [&](Gradient S::*m) { return fields::ReadKnots(file, settings.*m); },
            [&](GradientWord<S> w) { return file.ReadLong(&((settings.*w.gradient).*w.word)); },
            [](GradientKnotPart<S>) { return true; },
            [&](SkippedValues skipped) { return fields::ReadSkipped(file, skipped); },
        },
        field.member);
}

// Equal values: integers by value, reals by exact comparison, vectors by component, tables entry by
// entry, channels by the host's channel comparison, gradients by their knots in use and draw order.
template <typename S>
bool SameField(const S& a, const S& b, const Field<S>& field) {
    using fields::Overloaded;
    return std::visit(Overloaded{
                          [&](int32_t S::*m) { return a.*m == b.*m; },
                          [&](float S::*m) { return a.*m == b.*m; },
                          [&](Vector S::*m) { return fields::SameVector(a.*m, b.*m); },
                          [&](JitterTable S::*m) { return std::ranges::equal(a.*m, b.*m); },
                          [&](uint8_t S::*m) { return a.*m == b.*m; },
                          [&](Matrix3x4 S::*m) { return fields::SameMatrix(a.*m, b.*m); },
                          [&](v7::ChannelObject* S::*m) { return hvx7::BaseChannel::IsEqual(a.*m, b.*m) == 1; },
                          [&](Gradient S::*m) { return fields::SameKnots(a.*m, b.*m); },
                          [&](GradientWord<S> w) { return (a.*w.gradient).*w.word == (b.*w.gradient).*w.word; },
                          [](auto) { return true; },
                      },
                      field.member);
}

// Copies the value; a channel is left alone (a copy needs a clone of it).
template <typename S>
void CopyField(const S& source, S& destination, const Field<S>& field) {
    using fields::Overloaded;
    std::visit(Overloaded{
                   [&](int32_t S::*m) { destination.*m = source.*m; },
                   [&](float S::*m) { destination.*m = source.*m; },
                   [&](Vector S::*m) { destination.*m = source.*m; },
                   [&](JitterTable S::*m) { std::ranges::copy(source.*m, destination.*m); },
                   [&](uint8_t S::*m) { destination.*m = source.*m; },
                   [&](Matrix3x4 S::*m) { destination.*m = source.*m; },
                   [&](Gradient S::*m) { fields::CopyKnots(source.*m, destination.*m); },
                   [&](GradientWord<S> w) { (destination.*w.gradient).*w.word = (source.*w.gradient).*w.word; },
                   [](auto) {},
               },
               field.member);
}

// The parameter exchange: the container's value under the id, as the field's type reads it (0 and
// the empty vector for a missing value), stored as read but for bounded integers and a gradient's
// words, which keep the gradient valid; and the field's value put under the id. Tables and channels do not travel.
template <typename S>
void SetFromContainer(S& settings, const Field<S>& field, const hvx7::BaseContainer& values, int32_t id) {
    using fields::Overloaded;
    std::visit(Overloaded{
                   [&](int32_t S::*m) {
                       settings.*m = field.boolean ? values.ReadBool(id, false) : values.ReadLong(id, 0);
                   },
                   [&](float S::*m) { settings.*m = values.ReadReal(id, 0.0f); },
                   [&](Vector S::*m) { settings.*m = values.ReadVector(id, Vector{}); },
                   [&](GradientWord<S> w) {
                       Gradient& gradient = settings.*w.gradient;
                       gradient.*w.word = values.ReadLong(id, 0);
                       KeepGradientValid(gradient);
                   },
                   [&](GradientKnotPart<S> k) {
                       GradientKnot& knot = (settings.*k.gradient).knots[k.knot];
                       if (k.part == KnotPart::kColor) knot.color = values.ReadVector(id, Vector{});
                       else if (k.part == KnotPart::kPosition) knot.position = values.ReadReal(id, 0.0f);
                       else knot.midpoint = values.ReadReal(id, 0.0f);
                   },
                   [](auto) {},
               },
               field.member);
}

template <typename S>
void PutIntoContainer(const S& settings, const Field<S>& field, hvx7::BaseContainer& values, int32_t id) {
    using fields::Overloaded;
    std::visit(Overloaded{
                   [&](int32_t S::*m) {
                       if (field.boolean) values.WriteBool(id, settings.*m != 0);
                       else values.WriteLong(id, settings.*m);
                   },
                   [&](float S::*m) { values.WriteReal(id, settings.*m); },
                   [&](Vector S::*m) { values.WriteVector(id, settings.*m); },
                   [&](GradientWord<S> w) { values.WriteLong(id, (settings.*w.gradient).*w.word); },
                   [&](GradientKnotPart<S> k) {
                       const GradientKnot& knot = (settings.*k.gradient).knots[k.knot];
                       if (k.part == KnotPart::kColor) values.WriteVector(id, knot.color);
                       else values.WriteReal(id, k.part == KnotPart::kPosition ? knot.position : knot.midpoint);
                   },
                   [](auto) {},
               },
               field.member);
}

}  // namespace vaporel

#pragma once
// A field of a settings record as the stored stream, the record comparison, the copy and the
// parameter exchange see it: the member and the type it travels as. Each shader describes its record
// once, as tables of these, and the shared code below does the four jobs.

#include <algorithm>
#include <cstdint>
#include <variant>

#include "_api_v7/hvx_basecontainer.h"
#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_serialfile.h"
#include "shader_Jitter.h"
#include "shader_Protocol.h"

namespace vaporel {

template <typename S>
struct Field {
    std::variant<int32_t S::*, float S::*, Vector S::*, JitterTable S::*, v7::ChannelObject* S::*> member;
    bool boolean = false;  // an integer field that travels as a bool
};

template <typename S>
constexpr Field<S> Long(int32_t S::*member) {
    return {member};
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
constexpr Field<S> Reals(JitterTable S::*member) {
    return {member};
}
template <typename S>
constexpr Field<S> Channel(v7::ChannelObject* S::*member) {
    return {member};
}

namespace fields {

template <typename... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};

inline bool SameVector(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace fields

// The stored stream: one typed value, all the table's values from index 0, or the channel through
// the host's channel service. False when the file failed. Reading the channel replaces it by a new
// one; false, the old one kept, when none can be made.
template <typename S>
bool WriteField(hvx7::SerialFile& file, const S& settings, const Field<S>& field) {
    using fields::Overloaded;
    return std::visit(
        Overloaded{
            [&](int32_t S::*m) { return field.boolean ? file.WriteBool(settings.*m) : file.WriteLong(settings.*m); },
            [&](float S::*m) { return file.WriteReal(settings.*m); },
            [&](Vector S::*m) { return file.WriteVector(settings.*m); },
            [&](JitterTable S::*m) {
                return std::ranges::all_of(settings.*m, [&](float value) { return file.WriteReal(value); });
            },
            [&](v7::ChannelObject* S::*m) { return hvx7::BaseChannel::WriteToFile(file, settings.*m) == 1; },
        },
        field.member);
}

template <typename S>
bool ReadField(hvx7::SerialFile& file, S& settings, const Field<S>& field) {
    using fields::Overloaded;
    return std::visit(
        Overloaded{
            [&](int32_t S::*m) { return field.boolean ? file.ReadBool(&(settings.*m)) : file.ReadLong(&(settings.*m)); },
            [&](float S::*m) { return file.ReadReal(&(settings.*m)); },
            [&](Vector S::*m) { return file.ReadVector(&(settings.*m)); },
            [&](JitterTable S::*m) {
                return std::ranges::all_of(settings.*m, [&](float& value) { return file.ReadReal(&value); });
            },
            [&](v7::ChannelObject* S::*m) { return hvx7::BaseChannel::ReadFromFile(file, &(settings.*m)) == 1; },
        },
        field.member);
}

// Equal values: integers by value, reals by exact comparison, vectors by component, tables entry by
// entry, channels by the host's channel comparison.
template <typename S>
bool SameField(const S& a, const S& b, const Field<S>& field) {
    using fields::Overloaded;
    return std::visit(Overloaded{
                          [&](int32_t S::*m) { return a.*m == b.*m; },
                          [&](float S::*m) { return a.*m == b.*m; },
                          [&](Vector S::*m) { return fields::SameVector(a.*m, b.*m); },
                          [&](JitterTable S::*m) { return std::ranges::equal(a.*m, b.*m); },
                          [&](v7::ChannelObject* S::*m) { return hvx7::BaseChannel::IsEqual(a.*m, b.*m) == 1; },
                      },
                      field.member);
}

// Copies the value; a channel is left alone (a copy needs a clone of it).
template <typename S>
void CopyField(const S& source, S& destination, const Field<S>& field) {
    using fields::Overloaded;
    std::visit(Overloaded{
                   [&](JitterTable S::*m) { std::ranges::copy(source.*m, destination.*m); },
                   [](v7::ChannelObject* S::*) {},
                   [&](auto m) { destination.*m = source.*m; },
               },
               field.member);
}

// The parameter exchange: the container's value under the id, as the field's type reads it (0 and
// the empty vector for a missing value), stored as read; and the field's value put under the id.
// Tables and channels do not travel.
template <typename S>
void SetFromContainer(S& settings, const Field<S>& field, const hvx7::BaseContainer& values, int32_t id) {
    using fields::Overloaded;
    std::visit(Overloaded{
                   [&](int32_t S::*m) {
                       settings.*m = field.boolean ? values.ReadBool(id, false) : values.ReadLong(id, 0);
                   },
                   [&](float S::*m) { settings.*m = values.ReadReal(id, 0.0f); },
                   [&](Vector S::*m) { settings.*m = values.ReadVector(id, Vector{}); },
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
                   [](auto) {},
               },
               field.member);
}

}  // namespace vaporel

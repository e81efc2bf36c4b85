/*
 * Carries out every operation on a single record field by visiting the member pointer held in its
 * Field, so code that walks a list of fields needs no knowledge of their types. Writing and
 * reading report failure through a bool, and both must treat a type alike or a stored stream no
 * longer lines up. The container functions handle integers, reals and vectors and pass over tables
 * and channels. The boolean flag changes how an integer travels, not how it is held, compared or
 * copied.
 */
#include "TOVRA_Fields.h"

#include <algorithm>

#include "_api_v7/hvx_channel.h"

namespace vaporel::tovra {
namespace {

// Merges the call operators of several lambdas into one overload set, so std::visit picks the
// lambda by the type of the member pointer.
template <typename... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};

using S = TovraSettings;
using ChannelMember = v7::ChannelObject* S::*;

// Exact comparison without tolerance: a component that is NaN makes a vector unequal even to
// itself.
bool SameVector(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

bool WriteField(hvx7::SerialFile& file, const S& settings, const Field& field) {
    return std::visit(
        Overloaded{
            [&](int32_t S::*m) { return field.boolean ? file.WriteBool(settings.*m) : file.WriteLong(settings.*m); },
            [&](float S::*m) { return file.WriteReal(settings.*m); },
            [&](Vector S::*m) { return file.WriteVector(settings.*m); },
            [&](JitterTable S::*m) {
                // Stops at the first value that fails, so the entries after it are not written.
                return std::ranges::all_of(settings.*m, [&](float value) { return file.WriteReal(value); });
            },
            [&](ChannelMember m) { return hvx7::BaseChannel::WriteToFile(file, settings.*m) == 1; },
        },
        field.member);
}

bool ReadField(hvx7::SerialFile& file, S& settings, const Field& field) {
    return std::visit(
        Overloaded{
            [&](int32_t S::*m) { return field.boolean ? file.ReadBool(&(settings.*m)) : file.ReadLong(&(settings.*m)); },
            [&](float S::*m) { return file.ReadReal(&(settings.*m)); },
            [&](Vector S::*m) { return file.ReadVector(&(settings.*m)); },
            [&](JitterTable S::*m) {
                // Entries are taken by reference because they are filled in place. Those read
                // before a failure keep their new values.
                return std::ranges::all_of(settings.*m, [&](float& value) { return file.ReadReal(&value); });
            },
            [&](ChannelMember m) { return hvx7::BaseChannel::ReadFromFile(file, &(settings.*m)) == 1; },
        },
        field.member);
}

bool SameField(const S& a, const S& b, const Field& field) {
    // Integers are compared as held even when flagged boolean: 1 and 2 differ here, although
    // PutIntoContainer sends both as true.
    return std::visit(Overloaded{
                          [&](int32_t S::*m) { return a.*m == b.*m; },
                          [&](float S::*m) { return a.*m == b.*m; },
                          [&](Vector S::*m) { return SameVector(a.*m, b.*m); },
                          [&](JitterTable S::*m) { return std::ranges::equal(a.*m, b.*m); },
                          [&](ChannelMember m) { return hvx7::BaseChannel::IsEqual(a.*m, b.*m) == 1; },
                      },
                      field.member);
}

void CopyField(const S& source, S& destination, const Field& field) {
    // Arrays cannot be assigned, so the table needs its own copy. The exact channel overload wins
    // over the generic one, which would otherwise copy the pointer and leave two records sharing
    // one channel.
    std::visit(Overloaded{
                   [&](JitterTable S::*m) { std::ranges::copy(source.*m, destination.*m); },
                   [](ChannelMember) {},
                   [&](auto m) { destination.*m = source.*m; },
               },
               field.member);
}

void SetFromContainer(S& settings, const Field& field, const hvx7::BaseContainer& values, int32_t id) {
    // An id that is absent overwrites the member with zero, so a caller wanting to keep the old
    // value must check for the id first. The generic overload ignores tables and channels.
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

void PutIntoContainer(const S& settings, const Field& field, hvx7::BaseContainer& values, int32_t id) {
    std::visit(Overloaded{
                   [&](int32_t S::*m) {
                       // Any non-zero integer goes out as true, so 5 does not survive a round trip
                       // as 5.
                       if (field.boolean) values.WriteBool(id, settings.*m != 0);
                       else values.WriteLong(id, settings.*m);
                   },
                   [&](float S::*m) { values.WriteReal(id, settings.*m); },
                   [&](Vector S::*m) { values.WriteVector(id, settings.*m); },
                   [](auto) {},
               },
               field.member);
}

}  // namespace vaporel::tovra

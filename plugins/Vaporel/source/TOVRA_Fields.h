#pragma once
// A field of the TOVRA record as the stored stream, the record comparison, the copy and the
// parameter exchange see it: the member and the type it travels as.

#include <variant>

#include "TOVRA_Settings.h"
#include "_api_v7/hvx_basecontainer.h"
#include "_api_v7/hvx_serialfile.h"

namespace vaporel::tovra {

using JitterTable = float[kJitterTableSize];

struct Field {
    std::variant<int32_t TovraSettings::*, float TovraSettings::*, Vector TovraSettings::*,
                 JitterTable TovraSettings::*, v7::ChannelObject* TovraSettings::*>
        member;
    bool boolean = false;  // an integer field that travels as a bool
};

constexpr Field Long(int32_t TovraSettings::*member) { return {member}; }
constexpr Field Bool(int32_t TovraSettings::*member) { return {member, true}; }
constexpr Field Real(float TovraSettings::*member) { return {member}; }
constexpr Field Vec(Vector TovraSettings::*member) { return {member}; }
constexpr Field Reals(JitterTable TovraSettings::*member) { return {member}; }
constexpr Field Channel(v7::ChannelObject* TovraSettings::*member) { return {member}; }

// The stored stream: one typed value, all the table's values from index 0, or the channel through
// the host's channel service. False when the file failed.
bool WriteField(hvx7::SerialFile& file, const TovraSettings& settings, const Field& field);
// Reading the channel replaces it by a new one; false, the old one kept, when none can be made.
bool ReadField(hvx7::SerialFile& file, TovraSettings& settings, const Field& field);

// Equal values: integers by value, reals by exact comparison, vectors by component, tables entry by
// entry, channels by the host's channel comparison.
bool SameField(const TovraSettings& a, const TovraSettings& b, const Field& field);
// Copies the value; the channel is left alone (a copy needs a clone of it).
void CopyField(const TovraSettings& source, TovraSettings& destination, const Field& field);

// The parameter exchange: the container's value under the id, as the field's type reads it (0 and
// the empty vector for a missing value), stored as read; and the field's value put under the id.
void SetFromContainer(TovraSettings& settings, const Field& field, const hvx7::BaseContainer& values, int32_t id);
void PutIntoContainer(const TovraSettings& settings, const Field& field, hvx7::BaseContainer& values, int32_t id);

}  // namespace vaporel::tovra

#pragma once
// A shader's settings in scene files, and the record-wide comparison and copy, driven by one table
// of the record's fields: the stored stream after the version, in order, with the fields that are
// only compared or copied beside it.

#include <climits>
#include <cstdint>

#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_general.h"
#include "shader_Fields.h"

namespace vaporel {

// The settings versions; each gates the stored values it added.
inline constexpr int32_t kFirstStoredVersion = 123170;
inline constexpr int32_t kNoiseScaleFactorVersion = 123171;
inline constexpr int32_t kMaterialValuesVersion = 123172;
inline constexpr int32_t kNoiseScaleVersion = 123174;

// A change to the record after one of its stored values was read, or in place of one the stored
// version does not hold.
template <typename S>
using Conversion = void (*)(S& settings, int32_t storedVersion);

template <typename S>
struct RecordField {
    Field<S> field;
    int32_t since = kFirstStoredVersion;  // the stored versions that hold the value
    int32_t until = INT32_MAX;
    bool stored = true;
    bool compared = true;
    bool copied = true;
    Conversion<S> afterRead = nullptr;
    Conversion<S> whenAbsent = nullptr;
};

namespace record {

// Channels a record holds at most.
inline constexpr std::size_t kMaxChannels = 2;

template <typename S>
bool Holds(const RecordField<S>& row, int32_t version) {
    return row.stored && version >= row.since && version <= row.until;
}

// Calls `visit` with each channel member of the table.
template <typename S, typename Table, typename Visit>
void ForEachChannel(const Table& table, Visit visit) {
    for (const RecordField<S>& row : table) {
        if (const auto* m = std::get_if<v7::ChannelObject * S::*>(&row.field.member)) visit(*m);
    }
}

}  // namespace record

// The version, then every stored field. False at the first value the file refuses, and for a record
// without a channel (the stream then ends before it).
template <typename S, typename Table>
bool WriteRecord(const S& settings, hvx7::SerialFile& file, const Table& table, int32_t version) {
    if (!file.WriteLong(version)) return false;
    for (const RecordField<S>& row : table) {
        if (record::Holds(row, version) && !WriteField(file, settings, row.field)) return false;
    }
    return true;
}

// Reads into a record that holds its defaults: the stored version decides which values the stream
// holds, and values of older versions are converted. The record is read aside and taken only when
// the whole stream was read: false, the record as it was, at the first value that cannot be read,
// when no channel can be made for a stored one, or when a value read makes the rest unreadable.
template <typename S, typename Table>
bool ReadRecord(S& settings, hvx7::SerialFile& file, const Table& table) {
    static_assert(std::is_trivially_copyable_v<S>);
    S aside = settings;
    record::ForEachChannel<S>(table, [&](v7::ChannelObject* S::*m) { aside.*m = nullptr; });
    bool read = file.ReadLong(&aside.version);
    const int32_t storedVersion = aside.version;
    for (const RecordField<S>& row : table) {
        if (!read) break;
        if (!row.stored) continue;
        if (!record::Holds(row, storedVersion)) {
            if (row.whenAbsent) row.whenAbsent(aside, storedVersion);
            continue;
        }
        read = ReadField(file, aside, row.field);
        if (read && row.afterRead) row.afterRead(aside, storedVersion);
    }
    // A channel read replaces the record's; one the stored version does not hold leaves it.
    record::ForEachChannel<S>(table, [&](v7::ChannelObject* S::*m) {
        if (!read) hvx7::BaseChannel::ReleaseHandle(&(aside.*m));
        else if (aside.*m) hvx7::BaseChannel::ReleaseHandle(&(settings.*m));
        else aside.*m = settings.*m;
    });
    if (read) settings = aside;
    return read;
}

template <typename S, typename Table>
bool SameRecord(const S& a, const S& b, const Table& table) {
    for (const RecordField<S>& row : table) {
        if (row.compared && !SameField(a, b, row.field)) return false;
    }
    return true;
}

// Copies the copied fields, each channel as a clone. Without a clone, shows "No Environment Base
// Channel", answers 0 and leaves the destination as it was.
template <typename S, typename Table>
int32_t CopyRecord(const S& source, S& destination, const Table& table) {
    v7::ChannelObject* clones[record::kMaxChannels] = {};
    std::size_t count = 0;
    bool cloned = true;
    record::ForEachChannel<S>(table, [&](v7::ChannelObject* S::*m) {
        if (!cloned) return;
        clones[count] = hvx7::BaseChannel::Clone(source.*m);
        cloned = clones[count++] != nullptr;
    });
    if (!cloned) {
        for (v7::ChannelObject*& clone : clones) hvx7::BaseChannel::ReleaseHandle(&clone);
        hvx7::ShowMessage(hvx7::String("No Environment Base Channel"), 0);
        return 0;
    }
    if (&source != &destination) {
        for (const RecordField<S>& row : table) {
            if (row.copied) CopyField(source, destination, row.field);
        }
    }
    count = 0;
    record::ForEachChannel<S>(table, [&](v7::ChannelObject* S::*m) {
        hvx7::BaseChannel::ReleaseHandle(&(destination.*m));
        destination.*m = clones[count++];
    });
    return 1;
}

// Slots 3 to 6 of a shader whose record the table describes; each answers 0 for a block without
// record.
template <typename S, const auto& Table, int32_t Version>
struct StoredSettingsSlots {
    static int32_t Copy(ShaderInstanceData* source, ShaderInstanceData* destination) {
        const S* from = SettingsOf<S>(source);
        S* to = SettingsOf<S>(destination);
        return from && to ? CopyRecord(*from, *to, Table) : 0;
    }
    static int32_t Compare(ShaderInstanceData* a, ShaderInstanceData* b) {
        const S* first = SettingsOf<S>(a);
        const S* second = SettingsOf<S>(b);
        return first && second && SameRecord(*first, *second, Table) ? 1 : 0;
    }
    static int32_t Read(ShaderInstanceData* block, v7::SerialFileObject* file) {
        S* settings = SettingsOf<S>(block);
        if (!settings) return 0;
        hvx7::SerialFile stream(file);
        return ReadRecord(*settings, stream, Table) ? 1 : 0;
    }
    static int32_t Write(ShaderInstanceData* block, v7::SerialFileObject* file) {
        const S* settings = SettingsOf<S>(block);
        if (!settings) return 0;
        hvx7::SerialFile stream(file);
        return WriteRecord(*settings, stream, Table, Version) ? 1 : 0;
    }
};

}  // namespace vaporel

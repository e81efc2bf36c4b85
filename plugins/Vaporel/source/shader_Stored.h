#pragma once
// A shader's settings in scene files, and the record-wide comparison and copy, driven by one table
// of the record's fields: the stored stream after the version, in order, with the fields that are
// only compared or copied beside it.

#include <climits>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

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
    using Record = S;
    Field<S> field;
    int32_t since = kFirstStoredVersion;  // the stored versions that hold the value
    int32_t until = INT32_MAX;
    bool stored = true;
    bool compared = true;
    bool copied = true;
    Conversion<S> afterRead = nullptr;
    Conversion<S> whenAbsent = nullptr;
    // What a copy shows when it cannot clone the row's channel.
    const char* missingClone = "No Environment Base Channel";
};

namespace record {

// Channels a record holds at most.
inline constexpr std::size_t kMaxChannels = 2;

template <typename S>
bool Holds(const RecordField<S>& row, int32_t version) {
    return row.stored && version >= row.since && version <= row.until;
}

// The record (or embedded part of one) a table's rows reach.
template <typename Table>
using PartOf = typename std::remove_cvref_t<decltype(*std::begin(std::declval<const Table&>()))>::Record;

// Calls `visit` with each channel member of the table and its row, until it answers false.
template <typename Table, typename Visit>
bool ForEachChannel(const Table& table, Visit visit) {
    using P = PartOf<Table>;
    for (const RecordField<P>& row : table) {
        const auto* m = std::get_if<v7::ChannelObject * P::*>(&row.field.member);
        if (m && !visit(*m, row)) return false;
    }
    return true;
}

}  // namespace record

// How a record's stored stream is cut into tables: `Each` (visit, records...) calls visit (table,
// parts...) for each table in stream order, each part being the piece of every record the table's
// rows reach, and stops at the first false. A record whose stream is one table over the whole record:
template <const auto& Table>
struct WholeRecord {
    template <typename Visit, typename... R>
    static bool Each(Visit visit, R&... records) {
        return visit(Table, records...);
    }
};

// The version, then every stored field. False at the first value the file refuses, and for a record
// without a channel (the stream then ends before it).
template <typename Parts, typename S>
bool WriteRecord(const S& settings, hvx7::SerialFile& file, int32_t version) {
    if (!file.WriteLong(version)) return false;
    return Parts::Each(
        [&](const auto& table, const auto& part) {
            for (const auto& row : table) {
                if (record::Holds(row, version) && !WriteField(file, part, row.field)) return false;
            }
            return true;
        },
        settings);
}

// Reads into a record that holds its defaults: the stored version decides which values the stream
// holds, and values of older versions are converted. The record is read aside and taken only when
// the whole stream was read: false, the record as it was, at the first value that cannot be read,
// when no channel can be made for a stored one, or when a value read makes the rest unreadable.
template <typename Parts, typename S>
bool ReadRecord(S& settings, hvx7::SerialFile& file) {
    static_assert(std::is_trivially_copyable_v<S>);
    S aside = settings;
    const auto channelsCleared = [](const auto& table, auto& part) {
        return record::ForEachChannel(table, [&](auto m, const auto&) {
            part.*m = nullptr;
            return true;
        });
    };
    Parts::Each(channelsCleared, aside);
    bool read = file.ReadLong(&aside.version);
    const int32_t storedVersion = aside.version;
    read = read && Parts::Each(
                       [&](const auto& table, auto& part) {
                           for (const auto& row : table) {
                               if (!row.stored) continue;
                               if (!record::Holds(row, storedVersion)) {
                                   if (row.whenAbsent) row.whenAbsent(part, storedVersion);
                                   continue;
                               }
                               if (!ReadField(file, part, row.field)) return false;
                               if (row.afterRead) row.afterRead(part, storedVersion);
                           }
                           return true;
                       },
                       aside);
    // A channel read replaces the record's; one the stored version does not hold leaves it.
    Parts::Each(
        [&](const auto& table, auto& asidePart, auto& settingsPart) {
            return record::ForEachChannel(table, [&](auto m, const auto&) {
                if (!read) hvx7::BaseChannel::ReleaseHandle(&(asidePart.*m));
                else if (asidePart.*m) hvx7::BaseChannel::ReleaseHandle(&(settingsPart.*m));
                else asidePart.*m = settingsPart.*m;
                return true;
            });
        },
        aside, settings);
    if (read) settings = aside;
    return read;
}

template <typename Parts, typename S>
bool SameRecord(const S& a, const S& b) {
    return Parts::Each(
        [](const auto& table, const auto& first, const auto& second) {
            for (const auto& row : table) {
                if (row.compared && !SameField(first, second, row.field)) return false;
            }
            return true;
        },
        a, b);
}

// Copies the copied fields, each channel as a clone. Without a clone of a channel, shows the row's
// message, answers 0 and leaves the destination as it was.
template <typename Parts, typename S>
int32_t CopyRecord(const S& source, S& destination) {
    v7::ChannelObject* clones[record::kMaxChannels] = {};
    std::size_t count = 0;
    const char* missing = nullptr;
    const bool cloned = Parts::Each(
        [&](const auto& table, const auto& part) {
            return record::ForEachChannel(table, [&](auto m, const auto& row) {
                clones[count] = hvx7::BaseChannel::Clone(part.*m);
                if (!clones[count++]) missing = row.missingClone;
                return missing == nullptr;
            });
        },
        source);
    if (!cloned) {
        for (v7::ChannelObject*& clone : clones) hvx7::BaseChannel::ReleaseHandle(&clone);
        hvx7::ShowMessage(hvx7::String(missing), 0);
        return 0;
    }
    if (&source != &destination) {
        Parts::Each(
            [](const auto& table, const auto& from, auto& to) {
                for (const auto& row : table) {
                    if (row.copied) CopyField(from, to, row.field);
                }
                return true;
            },
            source, destination);
    }
    count = 0;
    Parts::Each(
        [&](const auto& table, auto& part) {
            return record::ForEachChannel(table, [&](auto m, const auto&) {
                hvx7::BaseChannel::ReleaseHandle(&(part.*m));
                part.*m = clones[count++];
                return true;
            });
        },
        destination);
    return 1;
}

// Slots 3 to 6 of a shader whose record the parts describe; each answers 0 for a block without
// record.
template <typename S, typename Parts, int32_t Version>
struct StoredSettingsSlotsOf {
    static int32_t Copy(ShaderInstanceData* source, ShaderInstanceData* destination) {
        const S* from = SettingsOf<S>(source);
        S* to = SettingsOf<S>(destination);
        return from && to ? CopyRecord<Parts>(*from, *to) : 0;
    }
    static int32_t Compare(ShaderInstanceData* a, ShaderInstanceData* b) {
        const S* first = SettingsOf<S>(a);
        const S* second = SettingsOf<S>(b);
        return first && second && SameRecord<Parts>(*first, *second) ? 1 : 0;
    }
    static int32_t Read(ShaderInstanceData* block, v7::SerialFileObject* file) {
        S* settings = SettingsOf<S>(block);
        if (!settings) return 0;
        hvx7::SerialFile stream(file);
        return ReadRecord<Parts>(*settings, stream) ? 1 : 0;
    }
    static int32_t Write(ShaderInstanceData* block, v7::SerialFileObject* file) {
        const S* settings = SettingsOf<S>(block);
        if (!settings) return 0;
        hvx7::SerialFile stream(file);
        return WriteRecord<Parts>(*settings, stream, Version) ? 1 : 0;
    }
};

// Slots 3 to 6 of a shader whose record one table describes.
template <typename S, const auto& Table, int32_t Version>
struct StoredSettingsSlots : StoredSettingsSlotsOf<S, WholeRecord<Table>, Version> {};

}  // namespace vaporel

#pragma once
// How the host reaches a shader: the callback table it registers, the instance block that holds the
// settings record and the render threads' records, and the parameter messages of slot 9.

#include <concepts>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "_api_v7/hvx_basecontainer.h"
#include "_api_v7/hvx_channel.h"
#include "_api_v7/hvx_memory.h"
#include "halvex/v7/records.h"
#include "shader_Matrix.h"

namespace vaporel {

namespace v7 = halvex::v7;
using v7::ShaderCallbackTable;
using v7::ShaderInstanceData;

// Registers a material shader under "Quillfen " followed by the shader's name; the host's answer,
// non-zero when it took the shader. The host copies the table during the call.
int32_t RegisterShader(int32_t id, const char* shaderName, const ShaderCallbackTable& callbacks);

// The fields every settings record carries for the shared code; each record keeps them in its own
// order among its parameters.
template <typename Settings>
concept ShaderSettingsHeader =
    std::is_pointer_v<decltype(Settings::sourceRecord)> && std::same_as<decltype(Settings::version), int32_t> &&
    std::same_as<decltype(Settings::previewActive), int32_t> && std::same_as<decltype(Settings::changed), int32_t> &&
    std::same_as<decltype(Settings::changeTime), int32_t> &&
    std::same_as<decltype(Settings::previewQuality), int32_t> && std::same_as<decltype(Settings::previewShape), int32_t>;

// The instance's settings record; null when there is no block or it holds no record.
template <ShaderSettingsHeader Settings>
Settings* SettingsOf(const ShaderInstanceData* block) {
    return block ? static_cast<Settings*>(block->settings) : nullptr;
}

// The record's environment channel; a record that keeps it elsewhere overloads this beside itself.
template <typename Settings>
    requires requires(Settings& s) { s.environmentChannel; }
auto& EnvironmentChannelOf(Settings& settings) {
    return settings.environmentChannel;
}

// Builds a record in the memory (sizeof(Settings) bytes, zeroed first so that fields without a
// default start at 0) with its defaults, then the values `derive` computes from them.
template <ShaderSettingsHeader Settings>
Settings& ConstructSettingsRecord(void* memory, void (*derive)(Settings& settings)) {
    hvx7::MemFill(memory, sizeof(Settings), 0);
    auto& settings = *new (memory) Settings;
    derive(settings);
    return settings;
}

// Slot 1: a record built by `construct` in word 0 of the block, with a new environment channel; 1
// when both exist. Without memory for the record word 0 becomes null; without a channel the record
// stays for slot 2 to free.
template <ShaderSettingsHeader Settings>
int32_t AllocSettingsRecord(ShaderInstanceData* block, Settings& (*construct)(void* memory)) {
    if (!block) return 0;
    void* memory = hvx7::MemAlloc(sizeof(Settings));
    block->settings = memory;
    if (!memory) return 0;
    Settings& settings = construct(memory);
    v7::ChannelObject*& channel = EnvironmentChannelOf(settings);
    channel = hvx7::BaseChannel::Create();
    return channel ? 1 : 0;
}

// Slot 2: releases the channel and the record and clears word 0; nothing without a record.
template <ShaderSettingsHeader Settings>
void FreeSettingsRecord(ShaderInstanceData* block) {
    auto* settings = SettingsOf<Settings>(block);
    if (!settings) return;
    hvx7::BaseChannel::ReleaseHandle(&EnvironmentChannelOf(*settings));
    hvx7::MemFreeAndClear(&block->settings);
}

// The messages of slot 9.
enum ShaderSettingsMessage : int32_t {
    kSetParameters = 112000,         // set the parameters the container holds
    kGetParameters = 112001,         // put every exchanged parameter's value into the container
    kGetParameterKinds = 112003,     // put each one's kind: 1 integer or switch, 2 real or vector
    kForwardToEnvironment = 112004,  // hand the container to the environment channel
};

// A shader's own part of slot 9.
template <typename Settings>
struct ParameterExchange {
    void (*setFrom)(Settings& settings, const hvx7::BaseContainer& values);
    void (*putValues)(const Settings& settings, hvx7::BaseContainer& values);
    void (*putKinds)(hvx7::BaseContainer& kinds);
    v7::ChannelObject* (*environmentChannel)(const Settings& settings);
    int32_t withoutRecord = 1;  // the answer of a block without record, but for 112004 (0)
};

// Slot 9. The container stays the host's. Every message answers 1 except 112004, which answers the
// channel's answer; on a block without settings record nothing is touched, 112004 answers 0 and the
// others the exchange's answer for it.
template <ShaderSettingsHeader Settings>
int32_t HandleSettingsMessage(ShaderInstanceData* block, int32_t message, v7::ContainerObject* container,
                              const ParameterExchange<Settings>& exchange) {
    Settings* settings = SettingsOf<Settings>(block);
    if (!settings) return message == kForwardToEnvironment ? 0 : exchange.withoutRecord;
    hvx7::BaseContainer values(container, true);
    switch (message) {
        case kSetParameters:
            exchange.setFrom(*settings, values);
            return 1;
        case kGetParameters:
            exchange.putValues(*settings, values);
            return 1;
        case kGetParameterKinds:
            exchange.putKinds(values);
            return 1;
        case kForwardToEnvironment:
            return hvx7::BaseChannel::Notify(exchange.environmentChannel(*settings), message, container);
        default:
            return 1;
    }
}

// The render threads' records: one zeroed array in the instance block, made by slot 10 with the
// host's thread count and freed by slot 11. Null, and nothing kept, for a count below 1 or when the
// host has no memory.
template <typename Record>
Record* AllocateThreadRecords(ShaderInstanceData& block, int32_t count) {
    static_assert(std::is_trivially_default_constructible_v<Record> && std::is_trivially_destructible_v<Record>);
    block.threadData = nullptr;
    block.threadCount = 0;
    if (count < 1 || static_cast<uint64_t>(count) * sizeof(Record) > UINT32_MAX) return nullptr;
    void* memory = hvx7::MemAlloc(static_cast<uint32_t>(count * sizeof(Record)));
    if (!memory) return nullptr;
    auto* records = static_cast<Record*>(memory);
    std::uninitialized_value_construct_n(records, count);
    block.threadData = records;
    block.threadCount = count;
    return records;
}

// The record of the render thread sampling `sample`; null without records or when the host's thread
// index is not one of the records allocated.
template <typename Record>
Record* ThreadRecordOf(const ShaderInstanceData& block, const v7::HostSample* sample) {
    if (!block.threadData) return nullptr;
    const int32_t index = hvx7::HostSlot<v7::shading::ThreadIndex>()(sample);
    if (index < 0 || index >= block.threadCount) return nullptr;
    return static_cast<Record*>(block.threadData) + index;
}

void FreeThreadRecords(ShaderInstanceData& block);

// Slot 13's answer: the colour followed by six zero words.
void WriteEditorColor(v7::EditorColor& out, const Vector& color);

// Slot 13 of a shader whose editor colour is its diffuse colour; a block without record gives the
// colour of a record with its defaults.
template <ShaderSettingsHeader Settings>
void EditorColorSlot(ShaderInstanceData* block, v7::EditorColor* out) {
    static constexpr Vector kDefaultColor = Settings{}.diffuseColor;
    const Settings* settings = SettingsOf<Settings>(block);
    if (out) WriteEditorColor(*out, settings ? settings->diffuseColor : kDefaultColor);
}

}  // namespace vaporel

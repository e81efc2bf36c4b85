/*
 * Holds one shader id per mesh in a heap array and turns ids into names through the scene graph's
 * shader palette. Initialize must come first: it sizes the array and stores the scene graph
 * pointer, which has to stay valid for as long as names are asked for. Reading and setting ids
 * touches only the array, while both GetShaderName overloads go through NameShader, which fetches
 * the palette for that one call.
 */
#include "scx/scene/style.h"

#include <algorithm>
#include <cstring>

#include "scx/scene/palette.h"

namespace scx {

CSCXStyle::~CSCXStyle() { MemFreeAndClear(&shaderIds_); }

ResultCode CSCXStyle::Initialize(uint32_t count, SceneGraphInterface* sceneGraph) {
    if (!sceneGraph) return ResultInvalidPointer;
    sceneGraph_ = sceneGraph;
    // The scene graph is already replaced by now, so a repeated call with the same count still
    // switches graphs and keeps the ids.
    if (count == count_) return ResultOk;
    if (count > UINT32_MAX / sizeof(uint32_t)) return ResultOutOfMemory;
    auto* ids = static_cast<uint32_t*>(MemAlloc(count * uint32_t(sizeof(uint32_t))));
    if (!ids) return ResultOutOfMemory;
    // Growing from 2 to 5 copies two ids and zeroes three; shrinking from 5 to 2 copies two and
    // leaves the fill range empty.
    const uint32_t kept = std::min(count, count_);
    if (kept) std::memcpy(ids, shaderIds_, kept * sizeof(uint32_t));
    std::fill(ids + kept, ids + count, 0u);
    // The old array goes only after the copy, so a failed allocation above leaves ids and count
    // intact.
    MemFree(shaderIds_);
    shaderIds_ = ids;
    count_ = count;
    return ResultOk;
}

ResultCode CSCXStyle::GetShaderID(uint32_t index, uint32_t* out) {
    if (!out) return ResultInvalidPointer;
    if (index >= count_) return ResultOutOfRange;
    *out = shaderIds_[index];
    return ResultOk;
}

template <typename Name>
ResultCode CSCXStyle::NameShader(uint32_t index, Name name) {
    // This test also guards sceneGraph_: count_ stays 0 until Initialize has stored a graph that
    // is not null.
    if (index >= count_) return ResultOutOfRange;
    PaletteInterface* shaders = nullptr;
    const ResultCode found = sceneGraph_->GetPalette(kShaderPalette, &shaders);
    if (Failed(found)) return found;
    const ResultCode named = name(*shaders, shaderIds_[index]);
    shaders->Release();
    return named;
}

ResultCode CSCXStyle::GetShaderName(uint32_t index, TextString* out) {
    if (!out) return ResultInvalidPointer;
    return NameShader(index, [&](PaletteInterface& shaders, uint32_t id) { return shaders.GetName(id, out); });
}

ResultCode CSCXStyle::GetShaderName(uint32_t index, uint32_t* inOutSize, char* buffer) {
    if (!inOutSize) return ResultInvalidPointer;
    return NameShader(index, [&](PaletteInterface& shaders, uint32_t id) {
        return shaders.GetName(id, inOutSize, buffer);
    });
}

ResultCode CSCXStyle::SetShaderID(uint32_t index, uint32_t id) {
    if (index >= count_) return ResultOutOfRange;
    shaderIds_[index] = id;
    return ResultOk;
}

ResultCode CreateStyle(const ComponentGuid* interfaceId, void** out) {
    return CreateComponentInstance<CSCXStyle>(interfaceId, out);
}

}  // namespace scx

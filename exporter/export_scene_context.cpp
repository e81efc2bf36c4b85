/*
 * Sets up the scene graph of one export and writes it out as a W3D file. Initialize must succeed
 * first, because the writing calls use the core services and scene graph it obtains. A write
 * converts the host's name to path characters, serialises the graph through a write manager into a
 * stdio buffer, and closes the file only when every step went well. Result codes carry the control
 * flow: the first failure skips the remaining work but not the release of local references.
 * Release drops what Initialize obtained, complete or not.
 */
#include "exporter/export_scene_context.h"

#include <cstdio>

#include "exporter/export_options.h"
#include "exporter/path_chars.h"
#include "exporter/scene_dump_file.h"
#include "exporter/size_report.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/image_tools_interface.h"
#include "scx/foundation/language_tools_interface.h"
#include "scx/w3d/stdio_write_buffer.h"
#include "scx/w3d/write_manager.h"

using scx::ResultCode;

namespace {

// Writer masks of the precision factors.
constexpr uint32_t kGeometryWriters = 2;
constexpr uint32_t kMotionWriters = 1;
constexpr uint32_t kUnusedWriters = 64;

// The argument order (23, 1, 12) is not the order of use, and all three are plain integers, so the
// compiler will not notice a swap. A negative quality would wrap to a huge factor (-1 becomes
// 4294967295), so the values must be in range on arrival.
ResultCode SetPrecisionFactors(scx::WriteManagerInterface* manager, int32_t quality23, int32_t quality1,
                               int32_t quality12) {
    ResultCode result = manager->SetPrecisionFactor(static_cast<uint32_t>(quality23), kGeometryWriters);
    if (scx::Failed(result)) return result;
    result = manager->SetPrecisionFactor(static_cast<uint32_t>(quality12), kMotionWriters);
    if (scx::Failed(result)) return result;
    result = manager->SetPrecisionFactor(static_cast<uint32_t>(quality1), kUnusedWriters);
    // Only this last mask may be unsupported without failing the export; the same answer for the
    // other two is returned above as an error.
    return result == scx::ResultUnsupported ? scx::ResultOk : result;
}

}  // namespace

ResultCode ExportSceneContext::Initialize() {
    ResultCode result = scx::CreateComponent(scx::clsid::CSCXCoreServices, &coreServices_);
    if (scx::Failed(result)) return result;
    result = coreServices_->Initialize();
    if (scx::Failed(result)) return result;

    // The image tools are prepared when there are any; the language tools must be.
    scx::ImageToolsInterface* imageTools = nullptr;
    if (scx::Succeeded(coreServices_->GetImageTools(&scx::ImageToolsInterface::kIid,
                                                    reinterpret_cast<void**>(&imageTools)))) {
        // The result is ignored, so image tools that fail to initialise do not stop the export.
        imageTools->Initialize(coreServices_);
        imageTools->Release();
    }
    scx::LanguageToolsInterface* languageTools = nullptr;
    result = coreServices_->GetLanguageTools(&scx::LanguageToolsInterface::kIid,
                                             reinterpret_cast<void**>(&languageTools));
    if (scx::Failed(result)) return result;
    result = languageTools->Initialize(coreServices_);
    // Released before the result is tested, so the failure return does not leak the reference.
    languageTools->Release();
    if (scx::Failed(result)) return result;

    result = coreServices_->GetSceneGraph(&scx::SceneGraphInterface::kIid, reinterpret_cast<void**>(&sceneGraph_));
    if (scx::Failed(result)) return result;

    // Pairs each palette id with the address of its member, so the loop fills the members
    // directly. When one palette fails, those already obtained stay in their members for Release.
    const struct {
        scx::PaletteId id;
        scx::PaletteInterface** palette;
    } palettes[] = {{scx::kNodePalette, &nodePalette_},     {scx::kModelPalette, &modelPalette_},
                    {scx::kLightPalette, &lightPalette_},   {scx::kShaderPalette, &shaderPalette_},
                    {scx::kMaterialPalette, &materialPalette_}, {scx::kTexturePalette, &texturePalette_},
                    {scx::kMotionPalette, &motionPalette_}};
    for (const auto& [id, palette] : palettes) {
        result = sceneGraph_->GetPalette(id, palette);
        if (scx::Failed(result)) return result;
    }
    // Entry 0 of the node palette is taken as the world node; it must be held before the root
    // group is made, which hangs under it.
    result = nodePalette_->GetResourcePtr(0, &scx::NodeInterface::kIid, reinterpret_cast<void**>(&world_));
    if (scx::Failed(result)) return result;

    // The negated Z axis turns the host's coordinate system into the scene's.
    result = CreateGroup("Scene Root", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, world_, &sceneRoot_, nullptr,
                         true);
    if (scx::Failed(result)) return result;
    // Set only after the last step, so Initialised() stays false for a context that is only partly
    // built.
    initialised_ = true;
    return scx::ResultOk;
}

// Goes from the dependent objects back to the core services, which were created first. Clearing
// each pointer matters because the destructor calls this again after an explicit call.
void ExportSceneContext::Release() {
    ReleaseViews();
    scx::ReleaseAndClear(nodePalette_);
    scx::ReleaseAndClear(modelPalette_);
    scx::ReleaseAndClear(lightPalette_);
    scx::ReleaseAndClear(materialPalette_);
    scx::ReleaseAndClear(shaderPalette_);
    scx::ReleaseAndClear(texturePalette_);
    scx::ReleaseAndClear(motionPalette_);
    // The numbers belong to names in the palettes just released; kept, they would carry over into
    // a scene built after another Initialize.
    suffixNumbers_.Clear();
    scx::ReleaseAndClear(sceneRoot_);
    scx::ReleaseAndClear(world_);
    scx::ReleaseAndClear(sceneGraph_);
    scx::ReleaseAndClear(coreServices_);
    initialised_ = false;
}

ResultCode ExportSceneContext::WriteFile(const hvx::String& name, uint32_t paletteMask, int32_t quality23,
                                         int32_t quality1, int32_t quality12) {
    // Owns the converted characters, so it has to live until WriteToPath returns.
    PathChars path;
    const ResultCode result = path.Convert(name);
    if (scx::Failed(result)) return result;
    return WriteToPath(path.Chars(), paletteMask, quality23, quality1, quality12);
}

// `*file` is assigned only once the buffer exists, so the caller must pass in a null pointer to be
// able to release it after an early failure. The steps are chained on success instead of returning
// early, so that buffer and manager are released on every path.
ResultCode ExportSceneContext::WriteBeside(const char* path, uint32_t paletteMask, int32_t quality23,
                                           int32_t quality1, int32_t quality12, scx::StdioInterface** file) {
    scx::WriteManagerInterface* manager = nullptr;
    scx::WriteBufferInterface* buffer = nullptr;
    ResultCode result = scx::CreateComponent(scx::clsid::CSCXWriteManager, &manager);
    if (scx::Succeeded(result)) result = scx::CreateComponent(scx::clsid::CSCXStdioWriteBuffer, &buffer);
    if (scx::Succeeded(result))
        result = buffer->QueryInterface(&scx::StdioInterface::kIid, reinterpret_cast<void**>(file));
    if (scx::Succeeded(result)) result = manager->Initialize(coreServices_);
    if (scx::Succeeded(result)) result = SetPrecisionFactors(manager, quality23, quality1, quality12);
    if (scx::Succeeded(result)) {
        result = (*file)->Open(path);
        if (scx::Succeeded(result)) {
            // Once the file is open, a failed stamp and a failed write both end in Discard.
            result = sceneGraph_->Stamp();
            if (scx::Succeeded(result)) result = manager->Write(buffer, paletteMask);
            // Only a whole file is kept beside the path.
            const ResultCode finished = scx::Succeeded(result) ? (*file)->Finish() : (*file)->Discard();
            // The first error wins: after a failed stamp or write, the answer of Discard is
            // dropped.
            if (scx::Succeeded(result)) result = finished;
        }
    }
    // The object behind the buffer lives on through the reference in `*file`, which the caller
    // needs for Close.
    scx::ReleaseAndClear(buffer);
    scx::ReleaseAndClear(manager);
    return result;
}

ResultCode ExportSceneContext::WriteToPath(const char* path, uint32_t paletteMask, int32_t quality23,
                                           int32_t quality1, int32_t quality12) {
    scx::StdioInterface* file = nullptr;
    ResultCode result = WriteBeside(path, paletteMask, quality23, quality1, quality12, &file);
    // WriteBeside has only finished the file beside the path; a failed write skips Close, and the
    // file is just released.
    if (scx::Succeeded(result)) result = file->Close();
    scx::ReleaseAndClear(file);
    return result;
}

// Opens nothing. The converted path is measured, not the host string, and only for the companions
// whose bits are set. It stops at the first name that does not fit, so at most one message appears
// even when both are too long.
bool ExportSceneContext::CompanionNamesFit(const hvx::String& name, int32_t reportBits) const {
    PathChars path;
    if (scx::Failed(path.Convert(name))) return false;
    if ((reportBits & kReportDump) && !SceneDumpFile::NameFits(path.Chars())) {
        // One less than the capacity, as the terminator takes a byte.
        std::fprintf(stderr, "Sceneport: cannot write the dump %s%s: its name is longer than %u bytes\n",
                     path.Chars(), SceneDumpFile::kSuffix, SceneDumpFile::kNameCapacity - 1);
        return false;
    }
    if ((reportBits & kReportSizes) && !SizeReportNameFits(path.Chars())) {
        std::fprintf(stderr, "Sceneport: cannot write the size report %s%s: its name is longer than %u bytes\n",
                     path.Chars(), kSizeReportSuffix, unsigned(kSizeReportNameCapacity - 1));
        return false;
    }
    return true;
}

// Reports on the file at this path, so it belongs after a successful write.
ResultCode ExportSceneContext::WriteReport(const hvx::String& name) {
    PathChars path;
    const ResultCode result = path.Convert(name);
    if (scx::Failed(result)) return result;
    return WriteSizeReport(path.Chars());
}

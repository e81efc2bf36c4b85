// FENDO's render preparation and release.
#include "FENDO_Render.h"

#include "_api_v7/hvx_shading.h"
#include "shader_Render.h"

namespace vaporel::fendo {
namespace {

// Every record alike: the render's output size, its camera and the layers' bump filters.
void FillThreadRecords(const FendoSettings& s, const v7::HostRenderContext& context, ShaderThreadData* records,
                       int32_t count) {
    const Matrix3x4* camera = hvx7::RenderCamera(&context);
    // Without a camera the identity stands in, so the inverse is still defined and the viewing
    // direction becomes (0, 0, -1).
    const Matrix3x4 placement = camera ? *camera : Matrix3x4Identity();
    const Triple back = placement.zAxis;
    const Matrix3x4 inverse = Matrix3x4Inverse(placement);
    const v7::HostRenderDescription* output = hvx7::RenderOutput(&context);
    const auto pixels = static_cast<float>(context.filterPixels);
    for (int32_t i = 0; i < count; ++i) {
        ShaderThreadData& r = records[i];
        r.threadCount = count;
        // The layer's filter scale is multiplied by the render's scale and pixel count here, once
        // per render, not at each sample.
        r.bumpFilter1 = s.layer1.bumpFilterScale * context.filterScale * pixels;
        r.bumpFilter2 = s.layer2.bumpFilterScale * context.filterScale * pixels;
        r.viewDirection = (-back).ToVector();
        r.inverseCamera = inverse;
        // A size of 0 means the render has no output description.
        r.renderWidth = output ? static_cast<float>(output->outputWidth) : 0.0f;
        r.renderHeight = output ? static_cast<float>(output->outputHeight) : 0.0f;
    }
}

// Handed to InitRenderSlot as the step that prepares the settings, separate from filling the
// records because it needs no render context.
void Derive(FendoSettings& s) {
    DeriveRenderValues(s);
    ComputeBumpSteps(s);
}

}  // namespace

int32_t InitRender(ShaderInstanceData* block, const void* renderInfo) {
    return InitRenderSlot<ShaderThreadData, FendoSettings>(block, renderInfo, &FillThreadRecords, &Derive,
                                                           kCannotRender, &FreeRender);
}

void FreeRender(ShaderInstanceData* block) {
    if (block) {
        auto* records = static_cast<ShaderThreadData*>(block->threadData);
        // The records test covers a block whose array was not made, whatever its thread count
        // says.
        for (int32_t i = 0; records && i < block->threadCount; ++i) {
            // Clearing each pointer along with its memory keeps a later pass over the same record
            // from freeing it twice.
            for (Vector*& buffer : records[i].lightBuffers) hvx7::MemFreeAndClear(&buffer);
        }
    }
    // Must come after the loop, which still reads the records and their count from the block. It
    // runs for a null block too.
    EndRender<FendoSettings>(block);
}

}  // namespace vaporel::fendo

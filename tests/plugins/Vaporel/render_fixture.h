#pragma once
// A shader instance prepared for a render outside the renderer, and a sample of a hit at the origin
// seen along +z on a surface facing the viewer; tests change what they need.

#include <vector>

#include "halvex/v7/sample.h"
#include "host_v7.h"
#include "shader_Protocol.h"

namespace testing_support {

// The shader's render slots.
struct RenderSlots {
    int32_t (*initRender)(vaporel::ShaderInstanceData*, const void*);
    void (*freeRender)(vaporel::ShaderInstanceData*);
    void (*prepareSample)(vaporel::ShaderInstanceData*, halvex::v7::HostSample*, int32_t);
    void (*perturbNormal)(vaporel::ShaderInstanceData*, halvex::v7::HostSample*);
    void (*evaluateSurface)(vaporel::ShaderInstanceData*, halvex::v7::HostSample*);
};

template <typename Base, typename Record, const RenderSlots& Slots>
class ShaderRenderTest : public Base {
protected:
    using ShaderInstanceData = vaporel::ShaderInstanceData;
    using ShaderThreadData = Record;

    void SetUp() override {
        Base::SetUp();
        view_.mediumIndex = transmission_.mediumIndex = reflection_.mediumIndex = 1.0f;
        view_.direction[2] = 1.0;
        transmission_.direction[2] = 1.0;
        reflection_.direction[2] = -1.0;
        sample_.viewRay = &view_;
        sample_.transmissionRay = &transmission_;
        sample_.reflectionRay = &reflection_;
        sample_.normal = sample_.geometricNormal = sample_.orientation = {0.0f, 0.0f, -1.0f};
        for (halvex::Vector3Value& normal : sample_.auxiliaryNormals) normal = sample_.normal;
        sample_.tangentU = {1.0f, 0.0f, 0.0f};
        sample_.tangentV = {0.0f, 1.0f, 0.0f};
        sample_.normalSide = 1.0f;
        sample_.reflectionWanted = 1;
        sample_.ambientColor = {1.0f, 1.0f, 1.0f};
    }
    void TearDown() override {
        for (ShaderInstanceData* block : prepared_) Slots.freeRender(block);
        halvex::v7::SetRenderThreadIndex(0);
        Base::TearDown();
    }

    // Slot 10 outside a render: one thread record, trace depth limit 0.
    int32_t Prepare(ShaderInstanceData& block) {
        prepared_.push_back(&block);
        return Slots.initRender(&block, &info_);
    }
    static Record& Thread(ShaderInstanceData& block) { return *static_cast<Record*>(block.threadData); }
    // Slots 14, 16 and 17 on the sample.
    void Shade(ShaderInstanceData& block) {
        Slots.prepareSample(&block, &sample_, 0);
        Slots.perturbNormal(&block, &sample_);
        Slots.evaluateSurface(&block, &sample_);
    }

    halvex::v7::HostRenderContext context_{1, 1.0f};
    halvex::v7::HostRenderInfo info_{&context_};
    halvex::v7::HostRay view_, transmission_, reflection_;
    halvex::v7::HostSample sample_{};

private:
    std::vector<ShaderInstanceData*> prepared_;
};

}  // namespace testing_support

#pragma once
// ShaderInterface, answered by every shader, and ShaderBase, which implements it over the fields all
// shaders share: enabled flag, chained shader, shader data, attributes and the owner's index.

#include <cstdint>

#include "scx/foundation/scene_resource.h"
#include "scx/scene/shader_data.h"

namespace scx {

class NodeInterface;
class SCXRenderLayer;

class ShaderInterface : public SceneResourceInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("C1E433C9-F19E-45CB-8FFA-741C37D94CA7");

    virtual uint32_t IsEnabled() = 0;
    virtual void SetEnabled(uint32_t enabled) = 0;
    // A flag kept at 1; nothing sets it.
    virtual uint32_t GetSecondFlag() = 0;
    // 1 when the shader must draw with depth writes off.
    virtual uint32_t NeedsBlending() = 0;
    // Read by the shader writers.
    virtual uint32_t GetAttributes() = 0;
    virtual void SetAttributes(uint32_t attributes) = 0;
    // The shader drawn after this one with the same shader data; out with a reference, or null.
    virtual ResultCode GetChainedShader(ShaderInterface** out) = 0;
    // Holds the new shader (null: none) and releases the old one.
    virtual ResultCode SetChainedShader(ShaderInterface* shader) = 0;
    // No reference added.
    virtual ResultCode GetShaderData(ShaderDataInterface** out) = 0;
    // Holds the new data and releases the old; null: ResultInvalidPointer.
    virtual ResultCode SetShaderData(ShaderDataInterface* data) = 0;
    // Kept for the shader's owner.
    virtual ResultCode GetShaderIndex(int32_t* out) = 0;
    virtual ResultCode SetShaderIndex(int32_t index) = 0;
    // Draws the shader data's meshes (or particles) into `layer`, then the chained shader.
    virtual ResultCode Render(SCXRenderLayer* layer, uint32_t lightCount, NodeInterface** lights,
                              NodeInterface* view) = 0;

protected:
    ~ShaderInterface() = default;
};

// Implements ShaderInterface's shared operations for `Interface` (ShaderInterface or one that begins
// with it); each shader adds Render and what it does differently.
template <typename Interface>
class ShaderBase : public WithStampBase<Interface> {
public:
    uint32_t IsEnabled() override { return enabled_; }
    void SetEnabled(uint32_t enabled) override { enabled_ = enabled; }
    uint32_t GetSecondFlag() override { return secondFlag_; }
    uint32_t NeedsBlending() override { return 0; }
    uint32_t GetAttributes() override { return attributes_; }
    void SetAttributes(uint32_t attributes) override { attributes_ = attributes; }
    ResultCode GetChainedShader(ShaderInterface** out) override {
        if (!out) return ResultInvalidPointer;
        if (chained_) chained_->AddRef();
        *out = chained_;
        return ResultOk;
    }
    ResultCode SetChainedShader(ShaderInterface* shader) override {
        Hold(chained_, shader);
        return ResultOk;
    }
    ResultCode GetShaderData(ShaderDataInterface** out) override { return CopyOut(out, shaderData_); }
    ResultCode SetShaderData(ShaderDataInterface* data) override {
        if (!data) return ResultInvalidPointer;
        Hold(shaderData_, data);
        return ResultOk;
    }
    ResultCode GetShaderIndex(int32_t* out) override { return CopyOut(out, shaderIndex_); }
    ResultCode SetShaderIndex(int32_t index) override {
        shaderIndex_ = index;
        return ResultOk;
    }

protected:
    ShaderBase() = default;
    ~ShaderBase() {
        ReleaseAndClear(chained_);
        ReleaseAndClear(shaderData_);
    }

    // The chained shader drawn with this shader's data; ResultOk without one.
    ResultCode RenderChained(SCXRenderLayer* layer, uint32_t lightCount, NodeInterface** lights, NodeInterface* view) {
        if (!chained_) return ResultOk;
        if (shaderData_) chained_->SetShaderData(shaderData_);
        return chained_->Render(layer, lightCount, lights, view);
    }

    uint32_t enabled_ = 1;
    ShaderInterface* chained_ = nullptr;
    ShaderDataInterface* shaderData_ = nullptr;

private:
    template <typename T>
    static void Hold(T*& slot, T* value) {
        if (value) value->AddRef();
        ReleaseAndClear(slot);
        slot = value;
    }

    int32_t shaderIndex_ = -1;
    uint32_t secondFlag_ = 1;
    uint32_t attributes_ = 0;
};

}  // namespace scx

#pragma once
// Stylised shaders of the kinds that no component of the system makes, answering fixed values, for
// the shader writer's tests and for a file read back end to end.

#include <set>

#include "scx/scene/stylised_shader_interfaces.h"

namespace w3d_test {

// Word n answers n and float n answers n + 0.5, for the numbers its kind lists; other numbers are
// refused. A number in `failing` answers ResultOutOfRange, one in `silent` succeeds and leaves the
// value as the caller had it.
template <typename Derived, typename Interface>
class FakeStylisedShader : public scx::Component<Derived, scx::ShaderBase<Interface>> {
public:
    void* ExtraFace(const scx::ComponentGuid& id) {
        if (scx::ComponentGuid::Equals(id, scx::ShaderInterface::kIid)) return static_cast<scx::ShaderInterface*>(this);
        if (scx::ComponentGuid::Equals(id, scx::SceneResourceInterface::kIid))
            return static_cast<scx::SceneResourceInterface*>(this);
        return nullptr;
    }
    scx::ResultCode Render(scx::SCXRenderLayer*, uint32_t, scx::NodeInterface**, scx::NodeInterface*) override {
        return scx::ResultOk;
    }

    std::set<uint32_t> failing, silent;

protected:
    template <typename Value>
    scx::ResultCode Answer(uint32_t number, bool listed, Value value, Value* out) const {
        if (!listed) return scx::ResultBadArgument;
        if (failing.count(number)) return scx::ResultOutOfRange;
        if (!silent.count(number)) *out = value;
        return scx::ResultOk;
    }
    static bool Within(uint32_t number, uint32_t first, uint32_t last) { return number >= first && number <= last; }
    static float FloatOf(uint32_t number) { return float(number) + 0.5f; }
};

// Switch n (32 to 36) answers switches[n - 32]; the colour is value 37.
class FakeInkerShader final : public FakeStylisedShader<FakeInkerShader, scx::InkerShaderInterface> {
public:
    scx::ResultCode GetSwitch(uint32_t number, uint32_t* out) override {
        return Answer(number, Within(number, 32, 36), Within(number, 32, 36) ? switches[number - 32] : 0, out);
    }
    scx::ResultCode GetColour(float* out4) override {
        if (failing.count(37)) return scx::ResultOutOfRange;
        for (int k = 0; k < 4; ++k) out4[k] = colour[k];
        return scx::ResultOk;
    }
    scx::ResultCode GetFloat(uint32_t number, float* out) override {
        return Answer(number, Within(number, 38, 40), FloatOf(number), out);
    }

    uint32_t switches[5] = {1, 1, 1, 1, 1};
    float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
};

class FakePainterShader final : public FakeStylisedShader<FakePainterShader, scx::PainterShaderInterface> {
public:
    scx::ResultCode GetWord(uint32_t number, uint32_t* out) override {
        return Answer(number, number == 25 || Within(number, 28, 30), number, out);
    }
    scx::ResultCode GetFloat(uint32_t number, float* out) override {
        return Answer(number, Within(number, 26, 27), FloatOf(number), out);
    }
};

class FakeEngraverShader final : public FakeStylisedShader<FakeEngraverShader, scx::EngraverShaderInterface> {
public:
    scx::ResultCode GetFloat(uint32_t number, float* out) override {
        return Answer(number, Within(number, 24, 26), FloatOf(number), out);
    }
};

class FakeNewsprintShader final : public FakeStylisedShader<FakeNewsprintShader, scx::NewsprintShaderInterface> {
public:
    scx::ResultCode GetFloat(uint32_t number, float* out) override {
        return Answer(number, Within(number, 24, 25), FloatOf(number), out);
    }
};

}  // namespace w3d_test

#pragma once
// The stylised shaders (inker, painter, engraver, newsprint), which no component of the system
// makes, as the shader writer reads them. Each begins with ShaderInterface (attributes, next shader
// of the chain); its further values are numbered by their places in the shader's own table, and a
// getter answers a result code.

#include <cstdint>

#include "scx/scene/shader_interface.h"

namespace scx {

class InkerShaderInterface : public ShaderInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("5BB18A86-6169-4E57-9D72-513DE4A84BBE");

    // Switches 32 to 36: 1 is on.
    virtual ResultCode GetSwitch(uint32_t number, uint32_t* out) = 0;
    // Value 37: red, green, blue, alpha.
    virtual ResultCode GetColour(float* out4) = 0;
    // Floats 38 to 40.
    virtual ResultCode GetFloat(uint32_t number, float* out) = 0;

protected:
    ~InkerShaderInterface() = default;
};

class PainterShaderInterface : public ShaderInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("A85F27D6-54EB-473C-971A-3FF787C81A85");

    // Words 25, 28, 29 and 30.
    virtual ResultCode GetWord(uint32_t number, uint32_t* out) = 0;
    // Floats 26 and 27.
    virtual ResultCode GetFloat(uint32_t number, float* out) = 0;

protected:
    ~PainterShaderInterface() = default;
};

class EngraverShaderInterface : public ShaderInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("827013F2-C7BD-40A8-B79E-A2ABB914F1A7");

    // Floats 24 to 26.
    virtual ResultCode GetFloat(uint32_t number, float* out) = 0;

protected:
    ~EngraverShaderInterface() = default;
};

class NewsprintShaderInterface : public ShaderInterface {
public:
    static constexpr ComponentGuid kIid = MakeGuid("A6A0A0D3-1B19-4250-AF52-2F9F39B863F2");

    // Floats 24 and 25.
    virtual ResultCode GetFloat(uint32_t number, float* out) = 0;

protected:
    ~NewsprintShaderInterface() = default;
};

}  // namespace scx

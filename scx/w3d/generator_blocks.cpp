// The blocks of the generators and mesh modifiers: a head (the encoder's name, the modifier's chain
// index), the kind's values and, for generators, the style list. Every value is raw.

#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/generator_interfaces.h"
#include "scx/scene/host_array.h"
#include "scx/scene/palette.h"
#include "scx/scene/plane_generator.h"
#include "scx/scene/primitive_modifier.h"
#include "scx/scene/solid_generators.h"
#include "scx/scene/style.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/field_writer.h"
#include "scx/w3d/modifier_encoder.h"

namespace scx {
namespace {

using Body = void (*)(FieldWriter& fields, ComponentBase& face, ModifierInterface& modifier);

// The facing of a primitive generator: front faces, back faces or both.
void WriteFacing(FieldWriter& fields, ComponentBase& face) {
    // Stays 0 when the query fails, so the U32 below still gets a defined value; the failure code
    // itself travels back through Step.
    uint32_t facing = 0;
    fields.Step([&] {
        PrimitiveParameterInterface* primitive = nullptr;
        ResultCode result =
            face.QueryInterface(&PrimitiveParameterInterface::kIid, reinterpret_cast<void**>(&primitive));
        // Only a successful query leaves a reference to release. The code from GetSides replaces
        // that of the query, so a failure of either reaches Step.
        if (Succeeded(result)) {
            result = primitive->GetSides(&facing);
            primitive->Release();
        }
        return result;
    });
    fields.U32(facing);
}

// The downcast is unchecked. It holds because WriteModifierBlock queried `face` with the interface
// id that kBlockKinds pairs with this body, and the bodies below rely on the same pairing.
void WritePlane(FieldWriter& fields, ComponentBase& face, ModifierInterface&) {
    auto& plane = static_cast<PlaneGeneratorInterface&>(face);
    WriteFacing(fields, face);
    fields.F32(plane.GetWidth()).F32(plane.GetLength()).U32(plane.GetWidthVertices()).U32(plane.GetLengthVertices());
}

void WriteBox(FieldWriter& fields, ComponentBase& face, ModifierInterface&) {
    auto& box = static_cast<BoxGeneratorInterface&>(face);
    WriteFacing(fields, face);
    // Six face bytes, then the sizes of all three axes, then the divisions of all three; size and
    // divisions are not interleaved per axis.
    for (uint32_t f = 0; f < 6; ++f) fields.U8(box.GetFace(f));
    for (uint32_t axis = 0; axis < 3; ++axis) fields.F32(box.GetSize(axis));
    for (uint32_t axis = 0; axis < 3; ++axis) fields.U32(box.GetDivisions(axis));
}

void WriteSphere(FieldWriter& fields, ComponentBase& face, ModifierInterface&) {
    auto& sphere = static_cast<SphereGeneratorInterface&>(face);
    WriteFacing(fields, face);
    fields.F32(sphere.GetRadius()).F32(sphere.GetStartAngle()).F32(sphere.GetEndAngle()).U32(sphere.GetResolution());
}

void WriteCylinder(FieldWriter& fields, ComponentBase& face, ModifierInterface&) {
    auto& cylinder = static_cast<CylinderGeneratorInterface&>(face);
    WriteFacing(fields, face);
    // The two ends take a byte each and precede the three dimensions, which are asked for by index
    // 0 to 2.
    fields.U8(cylinder.GetEnd(0)).U8(cylinder.GetEnd(1));
    for (uint32_t d = 0; d < 3; ++d) fields.F32(cylinder.GetDimension(d));
    fields.F32(cylinder.GetStartAngle()).F32(cylinder.GetEndAngle()).U32(cylinder.GetSegmentCount());
}

// `count` values of `size` floats each, from a getter that answers null past its end.
template <typename Get>
void WriteValues(FieldWriter& fields, uint32_t count, uint32_t size, Get get) {
    // A null value does not stop the loop: it is reported as ResultOutOfRange and the remaining
    // indices are still asked for.
    for (uint32_t i = 0; i < count; ++i) {
        const float* values = get(i);
        fields.Step([&] { return values ? ResultOk : ResultOutOfRange; });
        // Tested again because Step receives only the result code; a null pointer must not reach
        // Floats.
        if (values) fields.Floats(values, size);
    }
}

// The counts, the faces' index triples pass by pass, the value lists and whether the generator's
// model is compiled. Diffuse faces follow when the declared diffuse count is not 0, so the block
// reads back from its own header.
void WriteMesh(FieldWriter& fields, ComponentBase& face, ModifierInterface& modifier) {
    auto& mesh = static_cast<MeshGeneratorInterface&>(face);
    MeshDescription d;
    fields.Step([&] { return mesh.GetMeshDescription(&d); });
    // The layer count later bounds the index into each face record's texCoord array, so it is
    // checked before any face is read.
    fields.Step([&] { return d.texLayerCount <= kMaxGeneratorTexLayers ? ResultOk : ResultOutOfRange; });
    // Leaving here keeps a failed description from supplying the loop counts below.
    if (Failed(fields.Result())) return;
    // Without diffuse data the declared count is 0 whatever diffuseCount says, and that one value
    // also drops the diffuse index pass and empties the diffuse value list.
    const uint32_t diffuse = d.hasDiffuse ? d.diffuseCount : 0;
    // The count of layer 0 stands for every layer: with 2 layers and a count of 24, each layer's
    // list holds 24 pairs, 48 in all.
    const uint32_t layers = d.texLayerCount, texCoords = d.texCoordCounts[0];
    fields.U32(d.faceCount).U32(d.positionCount).U32(d.normalCount).U32(diffuse).U32(texCoords).U8(d.texLayerCount);
    // Each call walks all the faces again and fetches every record anew, because the block stores
    // one attribute for all faces before it starts the next. Positions, normals and shader ids
    // alone take three walks.
    const auto eachFace = [&](auto write) {
        for (uint32_t f = 0; f < d.faceCount; ++f) {
            MeshFaceRecord record;
            fields.Step([&] { return mesh.GetFaceRecord(f, &record); });
            write(record);
        }
    };
    const auto triple = [&](const uint32_t* indices) { fields.U32(indices[0]).U32(indices[1]).U32(indices[2]); };
    eachFace([&](const MeshFaceRecord& r) { triple(r.position); });
    eachFace([&](const MeshFaceRecord& r) { triple(r.normal); });
    if (diffuse) eachFace([&](const MeshFaceRecord& r) { triple(r.diffuse); });
    if (layers)
        eachFace([&](const MeshFaceRecord& r) {
            // Here the layers are nested inside the face: with 2 layers a face writes three
            // indices for layer 0 and three for layer 1 before the next face begins.
            for (uint32_t t = 0; t < layers; ++t) triple(r.texCoord[t]);
        });
    eachFace([&](const MeshFaceRecord& r) { fields.U32(r.shaderId); });
    WriteValues(fields, d.positionCount, 3, [&](uint32_t i) { return mesh.GetPosition(i); });
    WriteValues(fields, d.normalCount, 3, [&](uint32_t i) { return mesh.GetNormal(i); });
    WriteValues(fields, diffuse, 3, [&](uint32_t i) { return mesh.GetDiffuseColour(i); });
    // The coordinates nest the other way round from their indices: the whole list of layer 0 comes
    // first, then the whole list of layer 1.
    for (uint32_t t = 0; t < layers; ++t)
        WriteValues(fields, texCoords, 2, [&](uint32_t i) { return mesh.GetTexCoord(i, t); });
    // Asked of the modifier, not of the queried face. The byte is 0 both when there is no model
    // data and when the model data has no mesh group.
    uint8_t compiled = 0;
    if (ModelDataInterface* modelData = modifier.GetModelData()) {
        SCXMeshGroup* group = nullptr;
        modelData->GetMeshGroup(&group);
        compiled = group ? 1 : 0;
        modelData->Release();
    }
    fields.U8(compiled);
}

// The particle generator's groups in order: floats (with their count), words, a byte, the point
// list with its count and the shape points, whose number the list mode (group 10) gives.
enum class Group : uint8_t { Floats, Word, Byte, PointList, ShapePoints };
// `floats` is the number of values in a Floats group and 0 for the other kinds. It may not exceed
// 4, the size of the buffer WriteParticles reads into.
struct ParticleGroup {
    Group kind;
    uint8_t floats;
};
// Indexed by group number minus 1, as the groups are numbered from 1. The row order is the order
// in the block: group 10 is a word, group 16 the point list and group 17 the shape points.
constexpr ParticleGroup kParticleGroups[25] = {
    {Group::Floats, 3}, {Group::Floats, 1}, {Group::Floats, 3}, {Group::Floats, 1}, {Group::Floats, 1},
    {Group::Floats, 3}, {Group::Floats, 1}, {Group::Floats, 1}, {Group::Word, 0},   {Group::Word, 0},
    {Group::Floats, 1}, {Group::Floats, 1}, {Group::Floats, 3}, {Group::Byte, 0},   {Group::Floats, 1},
    {Group::PointList, 0}, {Group::ShapePoints, 0}, {Group::Floats, 1}, {Group::Floats, 1}, {Group::Floats, 4},
    {Group::Floats, 4}, {Group::Word, 0},   {Group::Word, 0},   {Group::Word, 0},   {Group::Word, 0},
};
// This group has to come before the shape points, group 17, because their number is worked out
// from the word read here.
constexpr uint32_t kListModeGroup = 10;

// Reads `count` points of three floats into a temporary array and writes them in one go. The count
// itself is not written here: WriteParticles writes it for the point list, and for the shape
// points the list mode implies it.
template <typename Get>
void WritePoints(FieldWriter& fields, uint32_t count, Get get) {
    if (count == 0) return;
    HostArray<float> points;
    // Widened before the multiplication so that the size asked for cannot wrap: 0x60000000 points
    // need 0x120000000 floats, which does not fit in 32 bits.
    fields.Step([&] { return points.Allocate(uint64_t(count) * 3) ? ResultOk : ResultOutOfMemory; });
    fields.Step([&] { return get(points.Data()); });
    if (Succeeded(fields.Result())) fields.Floats(points.Data(), count * 3);
}

void WriteParticles(FieldWriter& fields, ComponentBase& face, ModifierInterface&) {
    auto& particles = static_cast<ParticleModifierInterface&>(face);
    uint32_t listMode = 0;
    // Stops at the first group that fails, so no later getter is called with a result already
    // lost.
    for (uint32_t group = 1; group <= 25 && Succeeded(fields.Result()); ++group) {
        const ParticleGroup& g = kParticleGroups[group - 1];
        switch (g.kind) {
            case Group::Floats: {
                // Four floats hold the widest group; only the first g.floats of them are written,
                // so group 1 writes three.
                float values[4] = {};
                fields.Step([&] { return particles.GetFloats(group, values); }).Floats(values, g.floats);
                break;
            }
            case Group::Word: {
                uint32_t word = 0;
                fields.Step([&] { return particles.GetWord(group, &word); }).U32(word);
                if (group == kListModeGroup) listMode = word;
                break;
            }
            case Group::Byte: {
                uint8_t byte = 0;
                fields.Step([&] { return particles.GetByte(group, &byte); }).U8(byte);
                break;
            }
            case Group::PointList: {
                // The getter is called twice: with a null buffer for the count, then with a buffer
                // for the points. WritePoints takes the count by value, so a change made by the
                // second call cannot alter how many are written.
                uint32_t count = 0;
                fields.Step([&] { return particles.GetPointList(&count, nullptr); }).U32(count);
                WritePoints(fields, count, [&](float* points) { return particles.GetPointList(&count, points); });
                break;
            }
            case Group::ShapePoints: {
                // Mode 1 gives 2 points, mode 2 gives 4 and any other value 1, which makes 6, 12
                // or 3 floats. No count goes into the block, so a reader needs the word of group
                // 10 to find the end.
                const uint32_t count = listMode == 1 ? 2 : listMode == 2 ? 4 : 1;
                WritePoints(fields, count, [&](float* points) { return particles.GetShapePoints(count, points); });
                break;
            }
        }
    }
}

// One glyph command: its type and the values its type carries; types above 8 write nothing.
void WriteGlyphCommand(FieldWriter& fields, ComponentBase& command) {
    // Queries the command for one interface, lets `read` use it and releases it, all within one
    // Step. `read` casts without a check, so it must cast to the interface whose id is passed with
    // it.
    const auto ask = [&](const ComponentGuid& id, auto read) {
        fields.Step([&] {
            ComponentBase* face = nullptr;
            ResultCode result = command.QueryInterface(&id, reinterpret_cast<void**>(&face));
            if (Succeeded(result)) {
                result = read(face);
                face->Release();
            }
            return result;
        });
    };
    uint32_t type = 0;
    ask(GlyphCommandInterface::kIid,
        [&](ComponentBase* face) { return static_cast<GlyphCommandInterface*>(face)->GetType(&type); });
    if (Failed(fields.Result()) || type > 8) return;
    // Types 0, 1, 2, 6 and 8 write this word and nothing more.
    fields.U32(type);
    // The getters give doubles but the block holds floats, so every value is narrowed when
    // written. Six are enough for the curve, which has the most.
    double values[6] = {};
    uint32_t tagValue = 0;
    if (type == 3) {
        ask(GlyphTagInterface::kIid, [&](ComponentBase* face) {
            return static_cast<GlyphTagInterface*>(face)->GetTag(&values[0], &values[1], &tagValue);
        });
        fields.F32(float(values[0])).F32(float(values[1])).U32(tagValue);
    } else if (type == 4 || type == 7) {
        ask(GlyphPointInterface::kIid, [&](ComponentBase* face) {
            return static_cast<GlyphPointInterface*>(face)->GetPoint(&values[0], &values[1]);
        });
        fields.F32(float(values[0])).F32(float(values[1]));
    } else if (type == 5) {
        ask(GlyphCurveInterface::kIid,
            [&](ComponentBase* face) { return static_cast<GlyphCurveInterface*>(face)->GetCurve(values); });
        for (double value : values) fields.F32(float(value));
    }
}

// The switch word (bit k set when the k-th switch setting is exactly 1), the other settings and
// the commands.
void WriteGlyph(FieldWriter& fields, ComponentBase& face, ModifierInterface&) {
    auto& glyph = static_cast<GlyphModifierInterface&>(face);
    // The position in the array is the bit and the entry is the setting number, so the order is
    // part of the format: settings 13 and 11 take bits 6 and 7. With settings 1 and 11 at 1 and
    // the others at 0, the word is 0x81.
    static constexpr uint32_t kSwitches[8] = {1, 2, 3, 6, 8, 10, 13, 11};
    uint32_t switches = 0;
    for (uint32_t bit = 0; bit < 8; ++bit) {
        uint32_t value = 0;
        fields.Step([&] { return glyph.GetWord(kSwitches[bit], &value); });
        if (value == 1) switches |= 1u << bit;
    }
    fields.U32(switches);
    // With the eight switches these seven cover settings 1 to 15 once each. Settings 4 and 7 are
    // read as floats, the rest as words.
    for (uint32_t setting : {4u, 5u, 7u, 9u, 12u, 14u, 15u}) {
        if (setting == 4 || setting == 7) {
            float value = 0.0f;
            fields.Step([&] { return glyph.GetFloat(setting, &value); }).F32(value);
        } else {
            uint32_t value = 0;
            fields.Step([&] { return glyph.GetWord(setting, &value); }).U32(value);
        }
    }
    bool hasList = false;
    uint32_t count = 0;
    fields.Step([&] { return glyph.GetCommandCount(&count, &hasList); });
    // Without a command list the body ends after the settings and writes no count, whereas a list
    // with no commands writes a count of 0.
    if (Failed(fields.Result()) || !hasList) return;
    fields.U32(count);
    for (uint32_t i = 0; i < count && Succeeded(fields.Result()); ++i) {
        ComponentBase* command = nullptr;
        fields.Step([&] { return glyph.GetCommand(i, &command); });
        // The reference is released once the command is written; with no command there is nothing
        // to write or release.
        if (!command) continue;
        WriteGlyphCommand(fields, *command);
        command->Release();
    }
}

void WriteUVGenerator(FieldWriter& fields, ComponentBase& face, ModifierInterface&) {
    auto& uv = static_cast<UVGeneratorModifierInterface&>(face);
    uint32_t source = 0, mode = 0, layer = 0;
    float matrix[16] = {};
    // Each write reads its local after the Step before it has filled it. That order is guaranteed
    // from C++17 on, where the object expression is evaluated before the arguments; earlier
    // standards leave it open. WriteSubdivision and the other chained calls depend on it too.
    fields.Step([&] { return uv.GetSource(&source); })
        .U32(source)
        .Step([&] { return uv.GetMappingMode(&mode); })
        .U32(mode)
        .Step([&] { return uv.GetMappingMatrix(matrix); })
        .Floats(matrix, 16)
        .Step([&] { return uv.GetTextureLayer(&layer); })
        .U32(layer);
}

void WriteSubdivision(FieldWriter& fields, ComponentBase& face, ModifierInterface&) {
    auto& subdiv = static_cast<SubdivModifierInterface&>(face);
    // The two flags are written as single bytes, the depth, tension and error as 32-bit values
    // between them.
    uint8_t enabled = 0, final = 0;
    uint32_t depth = 0;
    float tension = 0.0f, error = 0.0f;
    fields.Step([&] { return subdiv.GetEnabled(&enabled); })
        .U8(enabled)
        .Step([&] { return subdiv.GetDepth(&depth); })
        .U32(depth)
        .Step([&] { return subdiv.GetTension(&tension); })
        .F32(tension)
        .Step([&] { return subdiv.GetError(&error); })
        .F32(error)
        .Step([&] { return subdiv.GetFinal(&final); })
        .U8(final);
}

void WriteInker(FieldWriter& fields, ComponentBase& face, ModifierInterface&) {
    float setting = 0.0f;
    fields.Step([&] { return static_cast<InkerModifierInterface&>(face).GetSetting(&setting); }).F32(setting);
}

// Where each kind reads its values, its body and whether the style list follows. The primitive,
// particle and glyph generators read the chain's first modifier; the physics and deform blocks
// read nothing.
struct BlockKind {
    // A null interfaceId means no query and no body. Where interfaceId is set, body must be set as
    // well, since WriteModifierBlock calls it without a test.
    uint32_t blockType;
    const ComponentGuid* interfaceId;
    bool readsChainHead;
    bool styles;
    Body body;
};
// A block type needs a row here to be written at all; WriteModifierBlock answers ResultUnsupported
// for the others.
const BlockKind kBlockKinds[] = {
    {block_type::MeshGeneratorBlock, &MeshGeneratorInterface::kIid, false, true, &WriteMesh},
    {block_type::PlaneGeneratorBlock, &PlaneGeneratorInterface::kIid, true, true, &WritePlane},
    {block_type::BoxGeneratorBlock, &BoxGeneratorInterface::kIid, true, true, &WriteBox},
    {block_type::SphereGeneratorBlock, &SphereGeneratorInterface::kIid, true, true, &WriteSphere},
    {block_type::CylinderGeneratorBlock, &CylinderGeneratorInterface::kIid, true, true, &WriteCylinder},
    {block_type::ParticleModifierBlock, &ParticleModifierInterface::kIid, true, true, &WriteParticles},
    {block_type::GlyphModifierBlock, &GlyphModifierInterface::kIid, true, true, &WriteGlyph},
    {block_type::UVGeneratorModifierBlock, &UVGeneratorModifierInterface::kIid, false, false, &WriteUVGenerator},
    {block_type::SubdivModifierBlock, &SubdivModifierInterface::kIid, false, false, &WriteSubdivision},
    {block_type::InkerModifierBlock, &InkerModifierInterface::kIid, false, false, &WriteInker},
    {block_type::PhysicsModifierBlock, nullptr, false, false, nullptr},
    {block_type::DeformModifierBlock, nullptr, false, false, nullptr},
};

// The style list of a generator: the style count and, when there are styles, the mesh count and
// each style's name with the shader name of every mesh. A generator without model data has no
// styles; one without meshes has styles with no shader names.
ResultCode WriteGeneratorStyles(FieldWriter& fields, ModifierInterface& modifier) {
    ModelDataInterface* modelData = modifier.GetModelData();
    if (!modelData) {
        // The 0 keeps the list present in the block, in the same form WriteStyleList gives an
        // empty palette.
        fields.U32(0);
        return fields.Result();
    }
    PaletteInterface* palette = nullptr;
    ResultCode result = modelData->GetStylePalette(&palette);
    if (Succeeded(result)) {
        SCXMeshGroup* group = nullptr;
        // Read while the model data is still held. The group is not released here, unlike the
        // palette and the model data.
        modelData->GetMeshGroup(&group);
        result = WriteStyleList(fields, *palette, group ? group->count : 0, true);
        palette->Release();
    }
    modelData->Release();
    return result;
}

}  // namespace

// Walks the palette twice, once to count the styles and once to write them, because the count
// precedes the entries. `withMeshCount` is for blocks that have not yet stated the number of
// meshes, which a reader needs to split the shader names among the styles.
ResultCode WriteStyleList(FieldWriter& fields, PaletteInterface& palette, uint32_t meshCount, bool withMeshCount) {
    uint32_t styles = 0, index = 0;
    // A failing First or Next is the normal end of the palette here, so its code is not passed to
    // `fields`.
    for (ResultCode step = palette.First(&index); Succeeded(step); step = palette.Next(&index)) ++styles;
    fields.U32(styles);
    if (styles == 0) return fields.Result();
    if (withMeshCount) fields.U32(meshCount);
    uint32_t entries = 0;
    fields.Step([&] { return palette.GetCount(&entries); });
    TextString name;
    ResultCode step = palette.First(&index);
    // This walk is bounded by GetCount, so a First or Next that fails before that many entries are
    // written is an error, although the same failure merely ended the count above.
    for (uint32_t written = 0; written < entries && Succeeded(fields.Result()); ++written) {
        fields.Step([&] { return step; })
            .Step([&] { return palette.GetName(index, &name); })
            .String(name);
        StyleInterface* style = nullptr;
        fields.Step([&] { return palette.GetResourcePtr(index, &StyleInterface::kIid, reinterpret_cast<void**>(&style)); });
        // `name` is reused for the shader names, so the style's own name has to be written before
        // this loop. With no meshes only the style names are written.
        for (uint32_t mesh = 0; mesh < meshCount; ++mesh)
            fields.Step([&] { return style->GetShaderName(mesh, &name); }).String(name);
        if (style) style->Release();
        // The code is looked at only if another entry is due: with 2 entries, the failure of Next
        // after the second one ends the walk without being reported.
        step = palette.Next(&index);
    }
    return fields.Result();
}

// Finds the kind's row, writes the head, the body and the style list into a new stream, pads it
// and queues it. Once the stream exists nothing returns early: failures are carried in `fields`,
// so every path reaches the stream's release at the end.
ResultCode CSCXModifierEncoder::WriteModifierBlock(ModifierInterface* modifier, uint32_t blockType) {
    if (!modifier) return ResultInvalidPointer;
    const BlockKind* kind = nullptr;
    for (const BlockKind& k : kBlockKinds)
        if (k.blockType == blockType) kind = &k;
    if (!kind) return ResultUnsupported;
    BitStreamInterface* stream = nullptr;
    ResultCode result = CreateComponent(clsid::CSCXBitStream, &stream);
    if (Failed(result)) return result;
    FieldWriter fields(*stream);
    int32_t index = 0;
    // The signed index is written as its 32-bit pattern, so -1 would appear as 0xFFFFFFFF.
    fields.Step([&] { return WriteName(stream); }).Step([&] { return modifier->GetIndex(&index); }).U32(uint32_t(index));
    if (kind->interfaceId) {
        // Only the values come from the chain head. The body still receives `modifier` itself,
        // which WriteMesh asks for its model data, and the style list is read from `modifier` too.
        ComponentBase* source = kind->readsChainHead ? static_cast<ComponentBase*>(chain_) : modifier;
        ComponentBase* face = nullptr;
        fields.Step([&] { return source->QueryInterface(kind->interfaceId, reinterpret_cast<void**>(&face)); });
        if (face) {
            kind->body(fields, *face, *modifier);
            face->Release();
        }
    }
    if (kind->styles) fields.Step([&] { return WriteGeneratorStyles(fields, *modifier); });
    result = fields.Step([&] { return stream->AlignToNibble(); }).Result();
    // A block with any failed step is dropped whole and never queued.
    if (Succeeded(result)) result = QueueBlock(stream, blockType, 0);
    stream->Release();
    return result;
}

}  // namespace scx

// The dump's palette sections and the scene context's dump call.
#include "exporter/scene_dump.h"

#include <algorithm>

#include "exporter/export_scene_context.h"
#include "exporter/path_chars.h"
#include "scx/animation/skeleton_interfaces.h"
#include "scx/animation/skeleton_mixer.h"
#include "scx/foundation/shared_text.h"
#include "scx/scene/host_array.h"
#include "scx/scene/light_node.h"
#include "scx/scene/light_resource.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/mesh_group.h"
#include "scx/scene/model_data.h"
#include "scx/scene/model_node.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/motion_resource.h"
#include "scx/scene/property_table.h"
#include "scx/scene/render_update_set.h"
#include "scx/scene/scx_mesh.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/style.h"
#include "scx/scene/texture_object_interface.h"
#include "scx/scene/view_interface.h"
#include "scx/w3d/node_entry_index.h"

using scx::ResultCode;

namespace {

// Writes a readable listing of the scene's palettes to a dump file. DumpTo opens the file and runs
// one section per palette in a fixed order; DumpPalette prints the frame of a section and calls
// back for each entry's details. The details fetch the entry's object, ask it for the interfaces
// they know and print what can be read, so a failed read shortens the text instead of stopping the
// dump. References are kept in Held objects or released by hand while a chain is walked.
constexpr int kHierarchyIndent = 3;

// A component's face, released when it goes.
template <typename Face>
class Held {
public:
    // Starts empty, and the destructor releases what was filled in later. Copying is ruled out
    // because two holders would release the same reference.
    Held() = default;
    ~Held() { scx::ReleaseAndClear(face_); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

    // Out and Raw hand over the bare pointer slot without releasing what is in it. A holder may
    // therefore be filled successfully just once; trying a second id is fine after the first one
    // failed.
    Face** Out() { return &face_; }
    void** Raw() { return reinterpret_cast<void**>(&face_); }
    Face* operator->() const { return face_; }
    Face* Get() const { return face_; }
    explicit operator bool() const { return face_ != nullptr; }

    // The face of `component` answering `id`; false when it answers none.
    bool From(scx::ComponentBase* component, const scx::ComponentGuid& id = Face::kIid) {
        // A null component answers false without being called, so the result of an earlier lookup
        // can be passed straight in.
        return component && scx::Succeeded(component->QueryInterface(&id, Raw()));
    }
    bool FromEntry(scx::PaletteInterface* palette, uint32_t index, const scx::ComponentGuid& id = Face::kIid) {
        // Asks the palette for the entry's object under the given id, so an entry of another kind
        // or without an object gives false.
        return scx::Succeeded(palette->GetResourcePtr(index, &id, Raw()));
    }

private:
    Face* face_ = nullptr;
};

// An entry's name, cut to what the dump prints.
struct EntryName {
    // Starts as an empty string and is emptied again if the lookup fails, so the name can be
    // printed without a further test.
    char chars[SceneDumpFile::kNameCapacity] = "";
    EntryName(scx::PaletteInterface* palette, uint32_t index) {
        uint32_t size = sizeof chars;
        if (scx::Failed(palette->GetName(index, &size, chars))) chars[0] = '\0';
    }
};

// A number with its text. The shader section also uses it for whole format strings.
struct Named {
    uint32_t value;
    const char* text;
};

// Searches in order and returns the first match. In the blend function list, 2 gives "Multiply"
// and 9 gives the fallback. Callers that must notice an unknown value pass nullptr as the
// fallback.
const char* TextOf(std::initializer_list<Named> texts, uint32_t value, const char* otherwise) {
    for (const Named& named : texts)
        if (named.value == value) return named.text;
    return otherwise;
}

// The frame of a palette section: title, then each entry's line and details.
template <typename Details>
void DumpPalette(SceneDumpFile& dump, scx::PaletteInterface* palette, const char* title, Details details,
                 const char* entryLine = "\t*** Entry %d:  Index: %d\t  Name:", const char* afterName = "\n",
                 const char* beforeEntry = "") {
    if (!dump.Printing() || !palette) return;
    // The title brings its own line break: "Light Palette\n" puts the closing row of stars on the
    // next line.
    dump.Print("\n*****************\n%s*****************\n", title);
    uint32_t index = 0;
    // A palette with no first entry is reported as empty, and the details are never called.
    if (scx::Failed(palette->First(&index))) {
        dump.Print("\tEmpty Palette");
        return;
    }
    int counter = 0;
    do {
        dump.Print("%s", beforeEntry);
        // The format must take two integers: the running count from 0 and the palette's own index.
        // The two can differ, since the index comes from the palette's iteration.
        dump.Print(entryLine, counter, int(index));
        dump.PrintName(EntryName(palette, index).chars);
        dump.Print("%s", afterName);
        details(index, counter);
        ++counter;
    } while (scx::Succeeded(palette->Next(&index)));
}

// ", Skeleton (motion)", ", KeyFrame (motion)" or ", Unknown" for one modifier parameter.
void DumpParameter(SceneDumpFile& dump, scx::ModifierParamInterface* parameter) {
    // The same holder serves both modes, because the key-frame face is read through the skeleton
    // interface as well. The second attempt runs only after the first failed.
    Held<scx::SkeletonParamInterface> skeleton;
    if (skeleton.From(parameter)) {
        dump.Print(", Skeleton");
    } else if (skeleton.From(parameter, scx::kKeyFrameParamInterfaceId)) {
        dump.Print(", KeyFrame");
    } else {
        dump.Print(", Unknown");
        return;
    }
    // Only the first play entry is named. It is peeked at and not released here, and without an
    // entry or a readable name the parentheses are left out.
    if (scx::MixerInterface* first = skeleton->PeekPlayEntry(0)) {
        scx::SharedText name;
        if (scx::Succeeded(first->GetName(&name)) && name.Narrow()) {
            dump.Print(" (");
            dump.PrintName(name.Narrow());
            dump.Print(")");
        }
    }
}

// The view's kind line and parameters; false when a read failed.
bool DumpView(SceneDumpFile& dump, scx::SCXView& view) {
    dump.Print("    NodeType:  View (camera)\n\t\tView Parameters:  ");
    // A false return leaves the text printed so far in place. DumpNodePalette then ends the line
    // and skips the matrix.
    uint32_t mode = 0;
    if (scx::Failed(view.GetProjectionMode(&mode))) return false;
    float value = 0.0f;
    if (mode == scx::kOrthographic) {
        if (scx::Failed(view.GetOrthoHeight(&value))) return false;
        dump.Print("Orthographic view, height %f\n", value);
    } else if (mode == scx::kPerspective) {
        if (scx::Failed(view.GetFieldOfView(&value))) return false;
        dump.Print("Perspective view, field of view %f degrees\n", value);
    } else {
        dump.Print("Unknown view\n");
    }
    // An unknown projection has no size or clip lines, but it is not a failure: the clear state
    // and buffer values are still printed.
    if (mode == scx::kOrthographic || mode == scx::kPerspective) {
        float x = 0, y = 0, width = 0, height = 0;
        if (scx::Failed(view.GetOffset(&x, &y)) || scx::Failed(view.GetSize(&width, &height))) return false;
        dump.Print("\t\t\tOffset:  X=%f, Y=%f; Size:  X=%f, Y=%f\n", x, y, width, height);
        dump.Print("\t\t\tNear Clip:  %f;  Far Clip:  %f\n", view.GetNearClip(), view.GetFarClip());
    }
    uint32_t colourOn = 0, depthOn = 0;
    if (scx::Failed(view.GetClearEnabled(scx::kBufferColor, &colourOn)) ||
        scx::Failed(view.GetClearEnabled(scx::kBufferDepth, &depthOn)))
        return false;
    dump.Print("\t\t\tClear State:  %s%s", colourOn ? "BufferColor=True, " : "BufferColor=False, ",
               depthOn ? "BufferDepth=True\n" : "BufferDepth=False\n");
    // Each buffer gets storage of its own shape: four floats for colour and accumulation, one
    // float for depth and one integer for stencil.
    float colour[4] = {0, 0, 0, 1.0f}, accumulation[4] = {0, 0, 0, 1.0f}, depth = 0;
    uint32_t stencil = 0;
    if (scx::Failed(view.GetClearValue(scx::kBufferColor, colour)) ||
        scx::Failed(view.GetClearValue(scx::kBufferAccumulation, accumulation)) ||
        scx::Failed(view.GetClearValue(scx::kBufferDepth, &depth)) ||
        scx::Failed(view.GetClearValue(scx::kBufferStencil, &stencil)))
        return false;
    // The fourth component is overwritten after the read, so it prints as 1 whatever the view
    // returned.
    colour[3] = accumulation[3] = 1.0f;
    dump.Print("\t\t\tBuffer Color = ");
    dump.PrintVector4(colour);
    dump.Print("\n\t\t\tBuffer Accumulator = ");
    dump.PrintVector4(accumulation);
    // The stencil value is an integer and must be converted, because the format expects a
    // floating-point argument.
    dump.Print("\n\t\t\tBuffer Depth = %f, Buffer Stencil = %f", depth, float(stencil));
    return true;
}

// The model node's kind line and its parameter chain; false when a read failed.
bool DumpModelNode(SceneDumpFile& dump, scx::ModelNodeInterface& model) {
    // The chain line always opens with "PRM_Modifier", and each parameter adds its part, as in
    // "PRM_Modifier, Skeleton (walk)". The caller ends the line.
    int32_t resource = 0, style = 0;
    if (scx::Failed(model.GetResourceIndex(&resource)) || scx::Failed(model.GetStyleID(&style))) return false;
    dump.Print("    NodeType:  Model   PaletteID:  %d   StyleID:  %d\n", resource, style);
    dump.Print("\t\tModifier Param Chain:  PRM_Modifier");
    scx::ModifierParamInterface* parameter = model.GetParameterChain();
    while (parameter) {
        DumpParameter(dump, parameter);
        // Starts as null so that a failed GetNextParameter ends the walk. The link is read before
        // the parameter is released.
        scx::ModifierParamInterface* next = nullptr;
        parameter->GetNextParameter(&next);
        parameter->Release();
        parameter = next;
    }
    return true;
}

// The node's name, indented by its depth, then its children's lines, each child before its next
// sibling; a node without entry in the palette is left out with its subtree. The nodes still to
// print wait on a list, so that no depth of hierarchy nests calls.
void DumpHierarchy(SceneDumpFile& dump, scx::PaletteInterface* palette, scx::NodeInterface* root) {
    struct Waiting {
        scx::NodeInterface* node;
        int depth;
    };
    // Used as a stack: nodes are taken from the back, so whatever was added last is printed first.
    scx::HostList<Waiting> waiting;
    scx::NodeEntryIndex entries;
    if (!waiting.Push({root, 0})) return;
    while (waiting.Size() > 0) {
        const Waiting at = waiting.Back();
        waiting.Pop();
        uint32_t index = 0;
        // Children are added further down, so leaving here drops the whole subtree and not just
        // the node.
        if (scx::Failed(entries.Find(palette, at.node, &index))) continue;
        // Pads with an empty string to a width that grows with depth: 3 spaces at depth 0, 6 at
        // depth 1 and 9 at depth 2, after the leading tab.
        dump.Print("\t%*s", kHierarchyIndent * (at.depth + 1), "");
        dump.PrintName(EntryName(palette, index).chars);
        dump.Print("\n");
        // Marks where this node's children begin. The entries before it are nodes still waiting
        // from higher levels, and their order must not change.
        const uint32_t firstChild = waiting.Size();
        scx::NodeInterface* child = nullptr;
        if (scx::Failed(at.node->GetFirstChild(&child))) continue;
        // Stops at the last sibling, at a failed read or when the list cannot grow; the children
        // added up to then are still printed.
        while (child && waiting.Push({child, at.depth + 1})) {
            if (scx::Failed(child->GetNextSibling(&child))) break;
        }
        // Children A, B, C were added in that order, and taking from the back would print C first.
        // Reversed to C, B, A, the list gives A next, and A's own children go on top of it and
        // come before B.
        std::reverse(waiting.Data() + firstChild, waiting.Data() + waiting.Size());
    }
}

// The layer details of one channel; a failing read ends them.
void DumpLayer(SceneDumpFile& dump, scx::LitTextureShaderInterface& shader, uint32_t channel) {
    // Each value is printed as soon as it is read, so a failure leaves the earlier ones in the
    // dump. A value outside its table prints as an empty text.
    uint32_t value = 0;
    if (scx::Failed(shader.GetBlendFunction(channel, &value))) return;
    dump.Print("\t\t\t\tBlend Function:  %s",
               TextOf({{0, "Replace"}, {1, "Add"}, {2, "Multiply"}, {3, "Blend"}}, value, ""));
    if (scx::Failed(shader.GetBlendSource(channel, &value))) return;
    dump.Print(",  Blend Source:  %s\n", TextOf({{0, "Alpha"}, {1, "Constant"}}, value, ""));
    if (scx::Failed(shader.GetTextureMode(channel, &value))) return;
    dump.Print("\t\t\t\tTexture Mode:  %s",
               TextOf({{0, "None"}, {1, "Planar"}, {2, "Cylindrical"}, {3, "Spherical"}, {4, "Reflection"},
                       {5, "Diffuse Lighting"}, {6, "Specular Lighting"}},
                      value, ""));
    float constant = 0.0f;
    if (scx::Failed(shader.GetBlendConstant(channel, &constant))) return;
    dump.Print(", Blend Constant: %f\n", constant);
}

// Every bit of the channel must be set. With channels 6, channel 2 is on and channel 8 is off.
bool ChannelOn(uint32_t channels, uint32_t channel) { return (channels & channel) == channel; }

// Each style of the palette with the shader id of every mesh, up to the first that fails.
void DumpStyles(SceneDumpFile& dump, scx::PaletteInterface* styles, uint32_t meshCount) {
    // Walks the palette itself because these lines sit one level deeper and have no section frame.
    uint32_t index = 0;
    if (scx::Failed(styles->First(&index))) {
        dump.Print("\tEmpty Palette");
        return;
    }
    int counter = 0;
    do {
        dump.Print("\t\t*** Entry %d:  Index: %d\t  Name:", counter++, int(index));
        dump.PrintName(EntryName(styles, index).chars);
        dump.Print("\n");
        Held<scx::StyleInterface> style;
        // In this loop form, continue still runs the Next test, so an entry without a style shows
        // its name and the walk goes on.
        if (!style.FromEntry(styles, index)) continue;
        for (uint32_t mesh = 0; mesh < meshCount; ++mesh) {
            uint32_t shader = 0;
            const ResultCode read = style->GetShaderID(mesh, &shader);
            if (scx::Failed(read)) {
                dump.Print("\t\t\t%d:  GetShaderID returned an error: %x\n", int(mesh), uint32_t(read));
                // Ends this style's list, since the remaining meshes are not tried after an error.
                // The next style is still printed.
                break;
            }
            dump.Print("\t\t\t%d:  ShaderID: %d\n", int(mesh), int(shader));
        }
    } while (scx::Succeeded(styles->Next(&index)));
}

// The meshes at full resolution, the bounds, the modifier chain and the styles of a model that has
// a mesh group and update records; it is left at its coarsest.
void DumpModelResource(SceneDumpFile& dump, scx::ModelResourceInterface& resource) {
    // The holder releases the model data at every return. The mesh group and the update records
    // are used as plain pointers and not released here.
    Held<scx::ModelDataInterface> modelData;
    *modelData.Out() = resource.GetModelData();
    scx::SCXMeshGroup* group = nullptr;
    scx::RenderUpdateSet* updates = nullptr;
    // The order matters: each part is read only if the one before it exists. A model that fails
    // here prints no statistics and keeps its resolution.
    if (!modelData || scx::Failed(modelData->GetMeshGroup(&group)) || !group ||
        scx::Failed(modelData->GetUpdateRecords(&updates)) || !updates)
        return;
    // Must come before the counts are read, because the face and vertex numbers depend on the
    // resolution currently set.
    resource.SetResolutionFraction(1.0f);
    dump.Print("\t\t\tThis SCXMeshGroup contains %d SCXMesh(es) and %d Update records.\n", int(group->count),
               int(updates->meshCount));
    dump.Print("\t\t\tMesh statistics:\n");
    for (uint32_t i = 0; i < group->count; ++i) {
        const scx::SCXMesh* mesh = group->GetMesh(i);
        if (!mesh) {
            dump.Print("\t\t\t\t%d:  GetMesh returned null\n", int(i));
            continue;
        }
        // There can be fewer update records than meshes. With 3 meshes and 2 records, mesh 2 has
        // no list and shows 0 for both update counts.
        const scx::MeshUpdateList* list = i < updates->meshCount ? updates->updateLists[i] : nullptr;
        dump.Print("\t\t\t\t%d:  Faces:  %d  Verts: %d  Res Changes: %d  Face Updates: %d\n", int(i),
                   int(mesh->GetFaceCount()), int(mesh->GetVertexCount()), int(list ? list->stepCount : 0),
                   int(list ? list->faceUpdateCount : 0));
    }
    float sphere[4] = {};
    modelData->GetBoundingSphere(sphere);
    dump.Print("\t\tBounding Sphere at %f, %f, %f, radius %f\n", sphere[0], sphere[1], sphere[2], sphere[3]);
    dump.Print("\t\tModifier Chain:  PRM_Modifier");
    for (scx::ModifierInterface* modifier = resource.GetNextModifier(); modifier;) {
        // Made anew for each modifier, so its reference is given back at the end of every round.
        // It is separate from the modifier's own reference, which is released by hand.
        Held<scx::SkeletonInterface> skeleton;
        if (skeleton.From(modifier))
            dump.Print(", Skeleton");
        else
            dump.Print(skeleton.From(modifier, scx::kKeyFrameInterfaceId) ? ", KeyFrame" : ", Unknown");
        scx::ModifierInterface* next = modifier->GetNextModifier();
        modifier->Release();
        modifier = next;
    }
    dump.Print("\n\t\t*****************\n\t\tStyle Palette\n\t\t*****************\n");
    Held<scx::PaletteInterface> styles;
    // The mesh count of the group sets how many shader ids are asked of each style.
    if (scx::Succeeded(resource.GetStylePalette(styles.Out()))) DumpStyles(dump, styles.Get(), group->count);
    resource.SetResolutionFraction(0.0f);
}

// The material's values, each only while the reads before it succeeded.
void DumpMaterial(SceneDumpFile& dump, scx::MaterialResourceInterface& material) {
    // Two vectors are enough because each is printed before it is filled again. A failed read can
    // end the text in the middle of a line, and DumpMaterialPalette adds the line break.
    scx::Vector3 a, b;
    float value = 0.0f;
    uint32_t transparent = 0;
    if (scx::Failed(material.GetAmbient(&a))) return;
    dump.Print("\t\t\tAmbient:  %f %f %f", a.x, a.y, a.z);
    if (scx::Failed(material.GetDiffuse(&b))) return;
    dump.Print("    Diffuse:  %f %f %f\n", b.x, b.y, b.z);
    if (scx::Failed(material.GetSpecular(&a))) return;
    dump.Print("\t\t\tSpecular:  %f %f %f", a.x, a.y, a.z);
    if (scx::Failed(material.GetEmission(&b))) return;
    dump.Print("    Emission:  %f %f %f\n", b.x, b.y, b.z);
    if (scx::Failed(material.GetOpacity(&value))) return;
    dump.Print("\t\t\tOpacity:  %f", value);
    if (scx::Failed(material.GetTransparent(&transparent))) return;
    // Exactly 1 counts as transparent; other values print nothing.
    if (transparent == 1) dump.Print("    Transparent");
    if (scx::Failed(material.GetReflectivity(&value))) return;
    dump.Print("    Reflectivity:  %f\n", value);
}


}  // namespace

// Prints each node with its kind and local matrix, then the node tree below entry 0. The kinds are
// tried in the order light, view, model. A node that is none of them gets no kind line but still
// shows its matrix.
void DumpNodePalette(SceneDumpFile& dump, scx::PaletteInterface* palette) {
    DumpPalette(
        dump, palette, "Node Palette\n",
        [&](uint32_t index, int) {
            Held<scx::NodeInterface> node;
            // Stays true while every read works. It turns false if the entry has no node or a
            // kind's read fails, and then the matrix is left out while the separator is still
            // printed.
            bool complete = node.FromEntry(palette, index);
            Held<scx::LightNodeInterface> light;
            Held<scx::SCXView> view;
            Held<scx::ModelNodeInterface> model;
            if (complete && light.From(node.Get())) {
                uint32_t lightIndex = 0;
                complete = scx::Succeeded(light->GetResourceIndex(&lightIndex));
                if (complete) dump.Print("    NodeType:  Light   PaletteID:  %d", int(lightIndex));
            } else if (complete && view.From(node.Get())) {
                complete = DumpView(dump, *view.Get());
            } else if (complete && model.From(node.Get())) {
                complete = DumpModelNode(dump, *model.Get());
            }
            // Ends the line the kind left open; the light and model texts carry no line break of
            // their own at the end.
            dump.Print("\n");
            scx::Matrix4 local;
            if (complete && scx::Succeeded(node->GetLocalMatrix(&local))) dump.PrintMatrix(local);
            dump.Print("\t-----------------------\n");
        },
        "\t*** Entry %d:  Index: %d   Name:", "");
    // DumpPalette makes the same test but returns just from itself, so it is repeated before the
    // hierarchy uses the palette.
    if (!dump.Printing() || !palette) return;
    dump.Print("\n\t*****************\n\tHierarchy display\n\t*****************\n");
    Held<scx::NodeInterface> world;
    // The tree starts at the node with palette index 0. Nodes that are not below it appear in the
    // list above but not in the tree.
    if (world.FromEntry(palette, 0)) DumpHierarchy(dump, palette, world.Get());
    dump.Print("\n");
}

// Prints type, colour, attenuation and attributes of each light resource. If the attenuation
// cannot be read, the entry ends there without attributes or separator.
void DumpLightPalette(SceneDumpFile& dump, scx::PaletteInterface* palette) {
    DumpPalette(dump, palette, "Light Palette\n", [&](uint32_t index, int) {
        Held<scx::LightResourceInterface> light;
        if (!light.FromEntry(palette, index)) return;
        dump.Print("\t\tLight Resource:\n\t\t\t-- %s\n",
                   TextOf({{scx::kLightAmbient, "Ambient"},
                           {scx::kLightTypeDirectional, "Directional light"},
                           {scx::kLightTypePoint, "Point light"},
                           {scx::kLightTypeSpot, "Spot light"}},
                          light->GetType(), "Unknown"));
        const scx::Vector4 colour = light->GetColor();
        dump.Print("\t\t\tR: %f, G: %f, B: %f, Alpha ignored\n", colour.x, colour.y, colour.z);
        scx::Vector3 attenuation;
        if (scx::Failed(light->GetAttenuation(&attenuation))) return;
        dump.Print("\t\t\tAttenuation:  Const = %f, Linear = %f, Quadradic = %f\n", attenuation.x,
                   attenuation.y, attenuation.z);
        // The angle is printed for spot lights alone, as the other types have no cone.
        if (light->GetType() == scx::kLightTypeSpot)
            dump.Print("\t\t\tSpot Angle:  %f\n", light->GetSpotAngle());
        // The attributes are separate bits, so several words can follow one another; with none set
        // the line has just its label.
        const uint8_t attributes = light->GetAttributes();
        dump.Print("\t\t\tAttributes:%s%s%s\n\t-----------------------\n",
                   (attributes & scx::kLightEnabled) ? " Enabled" : "",
                   (attributes & scx::kLightSpecular) ? " Specular" : "",
                   (attributes & scx::kLightSpotDecayOn) ? " SpotDecay" : "");
    });
}

// The heading and the separator are printed for every entry, even one whose resource is missing or
// has no meshes to describe.
void DumpModelPalette(SceneDumpFile& dump, scx::PaletteInterface* palette) {
    DumpPalette(dump, palette, "Model Palette\n", [&](uint32_t index, int) {
        dump.Print("\t\tModel Resource\n");
        Held<scx::ModelResourceInterface> resource;
        if (resource.FromEntry(palette, index)) DumpModelResource(dump, *resource.Get());
        dump.Print("\n\t-------------------------------------------------------\n");
    });
}

void DumpShaderPalette(SceneDumpFile& dump, scx::PaletteInterface* palette) {
    static constexpr Named kChannels[] = {
        {scx::kChannelMaterial, "Material"},   {scx::kChannelBase, "Base"},
        {scx::kChannelOpacity, "Opacity"},     {scx::kChannelBump, "Bump"},
        {scx::kChannelGloss, "Gloss"},         {scx::kChannelSpecularLighting, "SpecularLighting"},
        {scx::kChannelDiffuseLighting, "DiffuseLighting"}, {scx::kChannelReflection, "Reflection"}};
    // The text is used as a format string and must take an integer and then a float. The material
    // channel is absent because its id is printed on its own line and it has no texture.
    static constexpr Named kLines[] = {
        {scx::kChannelBase, "\t\t\tBase ID:  %d    Base (Diffuse) Intensity: %f\n"},
        {scx::kChannelOpacity, "\t\t\tOpacity ID:  %d    Opacity Intensity:  %f\n"},
        {scx::kChannelBump, "\t\t\tBump ID:  %d    Bump Intensity:  %f\n"},
        {scx::kChannelGloss, "\t\t\tGlossID:  %d    Gloss Intensity:  %f\n"},
        {scx::kChannelSpecularLighting, "\t\t\tSpecular Lighting ID:  %d    Specular Lighting Intensity:  %f\n"},
        {scx::kChannelDiffuseLighting, "\t\t\tDiffuse Lighting ID:  %d    Diffuse Lighing Intensity:  %f\n"},
        {scx::kChannelReflection, "\t\t\tReflection ID:  %d    Reflection Intensity:  %f\n"}};
    DumpPalette(dump, palette, "Shader Palette\n", [&](uint32_t index, int) {
        Held<scx::LitTextureShaderInterface> shader;
        if (!shader.FromEntry(palette, index)) return;
        const uint32_t channels = shader->GetChannels();
        dump.Print("\t\tShader Properties\n\t\t\tEnabled Channels:");
        // Remembers whether a channel was named, so that the line reads "None" when none was.
        bool any = false;
        for (const Named& channel : kChannels) {
            if (!ChannelOn(channels, channel.value)) continue;
            dump.Print("  %s", channel.text);
            any = true;
        }
        dump.Print("%s\n\t\t\tMaterial ID:  %d\n", any ? "" : "None", int(shader->GetMaterialId()));
        for (const Named& line : kLines) {
            if (!ChannelOn(channels, line.value)) continue;
            // Reset for each channel. The results of the two reads below are not tested, so a
            // failed one leaves 0 if it wrote nothing.
            uint32_t texture = 0;
            float intensity = 0.0f;
            shader->GetTextureId(line.value, &texture);
            shader->GetIntensity(line.value, &intensity);
            dump.Print(line.text, int(texture), intensity);
            // The blend and texture mode lines belong to the channel just printed, so they follow
            // its line directly.
            DumpLayer(dump, *shader.Get(), line.value);
        }
        dump.Print("\t-----------------------\n");
    });
}

// DumpMaterial can stop early, but the separator still follows, so entries stay apart.
void DumpMaterialPalette(SceneDumpFile& dump, scx::PaletteInterface* palette) {
    DumpPalette(dump, palette, "Material Palette\n", [&](uint32_t index, int) {
        dump.Print("\t\tMaterial Resource:\n");
        Held<scx::MaterialResourceInterface> material;
        if (material.FromEntry(palette, index)) DumpMaterial(dump, *material.Get());
        dump.Print("\n\t-----------------------\n");
    });
}

void DumpTexturePalette(SceneDumpFile& dump, scx::PaletteInterface* palette) {
    DumpPalette(dump, palette, "Texture Palette\n", [&](uint32_t index, int counter) {
        Held<scx::TextureObjectInterface> texture;
        Held<scx::PropertyListInterface> properties;
        // The first entry of the palette shows its name and no details. The other tests drop
        // entries whose object is no texture or has no properties.
        if (counter == 0 || !texture.FromEntry(palette, index) || !properties.From(texture.Get())) return;
        // The order fixes the positions in the arrays below: 0 is width, 1 is height and 2 is
        // format.
        const char* const names[] = {"width", "height", "format"};
        uint32_t keys[3] = {};
        uint32_t values[3] = {};
        bool read[3] = {};
        // A key of 0 counts as not found. Each property is read on its own, so a missing width
        // does not stop the height.
        if (scx::Succeeded(properties->GetKeysByName(names, 3, keys)))
            for (int k = 0; k < 3; ++k)
                read[k] = keys[k] && scx::Succeeded(properties->GetProperty(keys[k], sizeof values[k], &values[k]));
        // Without a format nothing is printed, whereas a missing width or height shows as 0.
        if (!read[2]) return;
        dump.Print("\t\tWidth:  %d, Height: %d,  ", read[0] ? int(values[0]) : 0, read[1] ? int(values[1]) : 0);
        // The numbers match those ImageFormat stores: 1 for one byte per pixel, 4 for four bytes
        // and 3 otherwise. The null fallback selects the unknown line below.
        const char* format = TextOf({{1, "Format:  8-bit Alpha\n"}, {3, "Format:  24-bit RGB\n"},
                                     {4, "Format:  32-bit RGBA\n"}},
                                    values[2], nullptr);
        if (format)
            dump.Print("%s", format);
        else
            dump.Print("Format unknown:  %d\n", int(values[2]));
    });
}

// Prints the track count of each motion and, for each track, its name with the first and last key
// frames.
void DumpMotionPalette(SceneDumpFile& dump, scx::PaletteInterface* palette) {
    DumpPalette(
        dump, palette, "Motion Palette\n",
        [&](uint32_t index, int) {
            Held<scx::MotionResourceInterface> motion;
            uint32_t tracks = 0;
            if (!motion.FromEntry(palette, index) || scx::Failed(motion->GetTrackCount(&tracks))) return;
            dump.Print("Dumping SCXMotion Object with %d Tracks.\n", int(tracks));
            for (uint32_t track = 0; track < tracks; ++track) {
                scx::TextString name;
                motion->GetTrackName(track, &name);
                dump.Print("Track: ");
                dump.PrintName(name.Text());
                dump.Print("\n");
                uint32_t count = 0;
                // A track without keys shows its name alone, and the next track follows.
                if (scx::Failed(motion->GetKeyFrameCount(track, &count)) || count == 0) continue;
                scx::HostArray<scx::KeyFrame> keys;
                // All keys of the track are fetched in one call although two at most are printed.
                // If the array cannot be allocated or filled, the track has no key lines.
                if (keys.Allocate(count) && scx::Succeeded(motion->GetKeyFrames(track, 0, count, keys.Data()))) {
                    const auto printKey = [&](const char* which, const scx::KeyFrame& key) {
                        dump.Print("\t%s KeyFrame Time: %f POSITION:", which, key.time);
                        dump.PrintVector3(key.position);
                        dump.Print(" ROTATION: ");
                        dump.PrintQuaternion(key.rotation);
                        dump.Print("\n\t\tSCALE:");
                        dump.PrintVector3(key.scale);
                        dump.Print("\n");
                    };
                    printKey("First", keys[0]);
                    // A single key is both first and last and prints once, as "First". With 5 keys
                    // the last one is keys[4].
                    if (count >= 2) printKey("Last", keys[count - 1]);
                }
            }
        },
        "\t*** Entry %d:  Index: %d\t  Name:", "\n",
        "    ********************************************************\n"
        "    ********************************************************\n");
}

// The sections run after the file was opened, and nothing is printed if that failed. A null
// palette is passed over by its section.
void ExportSceneContext::DumpTo(SceneDumpFile& dump, const char* path) {
    dump.Open(path);
    if (!dump.Printing()) return;
    DumpNodePalette(dump, nodePalette_);
    DumpLightPalette(dump, lightPalette_);
    DumpModelPalette(dump, modelPalette_);
    DumpShaderPalette(dump, shaderPalette_);
    DumpMaterialPalette(dump, materialPalette_);
    DumpTexturePalette(dump, texturePalette_);
    DumpMotionPalette(dump, motionPalette_);
}

// Always reports success: a name that cannot be converted to a path or a file that cannot be
// opened just means no dump, and the caller's export is not affected.
ResultCode ExportSceneContext::WriteDump(const hvx::String& name) {
    PathChars path;
    if (scx::Failed(path.Convert(name))) return scx::ResultOk;
    SceneDumpFile dump;
    DumpTo(dump, path.Chars());
    // Closed explicitly, so the file is finished before the function returns its result.
    dump.Close();
    return scx::ResultOk;
}

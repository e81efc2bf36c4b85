/*
 * Turns the material of one mesh use into an SCX material and shader, then binds the mesh to that
 * shader's index. ConvertMaterial asks the cache first: an unknown material ends at palette entry
 * 0, a converted one is bound at once, and a first use of a standard material goes through
 * ConvertChannels. There ChannelConverter writes colours to the material and hands back pictures,
 * which are merged and put on the shader's layers. The channels run in a fixed order because later
 * ones read back the diffuse colour that earlier ones set. A picture must be final before
 * AssignChannelTexture makes its texture.
 */
#include "exporter/material_conversion.h"

#include <algorithm>
#include <utility>

#include "exporter/host_slots.h"
#include "exporter/material_cache.h"
#include "exporter/texture_loading.h"
#include "halvex/scene_ids.h"
#include "hvx_elements.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/style.h"

using halvex::HostElement;
using scx::ResultCode;

namespace {

// Attribute flags of the SCX material.
constexpr uint32_t kAmbientFlag = 0x01;
constexpr uint32_t kDiffuseFlag = 0x02;
constexpr uint32_t kSpecularFlag = 0x04;
constexpr uint32_t kEmissionFlag = 0x08;
constexpr uint32_t kReflectivityFlag = 0x10;
constexpr uint32_t kOpacityFlag = 0x20;
constexpr uint32_t kDefaultMaterialFlags = kDiffuseFlag | kSpecularFlag | kReflectivityFlag;

// Taken for a channel that stores no colour; the brightness has its own default of 1, so a channel
// with neither reads as 0.8 grey.
constexpr TextureColour kDefaultChannelColour{0.8f, 0.8f, 0.8f};
const char kGreySuffix[] = "_grey";

TextureColour Scaled(const TextureColour& colour, float factor) {
    return {colour.r * factor, colour.g * factor, colour.b * factor};
}

TextureColour Product(const TextureColour& a, const TextureColour& b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

// A picture with the name that tells where it came from and what was done to it.
struct NamedImage {
    TextureImagePtr image;
    hvx::String name;

    explicit operator bool() const { return image != nullptr; }
    // Joins the names only; the caller combines the pixels. Without a picture the other image adds
    // nothing, so the name lists just what really went in.
    void Absorb(const NamedImage& other) {
        if (other) name.Append(other.name);
    }
};

using ColourSetter = ResultCode (scx::MaterialResourceInterface::*)(float, float, float, float);

// The channel converters of one host material: each changes the SCX material as its channel says
// and answers the channel's picture when its option is on and one can be had.
class ChannelConverter {
public:
    ChannelConverter(const ExportOptions& options, const HostElement* document, const HostElement* material,
                     scx::MaterialResourceInterface* target)
        : options_(options), document_(document), material_(material), target_(target) {}

    // Changes neither the material nor the flags: this picture reaches the shader only as the
    // alpha channel of the base picture.
    NamedImage Alpha() {
        NamedImage alpha;
        alpha.image = LoadAlphaTexture(options_, material_, document_, alpha.name);
        return alpha;
    }
    NamedImage Colour() {
        return PlainColour(halvex::kChannelColor, options_.colourTexture, &scx::MaterialResourceInterface::SetDiffuse,
                           kDiffuseFlag);
    }
    NamedImage Emission() {
        return PlainColour(halvex::kChannelEmission, options_.emissionTexture,
                           &scx::MaterialResourceInterface::SetEmission, kEmissionFlag);
    }
    NamedImage Ambient() {
        return PlainColour(halvex::kChannelAmbient, options_.channel4Texture,
                           &scx::MaterialResourceInterface::SetAmbient, kAmbientFlag);
    }

    NamedImage Transparency() {
        TextureColour colour{};
        float brightness = 0;
        if (!ReadChannelColour(material_, halvex::kChannelTransparency, &colour, &brightness)) return {};
        // An opacity outside 0..1 is refused by the material; the refusal changes nothing here.
        target_->SetOpacity(1.0f - (colour.r + colour.g + colour.b) * brightness * 0.33333334f);
        flags |= kOpacityFlag;
        if (!options_.transparencyTexture) return {};
        NamedImage image = MixedTexture(halvex::kChannelTransparency, Scaled(colour, brightness));
        if (!image || !ConvertToGrey(*image.image, true)) return {};
        // The picture carries the transparency from here on, so the opacity goes back to full and
        // does not count twice. The returns above leave the computed opacity in place when there
        // is no picture.
        target_->SetOpacity(1.0f);
        image.name.Append(hvx::String(kGreySuffix));
        return image;
    }

    // The channel's brightness scales the diffuse colour; its own colour is not used.
    NamedImage DiffuseScaling() {
        TextureColour colour{};
        float brightness = 0;
        if (!ReadChannelColour(material_, halvex::kChannelDiffuseScaling, &colour, &brightness)) return {};
        // Reads back what Colour() wrote, so it has to run after it. A diffuse value of 0.8 at
        // brightness 0.5 becomes 0.4; white is scaled instead when the diffuse colour cannot be
        // read.
        const TextureColour diffuse = Diffuse({1.0f, 1.0f, 1.0f});
        target_->SetDiffuse(diffuse.r * brightness, diffuse.g * brightness, diffuse.b * brightness, brightness);
        flags |= kDiffuseFlag;
        if (!options_.channel12Texture) return {};
        NamedImage image = MixedTexture(halvex::kChannelDiffuseScaling, {brightness, brightness, brightness});
        if (!image) return {};
        GreyInPlace(image.image->pixels, image.image->width, image.image->height);
        image.name.Append(hvx::String(kGreySuffix));
        return image;
    }

    // Channel 8 gives the reflectivity from the material's specular width; channel 9 the specular
    // colour, and its picture masked so that black stays black under any mix.
    NamedImage Specular() {
        if (!MaterialChannel(material_, halvex::kChannelSpecular)) return {};
        const hvx::BaseContainer settings = ElementSettings(material_);
        const float width = settings.ReadReal(halvex::kMaterialSpecularWidth, 0.0f);
        const float height = settings.ReadReal(halvex::kMaterialSpecularHeight, 0.0f);
        // A wider highlight means a lower reflectivity: width 0.2 gives 0.8 * 0.95 + 0.05 = 0.81
        // and width 1 gives 0.05. Width 0 is a case of its own and gives 0, where the formula
        // would give 1.
        target_->SetReflectivity(width == 0.0f ? 0.0f : (1.0f - width) * 0.95f + 0.05f);
        flags |= kReflectivityFlag;
        TextureColour colour{};
        float brightness = 0;
        // The reflectivity set above stands even when the colour channel is off; only the specular
        // colour and its picture are left out.
        if (!MaterialChannelEnabled(material_, halvex::kChannelSpecularColor) ||
            !ReadChannelColour(material_, halvex::kChannelSpecularColor, &colour, &brightness))
            return {};
        // The coloured mode tints the highlight with the diffuse colour as it is by now, already
        // lowered by DiffuseScaling(): 0.5 over a diffuse of 0.4 gives 0.2.
        if (settings.ReadLong(halvex::kMaterialSpecularMode, 0) == halvex::kSpecularModeColoured)
            colour = Product(colour, Diffuse({1.0f, 1.0f, 1.0f}));
        // The height weakens the colour but not the fourth value passed on: colour 0.8, brightness
        // 0.5 and height 0.5 give 0.2 with a fourth value of 0.5.
        const TextureColour specular = Scaled(colour, brightness * height);
        target_->SetSpecular(specular.r, specular.g, specular.b, brightness);
        flags |= kSpecularFlag;
        if (!options_.specularTexture) return {};
        NamedImage image;
        image.image = LoadChannelTexture(options_, document_, material_, halvex::kChannelSpecularColor, image.name);
        if (!image) return {};
        TextureImage mask;
        mask.width = image.image->width;
        mask.height = image.image->height;
        // The mask must come from the loaded picture, because after the mix the pixels no longer
        // tell which of them were black.
        mask.ReplacePixels(MakeNonZeroMask(*image.image, {1.0f, 1.0f, 1.0f}), image.image->bytesPerPixel);
        ApplyChannelMix(*image.image, specular, image.name);
        MultiplyImage(*image.image, mask);
        return image;
    }

    // The material's diffuse colour, or the fallback when it cannot be read.
    TextureColour Diffuse(const TextureColour& fallback) const {
        scx::Vector3 diffuse;
        if (scx::Failed(target_->GetDiffuse(&diffuse))) return fallback;
        return {diffuse.x, diffuse.y, diffuse.z};
    }

    uint32_t flags = 0;

private:
    // The way shared by the channels that differ only in setter, flag and option. The material
    // gets the colour times the brightness, 0.8 at 0.5 being 0.4, and keeps it whether or not a
    // picture follows.
    NamedImage PlainColour(int32_t channel, int32_t option, ColourSetter set, uint32_t flag) {
        TextureColour colour{};
        float brightness = 0;
        if (!ReadChannelColour(material_, channel, &colour, &brightness)) return {};
        const TextureColour value = Scaled(colour, brightness);
        (target_->*set)(value.r, value.g, value.b, brightness);
        flags |= flag;
        return option ? MixedTexture(channel, value) : NamedImage{};
    }

    NamedImage MixedTexture(int32_t channel, const TextureColour& colour) {
        NamedImage image;
        image.image = LoadChannelTexture(options_, document_, material_, channel, image.name);
        if (image) ApplyChannelMix(*image.image, colour, image.name);
        return image;
    }

    const ExportOptions& options_;
    const HostElement* document_;
    const HostElement* material_;
    scx::MaterialResourceInterface* target_;
};

// The mesh index must have been numbered by CompactMeshMaterials: the initial -1 would become
// 4294967295 in the cast. A missing style is noticed only here, after a first use has already
// converted and cached its material.
ResultCode BindShader(scx::StyleInterface* style, int32_t meshIndex, uint32_t shaderIndex) {
    if (!style) return scx::ResultInvalidPointer;
    return style->SetShaderID(static_cast<uint32_t>(meshIndex), shaderIndex);
}

// Entry 0 of the material and shader palettes, drawn in a plain grey.
ResultCode UseDefaultMaterial(ExportSceneContext* scene, scx::StyleInterface* style, int32_t meshIndex) {
    scx::MaterialResourceInterface* material = nullptr;
    scx::LitTextureShaderInterface* shader = nullptr;
    // The results of both lookups are passed over because the pointers start null: the values are
    // written only when both objects are there, and the mesh is bound to entry 0 either way. Each
    // further use writes the same values again.
    scene->GetMaterialPalette()->GetResourcePtr(0, &scx::MaterialResourceInterface::kIid,
                                                reinterpret_cast<void**>(&material));
    scene->GetShaderPalette()->GetResourcePtr(0, &scx::LitTextureShaderInterface::kIid,
                                              reinterpret_cast<void**>(&shader));
    if (material && shader) {
        shader->SetChannels(scx::kChannelMaterial);
        material->SetDiffuse(0.8f, 0.8f, 0.8f, 1.0f);
        material->SetReflectivity(0.5f);
        material->SetSpecular(0.2f, 0.2f, 0.2f, 1.0f);
        material->SetAttributes(kDefaultMaterialFlags);
    }
    scx::ReleaseAndClear(material);
    scx::ReleaseAndClear(shader);
    return BindShader(style, meshIndex, 0);
}

// A picture of one colour, size x size RGB pixels, named by its colour tag.
NamedImage FlatBase(const TextureColour& colour, int32_t size) {
    NamedImage base;
    base.image.reset(new TextureImage());
    if (!base.image) return {};
    base.image->width = base.image->height = size;
    base.image->ReplacePixels(AllocatePixels(size, size, 3), 3);
    // An image without pixels must not leave here, since callers test only the image pointer; an
    // empty answer means no base picture.
    if (!base.image->pixels) return {};
    const uint8_t bytes[3] = {static_cast<uint8_t>(ScaledByte(colour.r, 255.0f)),
                              static_cast<uint8_t>(ScaledByte(colour.g, 255.0f)),
                              static_cast<uint8_t>(ScaledByte(colour.b, 255.0f))};
    // Multiplied as size_t because an int32_t product would overflow from a size of 46341 on.
    // Pixel i starts at byte i * 3.
    const size_t pixels = static_cast<size_t>(size) * static_cast<size_t>(size);
    for (size_t i = 0; i < pixels; ++i) std::copy_n(bytes, 3, base.image->pixels + i * 3);
    AppendColourHex(base.name, colour);
    return base;
}

// The channel pictures of a standard material put on the shader's layers; answers the result that
// decides whether the mesh is bound (the last of the calls whose result counts).
ResultCode ConvertChannels(ConversionContext& context, const HostElement* material,
                           scx::MaterialResourceInterface* target, scx::LitTextureShaderInterface* shader,
                           uint32_t* flags, ResultCode kept) {
    ChannelConverter converter(context.options, context.document, material, target);
    const auto enabled = [&](int32_t channel) { return MaterialChannelEnabled(material, channel); };
    NamedImage alpha = enabled(halvex::kChannelAlpha) ? converter.Alpha() : NamedImage{};
    // Has to come before the diffuse scaling and the specular channel. With the colour channel
    // off, those two work from the diffuse colour the material was created with.
    NamedImage colour = enabled(halvex::kChannelColor) ? converter.Colour() : NamedImage{};
    NamedImage emission = enabled(halvex::kChannelEmission) ? converter.Emission() : NamedImage{};
    NamedImage scaling = enabled(halvex::kChannelDiffuseScaling) ? converter.DiffuseScaling() : NamedImage{};
    NamedImage transparency = enabled(halvex::kChannelTransparency) ? converter.Transparency() : NamedImage{};
    NamedImage ambient = enabled(halvex::kChannelAmbient) ? converter.Ambient() : NamedImage{};
    NamedImage specular;
    if (enabled(halvex::kChannelSpecular)) {
        specular = converter.Specular();
    } else {
        // Written out as zero so that the highlight and reflectivity do not stay at what the
        // material was created with.
        target->SetSpecular(0.0f, 0.0f, 0.0f, 1.0f);
        kept = target->SetReflectivity(0.0f);
        converter.flags |= kReflectivityFlag;
    }

    // The base picture: the colour channel's, else one flat colour under the other pictures.
    NamedImage base = std::move(colour);
    // A specular picture alone asks for no base, as it has a layer of its own. The others are
    // blended with the base, carried in its alpha channel or multiplied into it, so they get a
    // flat one.
    if (!base && (scaling || alpha || transparency || ambient || emission)) {
        TextureColour flat{};
        float brightness = 0;
        if (scaling) {
            // Read from the host again because the material's diffuse colour already contains the
            // scaling brightness, and the scaling picture is multiplied into this base below;
            // taking the diffuse colour would darken it twice. With the colour channel off the
            // base stays black.
            if (enabled(halvex::kChannelColor) && ReadChannelColour(material, halvex::kChannelColor, &flat, &brightness))
                flat = Scaled(flat, brightness);
        } else if (enabled(halvex::kChannelColor) && (converter.flags & kDiffuseFlag)) {
            // Without a scaling picture the material's diffuse colour is right as it stands,
            // including a brightness that DiffuseScaling() applied to it. Black is the fallback.
            flat = converter.Diffuse({});
        }
        base = FlatBase(flat, context.options.textureSize);
    }
    const int32_t quality = context.options.quality1;
    // The ambient picture takes no part in the merging below, so it can become a texture already.
    if (ambient) kept = AssignChannelTexture(context.scene, *ambient.image, ambient.name, quality, shader, scx::kChannelReflection);

    // The base has a single alpha channel, so the two pictures are multiplied into one; a
    // transparency picture alone simply takes the place of the alpha picture.
    if (alpha && transparency) {
        alpha.Absorb(transparency);
        MultiplyImage(*alpha.image, *transparency.image);
    } else if (transparency) {
        alpha = std::move(transparency);
    }
    // Comes before the specular, emission and base textures are made, because the scaling has to
    // be in the pixels and in the name that CreateTexture receives.
    if (scaling) {
        if (base) {
            MultiplyImage(*base.image, *scaling.image);
            base.Absorb(scaling);
        }
        const hvx::BaseContainer settings = ElementSettings(material);
        // The pairs hold pointers so that the loop changes the pictures used below. Each is scaled
        // only when the material's own switch asks for it and the picture exists.
        for (const auto& [switchId, image] : {std::pair{halvex::kMaterialScaleSpecular, &specular},
                                              std::pair{halvex::kMaterialScaleEmission, &emission}}) {
            if (!settings.ReadBool(switchId, false) || !*image) continue;
            MultiplyImage(*image->image, *scaling.image);
            image->Absorb(scaling);
        }
    }
    if (specular) {
        AssignChannelTexture(context.scene, *specular.image, specular.name, quality, shader,
                             scx::kChannelSpecularLighting);
        shader->SetTextureMode(scx::kChannelSpecularLighting, scx::kTextureModeNone);
        // Specular() has already mixed the specular colour into the picture, so the material's own
        // value goes to black and the layer alone gives the highlight.
        kept = target->SetSpecular(0.0f, 0.0f, 0.0f, 1.0f);
    }
    if (emission) {
        AssignChannelTexture(context.scene, *emission.image, emission.name, quality, shader, scx::kChannelGloss);
        kept = shader->SetTextureMode(scx::kChannelGloss, scx::kTextureModeNone);
        // The glow is added onto the base. An emission picture asks for a base above, so one is
        // lacking here only when there was no memory for the flat picture.
        if (base) kept = shader->SetBlendFunction(scx::kChannelGloss, scx::kTextureAdd);
    }
    if (base) {
        // The alpha goes in last, after the scaling has changed the colours, and before the
        // texture is made. The shader reads alpha from this layer only when a picture supplied it.
        if (alpha) {
            base.Absorb(alpha);
            AddAlphaChannel(*base.image, *alpha.image);
        }
        AssignChannelTexture(context.scene, *base.image, base.name, quality, shader, scx::kChannelBase);
        if (alpha) shader->SetBlendSource(scx::kChannelBase, scx::kBlendSourceAlpha);
        kept = shader->SetBlendFunction(scx::kChannelBase, scx::kTextureMultiply);
    }
    *flags = converter.flags;
    return kept;
}

}  // namespace

bool ReadChannelColour(const HostElement* material, int32_t channel, TextureColour* colour, float* brightness) {
    // Does not ask whether the channel is switched on; callers that care test
    // MaterialChannelEnabled themselves. On false the outputs are left untouched, so the callers'
    // starting values hold.
    halvex::HostChannel* object = MaterialChannel(material, channel);
    if (!object) return false;
    hvx::BaseContainer settings;
    hvx::BaseChannel::ReadData(object, &settings);
    const halvex::Vector3Value value = settings.ReadVector(
        halvex::kChannelColorValue, {kDefaultChannelColour.r, kDefaultChannelColour.g, kDefaultChannelColour.b});
    *colour = {value.x, value.y, value.z};
    *brightness = settings.ReadReal(halvex::kChannelBrightness, 1.0f);
    return true;
}

ResultCode AssignChannelTexture(ExportSceneContext* scene, const TextureImage& image, const hvx::String& name,
                                int32_t quality, scx::LitTextureShaderInterface* shader, uint32_t channel) {
    uint32_t index = 0;
    // Comes before any change to the shader, so a failure leaves its layers as they were.
    const ResultCode result =
        scene->CreateTexture(name, static_cast<uint32_t>(image.width), static_cast<uint32_t>(image.height),
                             static_cast<uint32_t>(image.bytesPerPixel), image.pixels, quality, &index);
    if (scx::Failed(result)) return result;
    // The new channel is joined to those already set; writing it alone would switch off the layers
    // assigned before it.
    shader->SetChannels(channel | shader->GetChannels());
    return shader->SetTextureId(channel, index);
}

ResultCode ConvertMaterial(ConversionContext& context, scx::StyleInterface* style, const MeshMaterial& use) {
    // A use without a tag and a tag without a material both end as null and take the default
    // material below.
    HostElement* material = use.textureTag ? hvx::TextureTag::Material(use.textureTag) : nullptr;
    MaterialCacheRecord* record = material ? FindMaterialRecord(context.materials, material) : nullptr;
    // A material that is not the document's own is drawn as the default one.
    if (!record) return UseDefaultMaterial(context.scene, style, use.meshIndex);
    if (record->converted) return BindShader(style, use.meshIndex, record->shaderIndex);

    const hvx::String name = ElementName(material);
    scx::MaterialResourceInterface* target = nullptr;
    uint32_t materialIndex = 0;
    ResultCode result = context.scene->CreateMaterial(name, &target, &materialIndex, true);
    if (scx::Failed(result)) return result;
    scx::LitTextureShaderInterface* shader = nullptr;
    uint32_t shaderIndex = 0;
    result = context.scene->CreateMaterialShader(name, materialIndex, &shader, &shaderIndex, true);
    if (scx::Failed(result)) {
        // The material is the only reference held at this point, so it alone is given back.
        target->Release();
        return result;
    }
    // Noted before the channels are read, so a later use binds this shader whatever
    // ConvertChannels answers, and no second pair is created for the same material.
    record->converted = 1;
    record->shaderIndex = shaderIndex;

    uint32_t flags = 0;
    // A material of another type keeps its new material and shader without channels: its flags
    // stay 0, and the result of creating the shader decides the binding.
    if (ElementType(material) == halvex::kTypeStandardMaterial)
        result = ConvertChannels(context, material, target, shader, &flags, result);
    // The flags are known only after all channels have run, so they are set in one go. The
    // references are then dropped, as the binding needs only the index.
    target->SetAttributes(flags);
    target->Release();
    shader->Release();
    return scx::Succeeded(result) ? BindShader(style, use.meshIndex, shaderIndex) : result;
}

/*
 * Moves the export settings between the ExportOptions record and the settings container, and
 * repairs them. Reading and writing both walk the table kFields, whose rows pair a container id
 * with a record member and a stored form, so one row serves both directions. ReadFrom does not
 * range-check numbers such as the texture size, so Clamp has to follow it before they are relied
 * on. SetDefaults fills a record without a container, and its values can differ from those read
 * for absent ids: alphaTexture is 1 there but 0 when its id is absent.
 */
#include "exporter/export_options.h"

#include <cmath>
#include <initializer_list>

#include "hvx_basecontainer.h"

namespace {

// The light mode is stored as 1001 + mode.
constexpr int32_t kStoredLightModeBase = 1001;

constexpr int32_t kQualityScale = 1000;
constexpr int32_t kDefaultQuality = 1000;
constexpr int32_t kDefaultTextureSize = 256;
constexpr float kDefaultLightIntensity = 1.0f;
constexpr float kDefaultFrameRate = 30.0f;

// How a field sits in the container.
enum class Stored {
    Long,
    Real,
    Quality,    // real: the field is the value times 1000, cut toward zero
    LightMode,  // long: 1001 + mode
    ReportBit,  // long 0 or 1: one bit of reportBits
};

// One of the two member pointers is set and the other is null; `stored` decides which is used:
// Real goes through `real`, the other forms through `integer`. A row whose form and pointer
// disagree would go through a null member pointer.
struct OptionField {
    int32_t id;
    Stored stored;
    int32_t ExportOptions::*integer;
    float ExportOptions::*real;
    int32_t whenAbsent;  // Long: the value read when absent; ReportBit: the bit
    float realWhenAbsent;
};

constexpr OptionField Long(int32_t id, int32_t ExportOptions::*field, int32_t whenAbsent = 0) {
    return {id, Stored::Long, field, nullptr, whenAbsent, 0};
}
constexpr OptionField Real(int32_t id, float ExportOptions::*field, float whenAbsent) {
    return {id, Stored::Real, nullptr, field, 0, whenAbsent};
}
constexpr OptionField Quality(int32_t id, int32_t ExportOptions::*field) {
    return {id, Stored::Quality, field, nullptr, 0, 0};
}
constexpr OptionField ReportBit(int32_t id, int32_t bit) {
    return {id, Stored::ReportBit, &ExportOptions::reportBits, nullptr, bit, 0};
}

// In the order they are written.
constexpr OptionField kFields[] = {
    {4, Stored::LightMode, &ExportOptions::lightMode, nullptr, 0, 0},
    Real(16, &ExportOptions::lightIntensity, kDefaultLightIntensity),
    Quality(23, &ExportOptions::quality23),
    Quality(1, &ExportOptions::quality1),
    Quality(12, &ExportOptions::quality12),
    Long(22, &ExportOptions::textureSize, kDefaultTextureSize),
    ReportBit(2, kReportDump),
    ReportBit(3, kReportSizes),
    Long(5, &ExportOptions::alphaTexture),
    Long(6, &ExportOptions::colourTexture),
    Long(7, &ExportOptions::channel4Texture),
    Long(18, &ExportOptions::emissionTexture),
    Long(9, &ExportOptions::specularTexture),
    Long(19, &ExportOptions::channel12Texture),
    Long(21, &ExportOptions::transparencyTexture),
    Long(10, &ExportOptions::animation),
    Real(11, &ExportOptions::frameRate, kDefaultFrameRate),
    Long(17, &ExportOptions::allDoubleSided),
    Long(20, &ExportOptions::emptyOthers),
    Long(24, &ExportOptions::preview, 1),
};

// Stored 1002 and 1003 select the other two modes; 1004, an absent id (read as 0) and unknown
// values all give WithAttenuation, so a mode read here lies in 1 to 3.
LightMode ReadLightMode(const hvx::BaseContainer& container, int32_t id) {
    switch (container.ReadLong(id, 0)) {
        case kStoredLightModeBase + 1: return LightMode::PlainNodes;
        case kStoredLightModeBase + 2: return LightMode::WithoutAttenuation;
        default: return LightMode::WithAttenuation;
    }
}

void ReadField(ExportOptions& options, const OptionField& field, const hvx::BaseContainer& container) {
    switch (field.stored) {
        case Stored::Long: options.*field.integer = container.ReadLong(field.id, field.whenAbsent); return;
        case Stored::Real: options.*field.real = container.ReadReal(field.id, field.realWhenAbsent); return;
        case Stored::Quality:
            // A stored 0.5 becomes 500, and an absent id gives 1000. A stored 0.0005 is cut to 0,
            // which Clamp then turns into 1000.
            options.*field.integer = static_cast<int32_t>(container.ReadReal(field.id, 1.0f) * kQualityScale);
            return;
        case Stored::LightMode:
            options.*field.integer = static_cast<int32_t>(ReadLightMode(container, field.id));
            return;
        case Stored::ReportBit:
            // Adds the bit for any nonzero value and never clears it, because two rows share
            // reportBits.
            if (container.ReadLong(field.id, 0)) options.*field.integer |= field.whenAbsent;
            return;
    }
}

void WriteField(const ExportOptions& options, const OptionField& field, hvx::BaseContainer& container) {
    switch (field.stored) {
        case Stored::Long: container.WriteLong(field.id, options.*field.integer); return;
        case Stored::Real: container.WriteReal(field.id, options.*field.real); return;
        case Stored::Quality:
            container.WriteReal(field.id, static_cast<float>(options.*field.integer * 0.001));
            return;
        case Stored::LightMode: container.WriteLong(field.id, kStoredLightModeBase + options.*field.integer); return;
        case Stored::ReportBit: container.WriteLong(field.id, (options.*field.integer & field.whenAbsent) ? 1 : 0); return;
    }
}

template <typename T>
bool Replace(T& field, bool outOfRange, T replacement) {
    if (!outOfRange) return false;
    field = replacement;
    return true;
}

// Comparisons with NaN are false, so negating the in-range test catches NaN too; testing value <
// low || value > high would let it pass.
bool OutsideOrNaN(float value, float low, float high) { return !(value >= low && value <= high); }

}  // namespace

// Leaves node and strict as they are.
void ExportOptions::SetDefaults() {
    quality23 = quality1 = quality12 = kDefaultQuality;
    textureSize = kDefaultTextureSize;
    lightMode = static_cast<int32_t>(LightMode::WithAttenuation);
    lightIntensity = kDefaultLightIntensity;
    reportBits = kReportDump;
    alphaTexture = colourTexture = channel4Texture = emissionTexture = 1;
    specularTexture = 0;
    channel12Texture = transparencyTexture = 1;
    animation = 0;
    frameRate = kDefaultFrameRate;
    constantWords[0] = constantWords[1] = constantWords[2] = 1;
    allDoubleSided = 0;
    emptyOthers = 0;
    preview = 1;
}

void ExportOptions::ReadFrom(const hvx::BaseContainer& container) {
    // The ReportBit rows only add bits, so without this a bit from an earlier state of the record
    // would survive the read.
    reportBits = 0;
    for (const OptionField& field : kFields) ReadField(*this, field, container);
    // These have no row in the table, so they are set here, to the same values as in SetDefaults.
    constantWords[0] = constantWords[1] = constantWords[2] = 1;
    // Read apart from the table because WriteTo walks the same rows and would otherwise store it.
    strict = container.ReadLong(kStrictExportId, 0);
}

void ExportOptions::WriteTo(hvx::BaseContainer& container) const {
    for (const OptionField& field : kFields) WriteField(*this, field, container);
}

// An out-of-range value becomes its default, not the nearest bound: texture size 1024 becomes 256,
// not 512. Since |= evaluates its right side every time, the later fields are still checked after
// a first replacement, which || would skip.
bool ExportOptions::Clamp() {
    bool replaced = Replace(lightMode, lightMode < 1 || lightMode > 3, static_cast<int32_t>(LightMode::WithAttenuation));
    replaced |= Replace(lightIntensity, OutsideOrNaN(lightIntensity, 0.1f, 2.0f), kDefaultLightIntensity);
    for (int32_t* quality : {&quality23, &quality1, &quality12})
        replaced |= Replace(*quality, *quality < 1 || *quality > 1000, kDefaultQuality);
    replaced |= Replace(textureSize, textureSize < 128 || textureSize > 512, kDefaultTextureSize);
    replaced |= Replace(frameRate, OutsideOrNaN(frameRate, 1.0f, 100.0f), kDefaultFrameRate);
    return replaced;
}

// Host lights and environments into SCX lights, and the automatic light of a scene without one.

#include <algorithm>

#include "exporter/cameras_and_lights.h"
#include "exporter/export_options.h"
#include "exporter/export_scene_context.h"
#include "exporter/host_hierarchy.h"
#include "exporter/host_slots.h"
#include "exporter/object_parameters.h"
#include "exporter/scene_matrix.h"
#include "halvex/scene_ids.h"
#include "hvx_basedocument.h"
#include "hvx_baseobject.h"
#include "hvx_elements.h"
#include "scx/scene/light_node.h"
#include "scx/scene/light_resource.h"

using scx::ResultCode;

namespace {


// Half the cone angle in degrees from the host's full cone angle in radians.
constexpr float kHalfConeDegreesPerRadian = 28.64788975654116f;
// In the same unit as the cone result, half an angle in degrees, so 180 opens the light to the
// whole sphere.
constexpr float kPointSpread = 180.0f;
// Lower bound for the falloff distance, which is used as a divisor: a distance of 0 gives 9 /
// 0.00001 = 900000 instead of a division by zero.
constexpr float kShortestFalloff = 0.00001f;
// Render setting: add a light when the scene has none.
constexpr int32_t kAutoLightSetting = 5022;

constexpr uint8_t kEnabled = scx::kLightEnabled;
constexpr uint8_t kEnabledSpecular = scx::kLightEnabled | scx::kLightSpecular;

scx::Vector3 Negated(const hvx::Vector3& v) { return {-v.x, -v.y, -v.z}; }

// A light's local matrix: the axes of `matrix` negated, its offset as translation.
scx::Matrix4 LightMatrix(const hvx::Matrix3x4& matrix) {
    // Only the axes change sign; the offset passes through, so the light keeps its place. An
    // identity matrix becomes the axes (-1,0,0), (0,-1,0) and (0,0,-1).
    return AffineMatrix(SceneVector(matrix.offset), Negated(matrix.xAxis), Negated(matrix.yAxis),
                        Negated(matrix.zAxis));
}

// Where a light's spot angle comes from.
enum class SpotAngle { Kept, Spread, Cone };

// The SCX type of a host light kind and its spot angle; kinds the host does not deliver are points.
struct LightKindMapping {
    uint32_t type;
    // Kept means that SetSpotAngle is not called, so the resource stays with the angle it was
    // created with.
    SpotAngle angle;
};

LightKindMapping MappingOf(int32_t kind) {
    switch (kind) {
        case 0: return {scx::kLightTypePoint, SpotAngle::Spread};
        case 1: case 2: case 5: case 6: return {scx::kLightTypeSpot, SpotAngle::Cone};
        case 3: case 4: return {scx::kLightTypeDirectional, SpotAngle::Kept};
        default: return {scx::kLightTypePoint, SpotAngle::Kept};
    }
}

// Whether a light that follows its ancestors is switched on by the nearest one that decides.
bool SwitchedOn(const halvex::HostElement* object) {
    // The search begins at the object itself, so its own mode wins over its ancestors'. A light
    // set to inherit below a parent that is off counts as off, even if the grandparent is on.
    for (; object; object = ParentElement(object)) {
        const int32_t mode = hvx::BaseObject::ReadMode(object);
        if (mode != halvex::kModeInherit) return mode != halvex::kModeOff;
    }
    // Everything up to the top level inherits, or the object is null: on by default.
    return true;
}

// The node index of the light when asked for.
void FindNodeIndex(ExportSceneContext* scene, scx::LightNodeInterface* light, uint32_t* outIndex) {
    // The palette is searched by the node's pointer, so the light must already have been created
    // in this scene.
    if (outIndex) scene->GetNodePalette()->FindByResourcePtr(light, outIndex);
}

}  // namespace

// Walks all objects from `first` on and stops at the first light that is switched on and brighter
// than zero. A null `first` gives false.
bool SceneHasLight(halvex::HostElement* first) {
    bool found = false;
    WalkHostHierarchy(first, [&found](halvex::HostElement* object) {
        // Overwritten for each object, which is sound because the walk ends as soon as it turns
        // true. The type test comes first, so light parameters are read from lights only.
        found = ElementType(object) == halvex::kTypeLight && SwitchedOn(object) &&
                ReadRealParameter(object, halvex::kLightBrightness) > 0.0f;
        return !found;
    });
    return found;
}

// The three values are the constant, linear and quadratic factors. The 9 makes them add up to 10
// at the falloff distance, leaving a tenth of the light there: a distance of 300 gives 9 / 300 =
// 0.03 linear, or 9 / 90000 = 0.0001 quadratic.
ResultCode SetLightAttenuation(const halvex::HostElement* light, scx::LightResourceInterface* resource,
                               bool noAttenuation) {
    const float distance = std::max(ReadRealParameter(light, halvex::kLightFalloffDistance), kShortestFalloff);
    // Falloff 0 selects the constant factor alone, so the light does not fade with distance.
    const int32_t falloff = noAttenuation ? 0 : ReadLongParameter(light, halvex::kLightFalloff);
    scx::Vector3 attenuation{0, 0, 0};
    switch (falloff) {
        case 0: case 5: attenuation = {1, 0, 0}; break;
        case 1: case 2: attenuation = {1, 9 / distance, 0}; break;
        case 3: case 4: attenuation = {1, 0, 9 / (distance * distance)}; break;
        default: break;
    }
    return resource->SetAttenuation(&attenuation);
}

ResultCode ConvertLight(halvex::HostElement* light, const hvx::Matrix3x4& matrix, ExportSceneContext* scene,
                        scx::NodeInterface* parent, const LightSettings& settings, uint32_t* outIndex) {
    // In this mode the light leaves just a group node, with the matrix as it is: the axes are
    // negated for real lights only.
    if (settings.mode == static_cast<int32_t>(LightMode::PlainNodes))
        return scene->CreateGroup(ElementName(light), matrix, parent, nullptr, outIndex, true);
    scx::LightNodeInterface* node = nullptr;
    scx::LightResourceInterface* resource = nullptr;
    // Node and resource each carry a reference that is given back at the end. A return added
    // between here and there must release both.
    const ResultCode result = scene->CreateLight(ElementName(light), parent, &node, &resource, true);
    if (scx::Failed(result)) return result;
    FindNodeIndex(scene, node, outIndex);
    const scx::Matrix4 local = LightMatrix(matrix);
    node->SetLocalMatrix(&local);

    const LightKindMapping mapping = MappingOf(ReadLongParameter(light, halvex::kLightKind));
    resource->SetType(mapping.type);
    if (mapping.angle == SpotAngle::Spread) resource->SetSpotAngle(kPointSpread);
    // The host stores the full angle in radians, SCX gets half of it in degrees: 1.5708 becomes
    // 45.
    if (mapping.angle == SpotAngle::Cone)
        resource->SetSpotAngle(ReadRealParameter(light, halvex::kLightConeAngle) * kHalfConeDegreesPerRadian);
    const hvx::Vector3 color = ReadVectorParameter(light, halvex::kLightColor);
    // Brightness has no setting of its own on the resource and is multiplied into the colour.
    // Brightness 0.8 at intensity 0.5 gives 0.4, so the colour (1, 0.5, 0) is set as (0.4, 0.2,
    // 0). Nothing is clamped.
    const float brightness = ReadRealParameter(light, halvex::kLightBrightness) * settings.intensity;
    resource->SetColor(color.x * brightness, color.y * brightness, color.z * brightness, 1.0f);
    SetLightAttenuation(light, resource,
                        settings.mode == static_cast<int32_t>(LightMode::WithoutAttenuation));
    // The host parameter is a negative one: nonzero drops the specular flag.
    resource->SetAttributes(ReadLongParameter(light, halvex::kLightNoSpecular) != 0 ? kEnabled : kEnabledSpecular);
    node->Release();
    resource->Release();
    return result;
}

// Sets just colour and attributes; type, matrix and attenuation stay as CreateLight left them. The
// light settings are not passed in, so neither their mode nor their intensity affects an
// environment.
ResultCode ConvertEnvironment(halvex::HostElement* environment, ExportSceneContext* scene,
                              scx::NodeInterface* parent, uint32_t* outIndex) {
    scx::LightNodeInterface* node = nullptr;
    scx::LightResourceInterface* resource = nullptr;
    const ResultCode result = scene->CreateLight(ElementName(environment), parent, &node, &resource, true);
    if (scx::Failed(result)) return result;
    FindNodeIndex(scene, node, outIndex);
    const hvx::Vector3 color = ReadVectorParameter(environment, halvex::kEnvironmentColor);
    const float strength = ReadRealParameter(environment, halvex::kEnvironmentStrength);
    resource->SetColor(color.x * strength, color.y * strength, color.z * strength, 1.0f);
    resource->SetAttributes(kEnabled);
    node->Release();
    resource->Release();
    return result;
}

// Each reason for not adding a light counts as success, so a caller cannot tell from the result
// whether one was made. The hierarchy is searched last, only when setting and mode allow the
// light.
ResultCode AddAutoLight(halvex::HostElement* document, ExportSceneContext* scene, const LightSettings& settings) {
    const halvex::HostElement* renderSettings = hvx::BaseDocument::ActiveRenderSettings(document);
    // Missing render settings, or settings without this entry, count as on.
    if (renderSettings && !ElementSettings(renderSettings).ReadBool(kAutoLightSetting, true)) return scx::ResultOk;
    if (settings.mode == static_cast<int32_t>(LightMode::PlainNodes)) return scx::ResultOk;
    if (SceneHasLight(hvx::BaseDocument::FirstObject(document))) return scx::ResultOk;

    scx::LightNodeInterface* node = nullptr;
    scx::LightResourceInterface* resource = nullptr;
    const ResultCode made = scene->CreateLight("hvx Auto Light", scene->GetSceneRoot(), &node, &resource, true);
    if (scx::Failed(made)) return made;

    // The light shines from the editor camera, turned a little; without a camera from the origin.
    const halvex::HostElement* view = hvx::BaseDocument::ActiveView(document);
    const halvex::HostElement* camera = view ? ViewCamera(view, document) : nullptr;
    hvx::Matrix3x4 cameraMatrix;
    hvx::Matrix3x4::SetIdentity(&cameraMatrix);
    // The global matrix is needed because the light hangs below the scene root, not below the
    // camera's parent.
    if (camera) cameraMatrix = GlobalMatrix(camera);
    hvx::Matrix3x4 turn;
    hvx::Matrix3x4::FromAngles(&turn, -0.258819f, 0.0f, -0.9659258f);
    hvx::Matrix3x4 lightMatrix;
    // Camera first, turn second, the order Combined uses for parent and child: the turn is
    // relative to the camera's axes.
    hvx::Matrix3x4::Multiply(&lightMatrix, cameraMatrix, turn);
    // Puts the light exactly at the camera, whatever offset the product came out with.
    lightMatrix.offset = cameraMatrix.offset;
    const scx::Matrix4 local = LightMatrix(lightMatrix);
    node->SetLocalMatrix(&local);

    resource->SetType(scx::kLightTypeDirectional);
    resource->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Same factors as falloff 0 in SetLightAttenuation: constant at every distance.
    const scx::Vector3 noFalloff{1, 0, 0};
    resource->SetAttenuation(&noFalloff);
    resource->SetAttributes(kEnabledSpecular);
    node->Release();
    resource->Release();
    return scx::ResultOk;
}

// The host's material preview of a registered version-7 shader.
#include "shader_preview.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

#include "host_numbers.h"
#include "host_v7.h"
#include "plugin_registry.h"
#include "renderer_document.h"
#include "guarded_scene_import.h"

namespace halvex {
namespace {

constexpr int32_t kSetParameters = 112000;
constexpr int32_t kGetParameters = 112001;
constexpr int32_t kForwardToEnvironment = 112004;
constexpr int32_t kChannelImage = 1002;
// A request may leave this prefix out: FindShader tries a registered name against the request both
// as given and with the prefix in front.
constexpr char kShaderPrefix[] = "Quillfen ";

// Compares without regard to case. Both ends are given to std::equal, so names of different
// lengths do not match, and the characters go through unsigned char because tolower is undefined
// for negative values.
bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

bool ParseLong(const std::string& text, int32_t& value) {
    const std::optional<int64_t> parsed = PlainWholeNumber(text);
    // The range is checked while the number is still 64 bits wide: 2147483648 is refused here
    // instead of wrapping to a negative value. On false the caller's value is untouched.
    if (!parsed || *parsed < INT32_MIN || *parsed > INT32_MAX) return false;
    value = static_cast<int32_t>(*parsed);
    return true;
}

// A finite number that a float holds.
bool ParseReal(const std::string& text, float& value) {
    const std::optional<double> parsed = PlainRealNumber(text);
    // A double can hold 1e39, but a float ends near 3.4e38 and converting a larger number is
    // undefined, so the size is tested before the cast.
    if (!parsed || std::fabs(*parsed) > std::numeric_limits<float>::max()) return false;
    value = static_cast<float>(*parsed);
    return true;
}

// Splits the text at commas: "1,2" runs out before z and "1,2,3,4" leaves a rest, so both are
// refused. The components are written one by one, so a bad y leaves x already changed; the value
// counts only when the result is true.
bool ParseVector(const std::string& text, Vector3Value& value) {
    std::istringstream parts(text);
    std::string x, y, z, rest;
    return std::getline(parts, x, ',') && std::getline(parts, y, ',') && std::getline(parts, z, ',') &&
           !std::getline(parts, rest) && ParseReal(x, value.x) && ParseReal(y, value.y) && ParseReal(z, value.z);
}

// The override as a value of the type the shader keeps under its id.
bool OverrideValue(const v7::ContainerValue& current, const ParameterOverride& override, v7::ContainerValue& value) {
    // The type comes from the shader's present value, not from how the text looks: "2" becomes a
    // whole number for one parameter and 2.0 for another. A bool is given as a whole number too,
    // and its number is passed on without being reduced to 0 or 1 here.
    if (std::holds_alternative<int32_t>(current) || std::holds_alternative<v7::BoolValue>(current)) {
        int32_t parsed = 0;
        if (!ParseLong(override.value, parsed)) return false;
        value = std::holds_alternative<int32_t>(current) ? v7::ContainerValue(parsed)
                                                        : v7::ContainerValue(v7::BoolValue{parsed});
        return true;
    }
    if (std::holds_alternative<float>(current)) {
        float parsed = 0.0f;
        if (!ParseReal(override.value, parsed)) return false;
        value = parsed;
        return true;
    }
    Vector3Value parsed{};
    // A parameter of a type not handled above, such as a path, ends here and cannot be overridden
    // from text.
    if (!std::holds_alternative<Vector3Value>(current) || !ParseVector(override.value, parsed)) return false;
    value = parsed;
    return true;
}

// Host containers freed with the scope.
class Containers {
public:
    ~Containers() {
        for (v7::ContainerObject* container : made_) v7::Edition7().Destroy(container);
    }
    v7::ContainerObject* Make() {
        v7::ContainerObject* container = v7::Edition7().Make<v7::ContainerObject>(0);
        // Only containers that were really made are recorded for the destructor; the caller has to
        // test for null.
        if (container) made_.push_back(container);
        return container;
    }

private:
    std::vector<v7::ContainerObject*> made_;
};

// All or nothing: every override is checked before the shader is told of any, so one bad id or
// value leaves its settings as they were. Without overrides even a shader that has no message
// handler passes.
bool ApplyOverrides(const v7::ShaderCallbackTable& shader, v7::ShaderInstanceData& instance,
                    const std::vector<ParameterOverride>& overrides, std::string& error) {
    if (overrides.empty()) return true;
    if (!shader.HandleSettingsMessage) {
        error = "the shader takes no parameters";
        return false;
    }
    Containers containers;
    v7::ContainerObject* current = containers.Make();
    v7::ContainerObject* changes = containers.Make();
    if (!current || !changes) {
        error = "out of memory";
        return false;
    }
    // The shader must fill this container before the loop, which takes from it both which ids
    // exist and which type each one has.
    shader.HandleSettingsMessage(&instance, kGetParameters, current);
    for (const ParameterOverride& override : overrides) {
        const v7::ContainerValue* value = current->Find(override.id);
        v7::ContainerValue changed;
        if (!value) {
            error = "the shader has no parameter " + std::to_string(override.id);
            return false;
        }
        if (!OverrideValue(*value, override, changed)) {
            error = "\"" + override.value + "\" does not fit parameter " + std::to_string(override.id);
            return false;
        }
        // Changes are gathered in a container of their own, so the set message carries just the
        // overridden ids and not the whole of the current settings.
        changes->Store(override.id, changed);
    }
    shader.HandleSettingsMessage(&instance, kSetParameters, changes);
    return true;
}

// The environment channel shows the picture: its path handed to the channel through the shader.
bool ShowEnvironmentPicture(const v7::ShaderCallbackTable& shader, v7::ShaderInstanceData& instance,
                            const std::string& path, std::string& error) {
    // The picture is loaded only to find out early whether it can be read; its pixels are dropped
    // and the shader is handed the path.
    Image picture;
    if (LoadImageFile(path, picture) != ImageFileStatus::kLoaded) {
        error = "cannot read the environment picture " + path;
        return false;
    }
    Containers containers;
    v7::ContainerObject* channelSettings = containers.Make();
    if (!channelSettings || !channelSettings->Store(kChannelImage, v7::PathValue{path})) {
        error = "out of memory";
        return false;
    }
    // A missing handler and any answer other than 1 both count as having no environment channel.
    if (!shader.HandleSettingsMessage ||
        shader.HandleSettingsMessage(&instance, kForwardToEnvironment, channelSettings) != 1) {
        error = "the shader has no environment channel to show " + path;
        return false;
    }
    return true;
}

bool SceneOfFile(const std::string& path, const v7::ShaderCallbackTable* shader, v7::ShaderInstanceData* instance,
                 render::RenderScene& scene, std::string& error, std::vector<std::string>* warnings,
                 bool* readerFault) {
    Element* document = ImportSceneGuarded(path, error, warnings, readerFault);
    if (!document) return false;
    // The result is kept so that the document is freed on success and failure alike. This happens
    // before rendering, so the scene must not point into the document.
    const bool made = render::DocumentScene(*document, shader, instance, scene, error, warnings);
    FreeElement(document);
    return made;
}

}  // namespace

const RegisteredPlugin* FindShader(const std::string& name) {
    for (const RegisteredPlugin* plugin : PluginRegistry::Instance().Plugins()) {
        if (plugin->handle.kind != v7::kShaderPluginType) continue;
        // The first match in registry order wins, whether it matched with or without the prefix.
        if (SameName(plugin->name, name) || SameName(plugin->name, kShaderPrefix + name)) return plugin;
    }
    return nullptr;
}

bool RenderShaderPreview(const ShaderPreviewRequest& request, Image& picture, std::string& error,
                         std::vector<std::string>* warnings, bool* readerFault) {
    const RegisteredPlugin* plugin = FindShader(request.shaderName);
    if (!plugin) {
        error = "no shader named \"" + request.shaderName + "\" is registered";
        return false;
    }
    const v7::ShaderCallbackTable& shader = plugin->shader;
    // Zeroed at the start, because FreeSettings is called even when AllocSettings fails and may
    // then meet fields that were never set.
    v7::ShaderInstanceData instance{};
    if (!shader.AllocSettings || !shader.AllocSettings(&instance)) {
        if (shader.FreeSettings) shader.FreeSettings(&instance);
        error = "the shader could not make its settings";
        return false;
    }
    // The steps run in order and stop at the first failure, whose error text is the one reported;
    // an empty picture path skips the environment step.
    bool rendered = ApplyOverrides(shader, instance, request.overrides, error) &&
                    (request.environmentPicture.empty() ||
                     ShowEnvironmentPicture(shader, instance, request.environmentPicture, error));
    if (rendered) {
        // The scene is built with pointers to the shader and its instance, so both must outlive
        // the render; the scene's scope closes before the settings are freed.
        render::RenderScene scene;
        if (request.sceneFile.empty())
            scene = render::PreviewScene(request.shape, &shader, &instance);
        else
            rendered = SceneOfFile(request.sceneFile, &shader, &instance, scene, error, warnings, readerFault);
        if (rendered) {
            const render::RenderOutcome outcome = render::Render(scene, request.options, picture);
            rendered = outcome.status == render::RenderStatus::kFinished;
            if (!rendered) error = outcome.error;
        }
    }
    // Failures after allocation clear the flag instead of returning, so every one of them still
    // comes through here to free the settings.
    if (shader.FreeSettings) shader.FreeSettings(&instance);
    return rendered;
}

}  // namespace halvex

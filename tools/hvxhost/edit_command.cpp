/*
 * Plays a scripted session in a shader's settings dialog. The command line becomes a list of
 * actions before any plug-in is loaded; the shader's own EditSettings call then opens the dialog
 * on a new material, and a driver set on the host plays the actions from inside that call and
 * presses the closing gadget. The first action that fails ends the script and leaves its reason in
 * the error string. The dialog's answer then decides whether the edit counts as done and the
 * settings are printed.
 */
#include "edit_command.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "command_line.h"
#include "export_command.h"
#include "halvex/v7/messages.h"
#include "host.h"
#include "host_numbers.h"
#include "host_v7.h"
#include "host_v7_dialog.h"
#include "host_v7_document.h"
#include "image.h"
#include "plugin_loader.h"
#include "plugin_registry.h"
#include "shader_preview.h"

namespace hvxhost {

namespace {

namespace v7 = halvex::v7;

constexpr int32_t kGetParameters = 112001;
// These are the gadget ids pressed to close the dialog. Both differ from 0, which ParseArguments
// relies on to tell that no closing option was given yet.
constexpr int32_t kOk = 1, kCancel = 2;
constexpr int32_t kPreviewWait = 600;  // ms of the host's clock: the preview restarts after an edit
// Each step sleeps 5 ms, so SavePreview gives up after about 2000 * 5 ms = 10 s of real time.
constexpr int kRenderWaitSteps = 2000;

// The usage after the problem on standard error (exit 2); asked for without a problem, on standard
// output (exit 0).
int Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "hvxhost edit: %s\n", problem.c_str());
    std::fprintf(problem.empty() ? stdout : stderr,
                 "usage: hvxhost edit <shader> [--set ID=VALUE] [--press ID] [--key CODE[:QUALIFIER]]\n"
                 "              [--wait MS] [--preview <out.png>] [--plugins <folder>] --ok|--cancel\n"
                 "  opens the shader's settings dialog on a new material and, in the order given, types\n"
                 "  VALUE into gadget ID (a number in the gadget's unit, \"50\" for 50 %%; a colour as\n"
                 "  r,g,b or r,g,b,brightness; a choice or switch as its number), presses gadgets, sends\n"
                 "  keys, lets milliseconds pass; --preview saves the preview as it stands then; closes with\n"
                 "  OK or cancel and prints the material's settings (parameter id and value a line)\n");
    return problem.empty() ? 0 : 2;
}

// One step of the script. The id field holds whatever number the kind needs: a gadget id for kSet
// and kPress, a key code for kKey, milliseconds for kWait. The text is the value to type or the
// path of the preview picture.
struct Action {
    enum Kind { kSet, kPress, kKey, kWait, kPreview } kind = kPress;
    int32_t id = 0;
    int32_t qualifier = 0;
    std::string text;
};

// The value is left untouched when the text does not parse, so a default set beforehand survives a
// failure.
bool ParseInteger(const std::string& text, int32_t& value) {
    const std::optional<int32_t> parsed = WholeNumberIn(text, INT32_MIN, INT32_MAX);
    if (parsed) value = *parsed;
    return parsed.has_value();
}

// A colour "r,g,b" or "r,g,b,brightness" as a colour gadget takes it: each component from 0 to 1,
// the brightness (1 when left out) from 0 to the gadget's maximum.
bool ParseColour(const std::string& text, float maximumBrightness, halvex::Vector3Value& colour, float& brightness) {
    std::vector<double> numbers;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, ',');) {
        const std::optional<double> number = halvex::PlainRealNumber(part);
        // The limit depends on how many numbers came before: the first three are held to 1, a
        // fourth to the gadget's maximum. In "1,0.5,0,1.5" the 1.5 passes only if the maximum is
        // at least 1.5.
        if (!number || *number < 0 || *number > (numbers.size() < 3 ? 1.0 : maximumBrightness)) return false;
        numbers.push_back(*number);
    }
    if (numbers.size() != 3 && numbers.size() != 4) return false;
    colour = {float(numbers[0]), float(numbers[1]), float(numbers[2])};
    brightness = numbers.size() == 4 ? float(numbers[3]) : 1.0f;
    // A brightness left out has not been checked yet. With a maximum of 0.5, "1,0,0" is refused
    // here because its brightness becomes 1.
    return brightness <= maximumBrightness;
}

// Stores the reason and answers false, so a caller can report and leave in one return statement.
bool Fail(std::string& error, std::string reason) {
    error = std::move(reason);
    return false;
}

// The picture of the area a finished render asked to redraw: the preview.
bool SavePreview(v7::DialogObject& window, const std::string& path, std::string& error) {
    // The host's clock moves on first, so that a preview restart held back after an edit falls
    // due. The loop below then waits in real time for the render to ask for a redraw.
    v7::AdvanceClock(kPreviewWait);
    for (int i = 0; i < kRenderWaitSteps; ++i) {
        for (halvex::gui::Area* area : window.areas) {
            // The first area with a pending request is the one painted and saved; areas without
            // one are passed over.
            if (area->redrawRequests == 0) continue;
            v7::PaintUserArea(*area);
            return halvex::SaveImageFile(area->canvas, path, error);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Fail(error, "no preview render finished");
}

// Carries out one step on the open dialog. Only setting a value and saving a preview can fail
// here; a press, a key or a wait answers true whatever the dialog makes of it.
bool Perform(v7::DialogObject& window, const Action& action, std::string& error) {
    switch (action.kind) {
        case Action::kSet: {
            const std::string named = "gadget " + std::to_string(action.id);
            const auto found = window.gadgets.find(action.id);
            if (found == window.gadgets.end()) return Fail(error, "the dialog has no " + named);
            const halvex::gui::Gadget& gadget = found->second;
            const std::string refused = ", not \"" + action.text + "\"";
            halvex::Vector3Value colour{};
            float brightness = 1.0f;
            int32_t number = 0;
            // A gadget that has a value but format 0 is handled as a colour. The real and long
            // formats are typed as text and checked against the range, and what remains takes a
            // plain whole number. The order matters, because the last branch would otherwise
            // refuse a colour text.
            if (gadget.hasValue && gadget.format == 0) {
                char maximum[32];
                // With %g a maximum of 10 reads as "10" in the message, where std::to_string would
                // give "10.000000".
                std::snprintf(maximum, sizeof maximum, "%g", gadget.maximum);
                if (!ParseColour(action.text, gadget.maximum, colour, brightness))
                    return Fail(error, named + " takes a colour r,g,b[,brightness], r, g and b from 0 to 1, the "
                                       "brightness from 0 to " + maximum + refused);
                v7::SetGadgetColour(window, action.id, colour, brightness);
            } else if (gadget.format == halvex::value::kReal || gadget.format == halvex::value::kLong) {
                // The number is worked out only for checking it against the gadget's range; what
                // goes to the dialog is the text as it was given.
                const std::optional<double> value = v7::TypedValue(gadget, action.text);
                if (!value || !v7::GadgetRangeHolds(gadget, *value))
                    return Fail(error, named + " takes " + v7::RangeShown(gadget) + refused);
                v7::TypeIntoGadget(window, action.id, action.text);
            } else if (ParseInteger(action.text, number)) {
                v7::SetGadgetLong(window, action.id, number);
            } else {
                return Fail(error, named + " shows no number to type into");
            }
            return true;
        }
        case Action::kPress:
            v7::PressGadget(window, action.id);
            return true;
        case Action::kKey:
            // A key reaches the dialog as an input message from the keyboard device, with the key
            // code as its channel; the qualifier is 0 unless one followed the colon.
            v7::SendMessage(window, nullptr, halvex::message::kInput, [&action](v7::ContainerObject& message) {
                message.Store(halvex::field::kInputDevice, halvex::input::kKeyboard);
                message.Store(halvex::field::kInputChannel, action.id);
                message.Store(halvex::field::kInputQualifier, action.qualifier);
            });
            return true;
        case Action::kWait:
            v7::AdvanceClock(action.id);
            return true;
        case Action::kPreview:
            return SavePreview(window, action.text, error);
    }
    return true;
}

// Turns one stored setting into the text printed for it; a kind not handled here shows as "?".
// Nine significant digits are enough to read a float back to exactly the same value.
std::string Shown(const v7::ContainerValue& value) {
    char text[96];
    if (const auto* whole = std::get_if<int32_t>(&value)) return std::to_string(*whole);
    if (const auto* flag = std::get_if<v7::BoolValue>(&value)) return std::to_string(flag->value);
    if (const auto* real = std::get_if<float>(&value)) {
        std::snprintf(text, sizeof text, "%.9g", *real);
        return text;
    }
    if (const auto* vector = std::get_if<halvex::Vector3Value>(&value)) {
        std::snprintf(text, sizeof text, "%.9g,%.9g,%.9g", vector->x, vector->y, vector->z);
        return text;
    }
    return "?";
}

// Turns the arguments after the shader's name into actions, in their order. The caller must pass
// closing as 0, since a nonzero value means that --ok or --cancel was already seen. The closing
// option may stand anywhere: "--ok --press 5" still presses 5 first, because RunEditCommand closes
// the dialog after the whole list.
bool ParseArguments(int argc, char** argv, std::vector<Action>& actions, std::string& plugins, int32_t& closing,
                    std::string& problem) {
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--ok" || option == "--cancel") {
            if (closing) return Fail(problem, "give --ok or --cancel once");
            closing = option == "--ok" ? kOk : kCancel;
            continue;
        }
        if (i + 1 >= argc) return Fail(problem, option + " needs a value");
        // The next argument is taken as the value even when it looks like an option: "--press
        // --ok" tries "--ok" as the gadget id and is refused.
        const std::string value = argv[++i];
        Action action;
        if (option == "--plugins") {
            plugins = value;
            // The folder is not a step of the script, so this skips the push_back below.
            continue;
        } else if (option == "--set") {
            // The first equals sign splits the id from the value, so later ones stay part of the
            // value. "7=" sets an empty text, while "7" alone is refused.
            const std::size_t equals = value.find('=');
            action.kind = Action::kSet;
            action.text = equals == std::string::npos ? "" : value.substr(equals + 1);
            if (equals == std::string::npos || !ParseInteger(value.substr(0, equals), action.id))
                return Fail(problem, "--set takes ID=VALUE");
        } else if (option == "--press") {
            // The kind needs no setting here, because an Action starts as kPress.
            if (!ParseInteger(value, action.id)) return Fail(problem, "--press takes a gadget id");
        } else if (option == "--key") {
            action.kind = Action::kKey;
            const std::size_t colon = value.find(':');
            // Without a colon, substr(0, npos) is the whole value: "65" is code 65 with qualifier
            // 0, and "65:2" is code 65 with qualifier 2.
            if (!ParseInteger(value.substr(0, colon), action.id) ||
                (colon != std::string::npos && !ParseInteger(value.substr(colon + 1), action.qualifier)))
                return Fail(problem, "--key takes CODE or CODE:QUALIFIER");
        } else if (option == "--wait") {
            action.kind = Action::kWait;
            if (!ParseInteger(value, action.id) || action.id < 0) return Fail(problem, "--wait takes milliseconds");
        } else if (option == "--preview") {
            action.kind = Action::kPreview;
            action.text = value;
        } else {
            return Fail(problem, "unknown option " + option);
        }
        actions.push_back(action);
    }
    if (!closing) return Fail(problem, "end with --ok or --cancel");
    return true;
}

// Prints the material's settings through the shader's parameter exchange.
void PrintSettings(const v7::ShaderCallbackTable& shader, v7::ShaderInstanceData& instance) {
    // The container is made by the host and given back to it below; in between the shader fills it
    // with its parameters.
    v7::ContainerObject* values = v7::Edition7().Make<v7::ContainerObject>(0);
    if (!values || !shader.HandleSettingsMessage) return;
    shader.HandleSettingsMessage(&instance, kGetParameters, values);
    for (const auto& [id, value] : values->values) std::printf("%d %s\n", id, Shown(value).c_str());
    v7::Edition7().Destroy(values);
}

}  // namespace

int RunEditCommand(int argc, char** argv, const std::string& defaultPluginFolder) {
    if (argc < 3) return Usage("name the shader");
    const std::string shaderName = argv[2];
    if (AsksForHelp(shaderName.c_str())) return Usage({});
    std::vector<Action> actions;
    std::string plugins = defaultPluginFolder, problem;
    int32_t closing = 0;
    if (!ParseArguments(argc, argv, actions, plugins, closing, problem)) return Usage(problem);

    halvex::PluginLoader loader;
    std::string error;
    if (!loader.LoadFolder(plugins, error)) {
        std::fprintf(stderr, "hvxhost: %s\n", error.c_str());
        return 1;
    }
    TellWarnings("edit", loader.Problems());
    // Failure is assumed until the edit went through, so every problem below only sets the error
    // and still reaches the shared cleanup at the end.
    int exitCode = 1;
    const halvex::RegisteredPlugin* plugin = halvex::FindShader(shaderName);
    v7::ElementObject* document = v7::MakeElement(v7::ElementKind::kDocument, 0, "edit");
    v7::ElementObject* material =
        plugin && document ? v7::NewMaterial(v7::kPluginMaterialType, plugin->handle.id) : nullptr;
    if (material) {
        v7::AttachElement(*document, *material);
        document->activeMaterial = material;
    }
    // A missing shader also leaves the material null, so it is tested first to get its own
    // message.
    if (!plugin) {
        error = "no shader named \"" + shaderName + "\" is registered";
    } else if (!plugin->shader.EditSettings) {
        error = plugin->name + " has no settings dialog";
    } else if (!material || !material->instance.settings) {
        error = "the shader could not make its settings";
    } else {
        v7::Edition7().activeDocument = document;
        bool performed = true;
        // EditSettings answers only once the dialog is closed, so the actions have to be played
        // from inside that call. The driver keeps its own opened flag between calls, so only the
        // first window gets the script.
        v7::Edition7().modalDriver = [&, opened = false](v7::DialogObject& window) mutable {
            if (opened) return;  // any other window the dialog opens is closed by the host at once
            opened = true;
            for (const Action& action : actions) {
                performed = Perform(window, action, error);
                // Neither the remaining actions nor the closing press follow a failed one, and
                // performed stays false, so the reason from Perform is the one printed.
                if (!performed) return;
            }
            v7::PressGadget(window, closing);
        };
        const int32_t answer = plugin->shader.EditSettings(&material->instance, document);
        // The driver refers to local variables of this function, so it must not stay set on the
        // host after the call.
        v7::Edition7().modalDriver = nullptr;
        // These messages are shown but do not change the exit code.
        for (const std::string& reason : v7::Edition7().DocumentErrors())
            std::fprintf(stderr, "hvxhost: %s\n", reason.c_str());
        // An answer below 0 is a failure either way; 0 is one only when OK was asked for. With
        // --cancel, an answer of 0 therefore counts as done and prints "cancelled". After a failed
        // action neither branch runs.
        if (performed && (answer < 0 || (answer == 0 && closing == kOk))) {
            error = "the dialog did not take the edit (answer " + std::to_string(answer) + ")";
        } else if (performed) {
            std::printf("%s: %s\n", plugin->name.c_str(), answer == 1 ? "OK" : "cancelled");
            PrintSettings(plugin->shader, material->instance);
            exitCode = 0;
        }
    }
    if (exitCode != 0) std::fprintf(stderr, "hvxhost: %s\n", error.c_str());
    // The host must let go of the document before it is freed. The material is attached to that
    // document, so it is not freed by itself, and both go while the plug-ins are still loaded.
    v7::Edition7().activeDocument = nullptr;
    if (document) v7::FreeElement(document);
    loader.EndAll();
    return exitCode;
}

}  // namespace hvxhost

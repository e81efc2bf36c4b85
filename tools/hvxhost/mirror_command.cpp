/*
 * Runs a library's mirror command without a person at the dialog and saves or prints the result.
 * The arguments become a list of gadget edits and a list of object names; the scene is imported,
 * the named objects are selected in it, and the dialog is opened, edited and confirmed through the
 * host's own interface layer. The selection and the active document are the state that passes from
 * this code to the command, so both must be set before the command is executed. Errors travel as
 * strings in which empty means success, and the imported document is freed here on success and
 * failure alike.
 */
#include "mirror_command.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "document.h"
#include "export_command.h"
#include "host_gui.h"
#include "host_numbers.h"
#include "host_text.h"
#include "plugin_loader.h"
#include "plugin_registry.h"
#include "guarded_scene_import.h"
#include "target_checks.h"

namespace hvxhost {

namespace {

using halvex::Element;

// Mirror refuses to go on when the command it finds is registered under another id.
constexpr int32_t kMirrorCommandId = 1010122;

// The mirror dialog's gadgets.
enum MirrorGadget : int32_t {
    // Mirror finds the gadgets by these numbers, so they must equal the ids the dialog itself
    // uses. None is 0, which FlagEdit and TextGadget use for "no gadget".
    kAxisGadget = 1000,
    kOriginGadget = 1001,
    kMirrorButton = 1003,
    kKeepTagsGadget = 1004,
    kChildrenGadget = 1005,
    kRelinkGadget = 1006,
    kCloneModeGadget = 1007,
    kReplaceGadget = 1008,
    kSearchGadget = 1009,
    kPrefixGadget = 1010,
    kSuffixGadget = 1011,
    kToleranceGadget = 1012,
    kMapsGadget = 1013,
    kPointCentreGadget = 1014,
};

// The usage after the problem on standard error (exit 2); asked for without a problem, on standard
// output (exit 0).
int Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "hvxhost mirror: %s\n", problem.c_str());
    std::fprintf(problem.empty() ? stdout : stderr,
                 "usage: hvxhost mirror <scene> <out.w3d> --object NAME [--object NAME]...\n"
                 "              [--axis x|y|z] [--origin object|parent|top|world] [--search TEXT]\n"
                 "              [--replace TEXT] [--prefix TEXT] [--suffix TEXT] [--tolerance R]\n"
                 "              [--no-children] [--no-tags] [--no-relink] [--no-maps] [--point-centre]\n"
                 "              [--clone-mode] [--tree] [--plugins <folder>]\n"
                 "  selects the named objects and mirrors them with Rigflip's mirror command, whose dialog\n"
                 "  starts from its defaults (X about the object, children, tags, links and maps kept) and\n"
                 "  takes the options given; then saves the scene through Sceneport, or with --tree prints\n"
                 "  the resulting hierarchy (the out argument is then ignored, \"-\" will do)\n");
    return problem.empty() ? 0 : 2;
}

// What a person types or ticks in one gadget before pressing Mirror.
struct GadgetEdit {
    // The kind tells Mirror which one of number, real and text to copy into the gadget; the other
    // two stay unused.
    enum Kind { kNumber, kReal, kText };
    int32_t id = 0;
    Kind kind = kNumber;
    int32_t number = 0;
    float real = 0;
    std::u16string text;
};

// The short form for choices and tick boxes, which both hold a whole number.
GadgetEdit Number(int32_t id, int32_t value) { return {id, GadgetEdit::kNumber, value, 0, {}}; }

// The edits keep the order of the command line and are made in that order, so an option given
// twice sets its gadget twice, the later value last. The plug-in folder has to hold its default
// before Parse runs, because Parse only overwrites it.
struct MirrorRequest {
    std::string scene;
    std::string out;
    std::vector<std::string> objects;
    std::vector<GadgetEdit> edits;
    bool tree = false;
    std::string plugins;
};

// The position found is used directly as the gadget's value, so the names must be listed in the
// order of the dialog's choices. With x, y, z the value "y" gives 1, and "w" gives -1.
int IndexOf(const std::string& value, std::initializer_list<const char*> names) {
    int index = 0;
    for (const char* name : names) {
        if (value == name) return index;
        ++index;
    }
    return -1;
}

// A distance: a finite number of 0 or more that a float holds.
bool ParseDistance(const std::string& text, float& value) {
    const std::optional<double> parsed = halvex::PlainRealNumber(text);
    // The range is checked on the double, before the narrowing: 1e39 is a fine double but lies
    // above the largest float, about 3.4e38, and is refused.
    if (!parsed || *parsed < 0 || *parsed > std::numeric_limits<float>::max()) return false;
    value = static_cast<float>(*parsed);
    return true;
}

// The gadget a flag option sets, and to what; id 0 for an option that is no flag.
GadgetEdit FlagEdit(const std::string& option) {
    // The "no" options clear a box that is ticked by default; the last two tick one.
    if (option == "--no-children") return Number(kChildrenGadget, 0);
    if (option == "--no-tags") return Number(kKeepTagsGadget, 0);
    if (option == "--no-relink") return Number(kRelinkGadget, 0);
    if (option == "--no-maps") return Number(kMapsGadget, 0);
    if (option == "--point-centre") return Number(kPointCentreGadget, 1);
    if (option == "--clone-mode") return Number(kCloneModeGadget, 1);
    return {};
}

// Answers 0 for an option that sets no text, which Parse uses as its condition.
int32_t TextGadget(const std::string& option) {
    if (option == "--search") return kSearchGadget;
    if (option == "--replace") return kReplaceGadget;
    if (option == "--prefix") return kPrefixGadget;
    if (option == "--suffix") return kSuffixGadget;
    return 0;
}

// Empty when the arguments are good, else what is wrong with them.
std::string Parse(int argc, char** argv, MirrorRequest& request) {
    if (argc < 4) return "a scene and an output file are needed";
    request.scene = argv[2];
    request.out = argv[3];
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        // Flags and --tree are handled before a value is asked for, so the argument after them is
        // read as the next option.
        if (const GadgetEdit flag = FlagEdit(option); flag.id != 0) {
            request.edits.push_back(flag);
            continue;
        }
        if (option == "--tree") {
            request.tree = true;
            continue;
        }
        if (i + 1 >= argc) return "no value after " + option;
        const std::string value = argv[++i];
        if (option == "--object") {
            request.objects.push_back(value);
        } else if (option == "--axis") {
            // "--axis z" gives 2, which ends up as the number of the axis gadget.
            const int axis = IndexOf(value, {"x", "y", "z"});
            if (axis < 0) return "the axis is x, y or z, not " + value;
            request.edits.push_back(Number(kAxisGadget, axis));
        } else if (option == "--origin") {
            const int origin = IndexOf(value, {"object", "parent", "top", "world"});
            if (origin < 0) return "the origin is object, parent, top or world, not " + value;
            request.edits.push_back(Number(kOriginGadget, origin));
        } else if (option == "--tolerance") {
            float tolerance = 0;
            if (!ParseDistance(value, tolerance)) return "the tolerance is a number of 0 or more, not \"" + value + "\"";
            request.edits.push_back({kToleranceGadget, GadgetEdit::kReal, 0, tolerance, {}});
        } else if (const int32_t gadget = TextGadget(option)) {
            // Gadgets hold UTF-16, so the text is converted here. An empty text is accepted and
            // sets the gadget to empty.
            request.edits.push_back({gadget, GadgetEdit::kText, 0, 0, halvex::Utf16FromUtf8(value)});
        } else if (option == "--plugins") {
            request.plugins = value;
        } else {
            return "unknown option " + option;
        }
    }
    if (request.objects.empty()) return "no object to mirror: name one with --object";
    return {};
}

// Searches depth first, an object before its children and those before its next sibling, so the
// first of several objects with one name is found. Only nesting deepens the recursion, not the
// number of siblings.
Element* FindNamed(Element* first, const std::u16string& name) {
    for (Element* element = first; element; element = element->next) {
        if (element->name == name) return element;
        if (Element* found = FindNamed(element->firstChild, name)) return found;
    }
    return nullptr;
}

// The names of every object, depth first, separated by commas; every object unselected.
void ListAndUnselect(Element* first, std::string& names) {
    for (Element* object = first; object; object = object->next) {
        // The separator depends on the whole string, not on the level, so names must start empty
        // and the list stays joined across the recursion.
        names += (names.empty() ? "" : ", ") + halvex::Utf8FromUtf16(object->name);
        // Clears selections that came with the scene, which would otherwise be mirrored along with
        // the named objects.
        halvex::SelectObject(*object, false);
        ListAndUnselect(object->firstChild, names);
    }
}

// Gives null for a type outside this list, and Describe then prints the type's number instead.
const char* TypeName(int32_t type) {
    switch (type) {
        case halvex::kTypePolygonObject: return "polygon";
        case halvex::kTypeLight: return "light";
        case halvex::kTypeCamera: return "camera";
        case halvex::kTypeBone: return "bone";
        case halvex::kTypeNullObject: return "null";
        case halvex::kTypeWeightTag: return "weights";
        case halvex::kTypeVertexMapTag: return "vertex map";
        case halvex::kTypePointSelectionTag: return "point selection";
        case halvex::kTypePolygonSelectionTag: return "polygon selection";
        default: return nullptr;
    }
}

std::string Describe(int32_t type) {
    const char* name = TypeName(type);
    return name ? name : std::to_string(type);
}

// Every object with its type and global position, and its named tags, indented by depth.
void PrintTree(const Element* first, int depth) {
    // Walks siblings in the loop and children by recursion, so the lines come out in hierarchy
    // order. The width argument with an empty string makes the indent: depth 2 gives four spaces.
    for (const Element* object = first; object; object = object->next) {
        const halvex::Vector3Value p = halvex::GlobalMatrix(*object).offset;
        // Adding 0 prints -0 as 0.
        std::printf("%*s%s (%s) at %g, %g, %g\n", depth * 2, "", halvex::Utf8FromUtf16(object->name).c_str(),
                    Describe(object->type).c_str(), p.x + 0.0f, p.y + 0.0f, p.z + 0.0f);
        // Tags without a name are left out. A tag is indented by two more than its object, as deep
        // as the object's children, and the brackets tell them apart.
        for (const Element* tag : object->tags) {
            if (!tag->name.empty())
                std::printf("%*s[%s %s]\n", depth * 2 + 2, "", Describe(tag->type).c_str(),
                            halvex::Utf8FromUtf16(tag->name).c_str());
        }
        PrintTree(object->firstChild, depth + 1);
    }
}

// Gives the first plug-in of the kind in loading order and looks no further, or null when there is
// none.
const halvex::RegisteredPlugin* Registered(const halvex::PluginLoader& loader, int32_t kind) {
    for (const halvex::LoadedLibrary& library : loader.Libraries()) {
        for (const halvex::RegisteredPlugin* plugin : library.plugins) {
            if (plugin->handle.kind == kind) return plugin;
        }
    }
    return nullptr;
}

// Opens the mirror command's dialog, makes the edits and presses Mirror; empty when done.
std::string Mirror(const halvex::PluginLoader& loader, const std::vector<GadgetEdit>& edits) {
    // The search goes by kind alone, so the id is checked afterwards. MirrorAndSave loads Rigflip
    // first, which puts its command ahead of one from Sceneport.
    const halvex::RegisteredPlugin* command = Registered(loader, halvex::kPluginKindCommand);
    if (!command || command->handle.id != kMirrorCommandId) return "Rigflip registered no mirror command";
    halvex::ExecuteCommand(*command);
    // The dialog is still open when ExecuteCommand returns, and the newest window is the last in
    // the list.
    auto& windows = halvex::gui::TheInterface().openWindows;
    if (windows.empty()) return "the mirror command opened no dialog";
    halvex::gui::Window& dialog = *windows.back();
    for (const GadgetEdit& edit : edits) {
        // The value is stored before the press, so that whatever the dialog does on the press
        // already finds the new value.
        halvex::gui::Gadget& gadget = halvex::gui::GadgetOf(dialog, edit.id);
        if (edit.kind == GadgetEdit::kText) gadget.text = edit.text;
        else if (edit.kind == GadgetEdit::kReal) gadget.realValue = edit.real;
        else gadget.longValue = edit.number;
        halvex::gui::PressGadget(dialog, edit.id);
    }
    // Tested after the edits, so it is the state they leave the dialog in that counts. The dialog
    // reference is not used after the press that follows.
    if (!halvex::gui::GadgetOf(dialog, kMirrorButton).enabled) return "the Mirror button is disabled";
    halvex::gui::PressGadget(dialog, kMirrorButton);
    return {};
}

// Loads the two libraries, mirrors and saves or prints; empty when done.
std::string MirrorAndSave(const MirrorRequest& request, Element& document) {
    // The string error steers the function: each step runs only while it is empty, and the first
    // reason is the one returned.
    halvex::PluginLoader loader;
    std::string error;
    for (const char* library : {"Rigflip", "Sceneport"}) {
        // With the folder "plugins" the first path is plugins/Rigflip/Rigflip.so. A library that
        // fails to load ends the loop.
        if (!loader.Load(library, request.plugins + "/" + library + "/" + library + ".so", error)) break;
    }
    TellWarnings("mirror", loader.Problems());
    if (error.empty()) error = Mirror(loader, request.edits);
    if (error.empty() && request.tree) {
        PrintTree(halvex::FirstObject(document), 0);
    } else if (error.empty()) {
        // Only the target is filled in. SaveAsW3d does not read the scene name, and without
        // settings the filter keeps its defaults. Its answer can be ignored because a failure
        // leaves its reason in error.
        ExportRequest save;
        save.target = request.out;
        SaveAsW3d(document, save, error);
    }
    // Reached on every path, and only after the save, since the export filter lives in one of
    // these libraries.
    loader.EndAll();
    return error;
}

}  // namespace

int RunMirrorCommand(int argc, char** argv, const std::string& defaultPluginFolder) {
    // Help is recognised only right after "mirror", and before Parse, which would ask for a scene
    // and an output file.
    if (argc >= 3 && AsksForHelp(argv[2])) return Usage({});
    MirrorRequest request;
    request.plugins = defaultPluginFolder;
    if (const std::string problem = Parse(argc, argv, request); !problem.empty()) return Usage(problem);

    std::string error;
    // With --tree nothing is written, so the out argument is not checked. Otherwise the checks
    // come before the import, which may be the slow part.
    if (!request.tree && (!CheckTarget(request.out, error) || !CheckNotTheScene(request.out, request.scene, error))) {
        std::fprintf(stderr, "hvxhost mirror: %s\n", error.c_str());
        return kExitFailed;
    }
    std::vector<std::string> warnings;
    bool readerFault = false;
    Element* document = halvex::ImportSceneGuarded(request.scene, error, &warnings, &readerFault);
    if (!document) {
        std::fprintf(stderr, "hvxhost mirror: %s\n", error.c_str());
        return FailureStatus(readerFault);
    }
    TellWarnings("mirror", warnings);
    // The objects are selected in the order named, with no active object: Mirror copies each.
    std::string names;
    ListAndUnselect(halvex::FirstObject(*document), names);
    halvex::SetActiveObject(*document, nullptr);
    // Each name has to be found; the first one missing ends the loop, and its message lists the
    // objects the scene does have. Nothing has been mirrored by then.
    for (const std::string& name : request.objects) {
        Element* source = FindNamed(halvex::FirstObject(*document), halvex::Utf16FromUtf8(name));
        if (!source) {
            error = "no object named \"" + name + "\" in " + request.scene + " (its objects: " + names + ")";
            break;
        }
        halvex::SelectObject(*source, true);
    }
    if (error.empty()) {
        // The document is active only while the libraries work on it, and is taken back before
        // FreeElement so that the host does not keep a pointer to freed memory.
        halvex::SetActiveDocument(document);
        error = MirrorAndSave(request, *document);
        halvex::SetActiveDocument(nullptr);
    }
    halvex::FreeElement(document);
    if (!error.empty()) {
        std::fprintf(stderr, "hvxhost mirror: %s\n", error.c_str());
        return 1;
    }
    // With --tree the hierarchy is the whole output, so no closing line is added to it.
    if (!request.tree)
        std::printf("%s: %zu object(s) mirrored from %s\n", request.out.c_str(), request.objects.size(),
                    request.scene.c_str());
    return 0;
}

}  // namespace hvxhost

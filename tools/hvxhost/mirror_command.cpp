#include "mirror_command.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document.h"
#include "host.h"
#include "host_text.h"
#include "hvx_filename.h"
#include "hvx_tables.h"
#include "mirror_Hierarchy.h"
#include "mirror_Settings.h"
#include "plugin_loader.h"
#include "plugin_registry.h"
#include "scene_import.h"

namespace hvxhost {

namespace {

using halvex::Element;

int Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "hvxhost mirror: %s\n"
                 "usage: hvxhost mirror <scene> <out.w3d> --object NAME [--object NAME]...\n"
                 "              [--axis x|y|z] [--origin object|parent|top|world] [--search TEXT]\n"
                 "              [--replace TEXT] [--prefix TEXT] [--suffix TEXT] [--tolerance R]\n"
                 "              [--no-children] [--no-tags] [--no-relink] [--no-maps] [--point-centre]\n"
                 "              [--clone-mode] [--tree] [--plugins <folder>]\n"
                 "  mirrors the named objects (with their children unless --no-children) in the plane through\n"
                 "  the origin normal to the axis, then saves the scene through Sceneport; --tree prints the\n"
                 "  resulting hierarchy instead (the out argument is then ignored, \"-\" will do)\n",
                 problem.c_str());
    return 2;
}

struct MirrorRequest {
    std::string scene;
    std::string out;
    std::vector<std::string> objects;
    rigflip::MirrorSettings settings;
    bool tree = false;
    std::string plugins;
};

// The dialog's defaults: X about the object itself, tags and children kept, links and maps repaired.
rigflip::MirrorSettings DefaultSettings() {
    rigflip::MirrorSettings s;
    s.keepTags = s.children = s.relink = s.maps = true;
    return s;
}

int IndexOf(const std::string& value, std::initializer_list<const char*> names) {
    int index = 0;
    for (const char* name : names) {
        if (value == name) return index;
        ++index;
    }
    return -1;
}

bool ParseReal(const std::string& text, float& value) {
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && *end == '\0';
}

// Empty when the arguments are good, else what is wrong with them.
std::string Parse(int argc, char** argv, MirrorRequest& request) {
    if (argc < 4) return "a scene and an output file are needed";
    request.scene = argv[2];
    request.out = argv[3];
    rigflip::MirrorSettings& s = request.settings;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        bool* flag = option == "--no-children" ? &s.children
                     : option == "--no-tags"   ? &s.keepTags
                     : option == "--no-relink" ? &s.relink
                     : option == "--no-maps"   ? &s.maps
                                               : nullptr;
        if (flag) {
            *flag = false;
        } else if (option == "--point-centre") {
            s.pointCentre = true;
        } else if (option == "--clone-mode") {
            s.cloneMode = true;
        } else if (option == "--tree") {
            request.tree = true;
        } else {
            if (i + 1 >= argc) return "no value after " + option;
            const std::string value = argv[++i];
            if (option == "--object") {
                request.objects.push_back(value);
            } else if (option == "--axis") {
                s.axis = IndexOf(value, {"x", "y", "z"});
                if (s.axis < 0) return "the axis is x, y or z, not " + value;
            } else if (option == "--origin") {
                s.originMode = IndexOf(value, {"object", "parent", "top", "world"});
                if (s.originMode < 0) return "the origin is object, parent, top or world, not " + value;
            } else if (option == "--tolerance") {
                if (!ParseReal(value, s.tolerance)) return "the tolerance is a number, not " + value;
            } else if (option == "--search") {
                s.naming.search = value;
            } else if (option == "--replace") {
                s.naming.replace = value;
            } else if (option == "--prefix") {
                s.naming.prefix = value;
            } else if (option == "--suffix") {
                s.naming.suffix = value;
            } else if (option == "--plugins") {
                request.plugins = value;
            } else {
                return "unknown option " + option;
            }
        }
    }
    if (request.objects.empty()) return "no object to mirror: name one with --object";
    return {};
}

Element* FindNamed(Element* first, const std::u16string& name) {
    for (Element* element = first; element; element = element->next) {
        if (element->name == name) return element;
        if (Element* found = FindNamed(element->firstChild, name)) return found;
    }
    return nullptr;
}

// The names of every object, depth first, separated by commas.
void ListNames(const Element* first, std::string& names) {
    for (const Element* object = first; object; object = object->next) {
        names += (names.empty() ? "" : ", ") + halvex::Utf8FromUtf16(object->name);
        ListNames(object->firstChild, names);
    }
}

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
    for (const Element* object = first; object; object = object->next) {
        const halvex::Vector3Value p = halvex::GlobalMatrix(*object).offset;
        // Adding 0 prints -0 as 0.
        std::printf("%*s%s (%s) at %g, %g, %g\n", depth * 2, "", halvex::Utf8FromUtf16(object->name).c_str(),
                    Describe(object->type).c_str(), p.x + 0.0f, p.y + 0.0f, p.z + 0.0f);
        for (const Element* tag : object->tags) {
            if (!tag->name.empty())
                std::printf("%*s[%s %s]\n", depth * 2 + 2, "", Describe(tag->type).c_str(),
                            halvex::Utf8FromUtf16(tag->name).c_str());
        }
        PrintTree(object->firstChild, depth + 1);
    }
}

// Saves the document through Sceneport's scene saver; empty when saved, else why not.
std::string Export(Element& document, const std::string& out, const std::string& plugins) {
    halvex::PluginLoader loader;
    std::string error;
    if (!loader.Load("Sceneport", plugins + "/Sceneport/Sceneport.so", error)) return error;
    const halvex::RegisteredPlugin* saver = nullptr;
    for (const halvex::RegisteredPlugin* plugin : loader.Libraries().back().plugins) {
        if (plugin->handle.kind == halvex::kPluginKindSceneSaver) saver = plugin;
    }
    if (!saver) {
        error = "Sceneport registered no scene saver";
    } else {
        const halvex::PluginInstance instance(*saver);
        Element* node = halvex::NewObject(halvex::kTypeNullObject, u"saver");
        const hvx::FilePath file{hvx::String(out.c_str())};
        if (!instance.Made() || !node || !instance.Init(halvex::AsHandle(node))) {
            error = "the scene saver could not be made";
        } else if (const int32_t result = instance.Save(halvex::AsHandle(node), file.Storage(),
                                                        halvex::AsHandle(&document), 1);
                   result != 0) {
            error = "the scene saver failed with file error " + std::to_string(result);
        }
        halvex::FreeElement(node);
    }
    loader.EndAll();
    return error;
}

}  // namespace

int RunMirrorCommand(int argc, char** argv, const std::string& defaultPluginFolder) {
    MirrorRequest request;
    request.settings = DefaultSettings();
    request.plugins = defaultPluginFolder;
    if (const std::string problem = Parse(argc, argv, request); !problem.empty()) return Usage(problem);

    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
    std::string error;
    Element* document = halvex::ImportScene(request.scene, error);
    if (!document) {
        std::fprintf(stderr, "hvxhost mirror: %s\n", error.c_str());
        return 1;
    }
    std::vector<Element*> sources;
    for (const std::string& name : request.objects) {
        Element* source = FindNamed(halvex::FirstObject(*document), halvex::Utf16FromUtf8(name));
        if (!source) {
            std::string names;
            ListNames(halvex::FirstObject(*document), names);
            error = "no object named \"" + name + "\" in " + request.scene + " (its objects: " + names + ")";
        }
        sources.push_back(source);
    }
    if (error.empty()) {
        rigflip::StoreMirrorSettings(halvex::AsHandle(document), request.settings);
        // One press of the dialog's Mirror button with the objects selected.
        rigflip::MirrorPlane plane;
        halvex::BeginUndo(*document);
        for (Element* source : sources)
            rigflip::MirrorHierarchy(plane, halvex::AsHandle(document), halvex::AsHandle(source));
        halvex::EndUndo(*document);
        if (request.tree) PrintTree(halvex::FirstObject(*document), 0);
        else error = Export(*document, request.out, request.plugins);
    }
    halvex::FreeElement(document);
    if (!error.empty()) {
        std::fprintf(stderr, "hvxhost mirror: %s\n", error.c_str());
        return 1;
    }
    if (!request.tree) std::printf("%s: %zu object(s) mirrored from %s\n", request.out.c_str(), sources.size(),
                                   request.scene.c_str());
    return 0;
}

}  // namespace hvxhost

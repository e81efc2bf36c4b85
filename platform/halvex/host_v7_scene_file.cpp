// The version-7 host's own scene files: the material preview scenes.
#include <sstream>

#include "halvex/scene.h"
#include "host_v7.h"
#include "host_v7_document.h"
#include "regular_file.h"
#include "renderer_shapes.h"

namespace halvex::v7 {
namespace {

// The first line has to equal this exactly; a trailing space or carriage return is enough to have
// the file refused.
constexpr char kHeader[] = "halvex scene";

// Looks at direct children only and returns the first match in child order, so with duplicate
// names the later ones are never found.
ElementObject* ChildNamed(ElementObject& document, ElementKind kind, const std::string& name) {
    const std::u16string wanted = FromUtf8(name);
    for (ElementObject* child : document.children) {
        if (child->kind == kind && child->name == wanted) return child;
    }
    return nullptr;
}

// An object of the type and name with an empty texture tag; null without memory.
ElementObject* AddTaggedObject(ElementObject& document, int32_t type, const std::string& name) {
    ElementObject* object = MakeElement(ElementKind::kObject, type, name);
    // The tag is made only when the object was, so the one test of the tag below covers both
    // failures.
    ElementObject* tag = object ? MakeElement(ElementKind::kTag, kTextureTagType, "") : nullptr;
    if (!tag) {
        // Nothing is attached to the document yet, so freeing the object undoes everything.
        if (object) FreeElement(object);
        return nullptr;
    }
    AttachElement(*object, *tag);
    AttachElement(document, *object);
    return object;
}

bool Fail(std::string& error, std::string reason) {
    error = std::move(reason);
    return false;
}

// Turns one line into at most one element of the document. Checks come before anything is
// attached, so a refused line adds nothing. Words are split at white space, so a name cannot
// contain any.
bool ReadLine(ElementObject& document, const std::string& line, std::string& error) {
    std::istringstream words(line);
    std::string keyword, name, extra;
    words >> keyword >> name;
    if (keyword == "object") {
        std::string shapeName;
        words >> shapeName;
        const auto shape = render::PreviewShapeNamed(shapeName);
        // Reading one more word has to fail: "object Ball sphere" passes, while "object Ball
        // sphere big" is refused.
        if (name.empty() || !shape || (words >> extra))
            return Fail(error, "an object needs a name and one of the shapes sphere, cube, plane, cylinder, torus");
        ElementObject* object = AddTaggedObject(document, kTypePolygonObject, name);
        if (!object) return Fail(error, "out of memory");
        object->shape = static_cast<int32_t>(*shape);
        return true;
    }
    if (name.empty() || (words >> extra)) return Fail(error, "\"" + line + "\" is not an element of a scene");
    if (keyword == "material") {
        ElementObject* material = MakeElement(ElementKind::kMaterial, kTypeStandardMaterial, name);
        if (!material) return Fail(error, "out of memory");
        AttachElement(document, *material);
        return true;
    }
    if (keyword == "sky") {
        // Lines take effect in order, so the material has to stand on a line above the sky that
        // names it.
        ElementObject* material = ChildNamed(document, ElementKind::kMaterial, name);
        if (!material) return Fail(error, "the sky's material " + name + " is not in the scene");
        ElementObject* sky = AddTaggedObject(document, kTypeSky, "Sky");
        if (!sky) return Fail(error, "out of memory");
        // The front child is the texture tag that AddTaggedObject has just attached.
        sky->children.front()->material = material;
        return true;
    }
    return Fail(error, "\"" + line + "\" is not an element of a scene");
}

}  // namespace

// Stops at the first bad line and puts the path before its reason. Elements from the lines before
// it stay in the document, so a false result can leave it partly filled.
bool ReadSceneFile(ElementObject& document, const std::string& path, std::string& error) {
    std::string bytes;
    if (!ReadRegularFile(path, bytes, error)) {
        error = "cannot read " + error;
        return false;
    }
    std::istringstream file(bytes);
    std::string line;
    if (!std::getline(file, line) || line != kHeader) {
        error = path + " is not a scene file";
        return false;
    }
    while (std::getline(file, line)) {
        // The blank test goes first because it also catches the empty line, which has no first
        // character to compare. A comment needs its # in the first column.
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
        if (!ReadLine(document, line, error)) {
            error = path + ": " + error;
            return false;
        }
    }
    return true;
}

}  // namespace halvex::v7

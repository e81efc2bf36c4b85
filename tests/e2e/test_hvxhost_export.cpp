// hvxhost export end to end: scene files of Debian's assimp test models exported through the
// loaded export filter and read back; bad arguments and bad input, and what a failed export leaves.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <memory>
#include <set>
#include <string>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "document.h"
#include "export_command.h"
#include "export_runs.h"
#include "halvex/positions.h"
#include "halvex/scene_ids.h"
#include "host.h"
#include "host_text.h"
#include "host_values.h"
#include "image.h"
#include "motion_decoder.h"
#include "plugin_loader.h"
#include "reference_pictures.h"
#include "skeleton_block_reader.h"
#include "scene_import.h"
#include "scene_math.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/little_endian.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "w3d_contents.h"
#include "w3d_rigs.h"
#include "w3d_surfaces.h"
#include "w3d_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace block_type = scx::block_type;
using testing_support::TempFolder;

const std::string kModels = "/usr/share/assimp/models/";

using e2e::Outcome;
using e2e::Quoted;
using e2e::RunExport;

TEST(HvxhostExport, ArgumentsThatDoNotFitExitWithUsage) {
    TempFolder folder;
    const std::string box = kModels + "OBJ/box.obj";
    const struct {
        std::string arguments;
        const char* message;
    } cases[] = {
        {box, "export takes a scene file and a target file"},
        {box + " a.w3d b.w3d", "export takes a scene file and a target file"},
        {box + " out.w3d --sharpness 3", "unknown option --sharpness"},
        {box + " out.w3d --texture-size 1024", "--texture-size takes a whole number from 128 to 512"},
        {box + " out.w3d --texture-size 200.5", "--texture-size takes a whole number from 128 to 512"},
        {box + " out.w3d --geometry-quality 0", "--geometry-quality takes a whole number from 1 to 1000"},
        {box + " out.w3d --geometry-quality 20.5", "--geometry-quality takes a whole number from 1 to 1000"},
        {box + " out.w3d --light-intensity nan", "--light-intensity takes a number from 0.1 to 2"},
        {box + " out.w3d --light-mode sun", "--light-mode takes plain, unattenuated or attenuated"},
        {box + " out.w3d --light-intensity", "--light-intensity needs a value"},
        {box + " out.w3d --preview", "--preview needs a value"},
        {box + " out.w3d --preview ''", "--preview takes a picture file, not \"\""},
        {box + " out.w3d --plugins ''", "--plugins takes a folder, not \"\""},
        // Numbers in plain decimal only.
        {box + " out.w3d --texture-size 0x100", "--texture-size takes a whole number from 128 to 512, not \"0x100\""},
        {box + " out.w3d --texture-size ' 200'", "--texture-size takes a whole number from 128 to 512, not \" 200\""},
        {box + " out.w3d --light-intensity 1e", "--light-intensity takes a number from 0.1 to 2, not \"1e\""},
        // Options that act only with another.
        {box + " out.w3d --animation-quality 500", "--animation-quality has no effect without --animation"},
        {box + " out.w3d --frame-rate 25", "--frame-rate has no effect without --animation"},
        {box + " out.w3d --animation --frame-rate 0.5", "--frame-rate takes a number from 1 to 100"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome outcome = RunExport(arguments, folder);
        EXPECT_EQ(outcome.exitCode, hvxhost::kExitUsage) << arguments;
        EXPECT_NE(outcome.messages.find(message), std::string::npos) << arguments << "\n" << outcome.messages;
        EXPECT_NE(outcome.messages.find("usage:"), std::string::npos) << arguments;
    }
}

TEST(HvxhostExport, BadInputFailsWithAReasonAndWritesNothing) {
    TempFolder folder;
    folder.Write("junk.glb", "this is no scene");
    folder.Write("plain.txt", "a file, not a folder");
    const std::string box = kModels + "OBJ/box.obj";
    const std::string scene = folder.File("scene.obj");
    fs::copy_file(box, scene);
    fs::create_symlink(scene, folder.File("link.w3d"));
    fs::create_hard_link(scene, folder.File("hard.w3d"));
    const std::string target = folder.File("out.w3d");
    const std::string longName = folder.File(std::string(250, 'd') + ".w3d");
    const struct {
        std::string scene;
        std::string target;
        std::string options;
        std::string message;
    } cases[] = {
        {folder.File("missing.obj"), target, "", "no scene file " + folder.File("missing.obj")},
        {folder.Path().string(), target, "", " is a folder, not a scene file"},
        {folder.File("junk.glb"), target, "", "cannot read the scene file " + folder.File("junk.glb")},
        {box, folder.File("no/such/folder/out.w3d"), "", "there is no folder " + folder.File("no/such/folder")},
        {box, folder.File("plain.txt/out.w3d"), "", "there is no folder " + folder.File("plain.txt")},
        {box, folder.Path().string(), "", "it is a folder"},
        // The scene file itself, by its path, a link or another name of it, as any file written.
        {scene, scene, "", "cannot write " + scene + ": it is the scene file " + scene},
        {scene, folder.Path().string() + "/./scene.obj", "", ": it is the scene file " + scene},
        {scene, folder.File("link.w3d"), "", "cannot write " + folder.File("link.w3d") + ": it is the scene file"},
        {scene, folder.File("hard.w3d"), "", "cannot write " + folder.File("hard.w3d") + ": it is the scene file"},
        {scene, target, "--preview " + scene, "cannot write " + scene + ": pictures are written as"},
        {folder.File("link.w3d.txt"), folder.File("link.w3d"), "--dump", "it is the scene file"},
        // What can be known of the files to write before the work.
        {box, target, "--preview " + folder.File("preview.bmp"),
         "cannot write " + folder.File("preview.bmp") + ": pictures are written as .png, .jpg, .jpeg, .tif or .tiff"},
        {box, target, "--preview " + folder.File("none/preview.png"), "there is no folder " + folder.File("none")},
        {box, longName, "--dump", "cannot write " + longName + ".txt: its name is longer than 255 bytes"},
    };
    fs::copy_file(scene, folder.File("link.w3d.txt"));
    for (const auto& [scene, out, options, message] : cases) {
        const Outcome outcome = RunExport(Quoted(scene) + " " + Quoted(out) + " " + options, folder);
        EXPECT_EQ(outcome.exitCode, hvxhost::kExitFailed) << scene << " " << out << " " << options;
        EXPECT_EQ(outcome.messages.rfind("hvxhost export: ", 0), 0u) << outcome.messages;
        EXPECT_NE(outcome.messages.find(message), std::string::npos) << outcome.messages;
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(longName));
    EXPECT_EQ(testing_support::FileText(folder.File("plain.txt")), "a file, not a folder");
    EXPECT_EQ(testing_support::FileText(scene), testing_support::FileText(box));
    EXPECT_EQ(testing_support::FileText(folder.File("link.w3d.txt")), testing_support::FileText(box));
}

// A write that fails says which file and the system's reason, and leaves every file at the target
// as it was: a file that cannot grow (a limit on file sizes), a full device, a full device for the
// preview's picture.
TEST(HvxhostExport, AFailedWriteNamesTheReasonAndLeavesTheOldFiles) {
    TempFolder folder;
    const std::string target = folder.File("out.w3d");
    fs::create_symlink("/dev/full", folder.File("full.w3d"));
    fs::create_symlink("/dev/full", folder.File("full.png"));
    const struct {
        std::string limit;
        std::string arguments;
        std::string messages[2];
    } cases[] = {
        {"ulimit -f 40 && trap '' XFSZ && ", kModels + "OBJ/spider.obj " + target + " --dump --report",
         {"Sceneport: cannot write " + target + ": File too large",
          "hvxhost export: writing " + target + ", its dump " + target + ".txt or its size report " + target +
              ".Stats.txt failed"}},
        {"", kModels + "OBJ/box.obj " + folder.File("full.w3d"),
         {"Sceneport: cannot write " + folder.File("full.w3d") + ": No space left on device",
          "hvxhost export: writing " + folder.File("full.w3d") + " failed"}},
        {"", kModels + "OBJ/box.obj " + target + " --dump --preview " + folder.File("full.png"),
         {"hvxhost export: cannot write " + folder.File("full.png") + ": No space left on device", ""}},
    };
    for (const auto& [limit, arguments, messages] : cases) {
        for (const char* name : {"out.w3d", "out.w3d.txt", "out.w3d.Stats.txt"}) folder.Write(name, "earlier");
        const std::string command = limit + HVXHOST + " export --plugins " + HALVEX_PLUGIN_DIR + " " + arguments;
        const testing_support::CommandOutcome outcome = testing_support::RunCommand(command);
        EXPECT_EQ(outcome.exitCode, hvxhost::kExitFailed) << arguments << "\n" << outcome.output;
        for (const std::string& message : messages) EXPECT_NE(outcome.output.find(message), std::string::npos) << outcome.output;
        for (const char* name : {"out.w3d", "out.w3d.txt", "out.w3d.Stats.txt"})
            EXPECT_EQ(testing_support::FileText(folder.File(name)), "earlier") << name << ": " << arguments;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path()))
            EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    }
}

// The file's name leaves the size report's name no room: the export fails and leaves nothing.
TEST(HvxhostExport, ASizeReportThatCannotBeWrittenFailsTheExport) {
    TempFolder folder;
    const std::string target = folder.File(std::string(240, 'r') + ".w3d");
    const Outcome outcome = RunExport(kModels + "OBJ/box.obj " + target + " --report", folder);
    EXPECT_EQ(outcome.exitCode, hvxhost::kExitFailed) << outcome.messages;
    EXPECT_NE(outcome.messages.find("or its size report " + target + ".Stats.txt failed"), std::string::npos)
        << outcome.messages;
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(RunExport(kModels + "OBJ/box.obj " + target, folder).exitCode == 0) << "without the report";
}

// An object whose every face is degenerate is written as a placeholder and told; --strict makes
// that a failure that writes nothing.
TEST(HvxhostExport, StrictExportFailsOnAModelThatCannotBeBuilt) {
    TempFolder folder;
    folder.Write("flat.obj", "o Good\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\no Flat\nv 0 0 0\nv 1 1 1\nv 2 2 2\nf 4 5 6\n");
    const std::string scene = folder.File("flat.obj"), target = folder.File("flat.w3d");
    const Outcome lenient = RunExport(scene + " " + target, folder);
    EXPECT_EQ(lenient.exitCode, 0) << lenient.messages;
    EXPECT_NE(lenient.messages.find("\"Flat\" is written as an empty placeholder: every face of it is degenerate"),
              std::string::npos)
        << lenient.messages;
    EXPECT_TRUE(fs::exists(target));
    fs::remove(target);
    const Outcome strict = RunExport(scene + " " + target + " --strict", folder);
    EXPECT_EQ(strict.exitCode, hvxhost::kExitFailed);
    EXPECT_NE(strict.messages.find("1 as placeholders: \"Flat\""), std::string::npos) << strict.messages;
    EXPECT_NE(strict.messages.find("with --strict an object written as a placeholder, or weights, bones or a motion "
                                   "left out, fail the export"),
              std::string::npos)
        << strict.messages;
    EXPECT_FALSE(fs::exists(target));
}

// Every placeholder is told by the name its node has in the written file, with a reason a person
// can act on, and counted in the summary: objects of points or lines alone (in every format alike),
// faces whose corners lie on fewer than three places.
TEST(HvxhostExport, PlaceholdersAreToldByTheirNamesInTheFile) {
    TempFolder folder;
    folder.Write("lines.obj", "o Wire\nv 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2 3\n");
    folder.Write("points.obj", "o Dots\nv 0 0 0\nv 1 0 0\np 1 2\n");
    folder.Write("pinched.obj", "o Pinched\nv 0 0 0\nv 1 1 1\nf 1 1 2\n");
    const std::string noPolygons = "it has no polygons (points or lines alone make no model)";
    const std::string degenerate = "every face of it is degenerate";
    const struct {
        std::string scene;
        std::vector<std::pair<std::string, std::string>> told;  // name in the file, reason
    } cases[] = {
        {folder.File("lines.obj"), {{"Wire", noPolygons}}},
        {folder.File("points.obj"), {{"Dots", noPolygons}}},
        {folder.File("pinched.obj"), {{"Pinched", degenerate}}},
        {kModels + "OBJ/testpoints.obj", {{"defaultobject", noPolygons}}},
        {kModels + "AC/nosurfaces.ac", {{"Polygon", noPolygons}}},
        {kModels + "OFF/invalid.off", {{"<OFFRoot>.1", noPolygons}, {"<OFFRoot>.2", degenerate}}},
    };
    for (const auto& [scene, told] : cases) {
        const Outcome outcome = RunExport(Quoted(scene) + " " + folder.File("out.w3d"), folder);
        EXPECT_EQ(outcome.exitCode, 0) << scene << "\n" << outcome.messages;
        std::string names;
        for (const auto& [name, reason] : told) {
            EXPECT_NE(outcome.messages.find("Sceneport: warning: \"" + name + "\" is written as an empty placeholder: " +
                                            reason + "\n"),
                      std::string::npos)
                << scene << "\n" << outcome.messages;
            names += (names.empty() ? "\"" : ", \"") + name + "\"";
        }
        EXPECT_NE(outcome.messages.find(std::to_string(told.size()) + " as placeholders: " + names + "\n"),
                  std::string::npos)
            << scene << "\n" << outcome.messages;
        EXPECT_EQ(RunExport(Quoted(scene) + " " + folder.File("strict.w3d") + " --strict", folder).exitCode,
                  hvxhost::kExitFailed)
            << scene;
    }
    EXPECT_FALSE(fs::exists(folder.File("strict.w3d")));
}

// A failure anywhere in the export (here: memory running out at every step of it in turn) leaves
// the earlier file untouched, never a partial one; a success leaves a whole new file at the target
// and nowhere else.
TEST(HvxhostExport, AFailedExportLeavesNoPartialFile) {
    TempFolder folder;
    hvxhost::ExportRequest request;
    request.target = folder.File("box.w3d");
    halvex::Host::Instance().Reset();
    halvex::PluginLoader loader;
    std::string error;
    ASSERT_TRUE(loader.LoadFolder(HALVEX_PLUGIN_DIR, error)) << error;
    halvex::Element* document = halvex::ImportScene(kModels + "OBJ/box.obj", error);
    ASSERT_NE(document, nullptr) << error;
    const uint64_t before = halvex::Host::Instance().AllocationCount();
    ASSERT_TRUE(hvxhost::SaveAsW3d(*document, request, error)) << error;
    const uint64_t allocations = halvex::Host::Instance().AllocationCount() - before;

    const std::string earlier = "the file exported before";
    int failed = 0;
    for (uint64_t n = allocations; n > 0; --n) {
        folder.Write("box.w3d", earlier);
        halvex::Host::Instance().FailNthAllocation(n);
        const bool saved = hvxhost::SaveAsW3d(*document, request, error);
        const std::string written = testing_support::FileText(request.target);
        if (saved) {
            // A new whole file: the header's length is the file's.
            ASSERT_GE(written.size(), scx::kFileLengthOffset + 4) << n;
            EXPECT_EQ(scx::LoadLittleEndian32(reinterpret_cast<const uint8_t*>(written.data()) + scx::kFileLengthOffset),
                      written.size())
                << n;
            continue;
        }
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(written, earlier) << "a partial file after failing allocation " << n;
        ++failed;
    }
    halvex::Host::Instance().FailNthAllocation(0);
    halvex::FreeElement(document);
    loader.EndAll();
    halvex::Host::Instance().Reset();
    EXPECT_GT(failed, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1)
        << "nothing but the target is left in its folder";
}

// A polygon object as its model must come out of the export: the triangles the compiler keeps and
// the box around their corners in the world.
struct ModelFacts {
    std::string object;
    size_t triangles = 0;
    e2e::Bounds bounds;
};

// What the stand-in's import put into a document, counted as the export converts it.
struct SceneFacts {
    size_t polygonObjects = 0;
    size_t lights = 0;        // lights and environments
    bool lit = false;         // a light shines, so no automatic light is added
    size_t cameras = 0;
    size_t otherObjects = 0;  // become group nodes
    int depth = 0;            // levels of objects; the import's root object is the first
    std::set<const halvex::Element*> materials;  // that texture tags use
    std::vector<ModelFacts> models;  // of the polygon objects with a triangle the compiler keeps
    std::vector<std::string> placeholders;  // polygon objects of which no triangle is kept
};

// The compiler's rule, from the host's points: a triangle with two coincident corners goes; one of
// an area above 1.1920929e-05 stays; a smaller one stays unless it is flat in its own shape (its
// area not above four float epsilons of its longest edge squared) or its every edge is shorter
// than the finest position step, 1/262144 of half the diagonal of the box of the object's points.
class KeptTriangles {
public:
    explicit KeptTriangles(const std::vector<halvex::Vector3Value>& points) : points_(points) {
        if (points.empty()) return;
        float low[3] = {points[0].x, points[0].y, points[0].z}, high[3] = {low[0], low[1], low[2]};
        for (const halvex::Vector3Value& p : points) {
            const float v[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], v[k]), high[k] = std::max(high[k], v[k]);
        }
        const float d[3] = {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
        finestStep_ = 0.5f * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * (1.0f / 262144.0f);
    }

    bool Kept(int32_t ia, int32_t ib, int32_t ic) const {
        const halvex::Vector3Value a = points_[ia], b = points_[ib], c = points_[ic];
        const auto same = [](const halvex::Vector3Value& p, const halvex::Vector3Value& q) {
            return p.x == q.x && p.y == q.y && p.z == q.z;
        };
        if (same(a, b) || same(b, c) || same(c, a)) return false;
        const float ux = c.x - a.x, uy = c.y - a.y, uz = c.z - a.z;
        const float vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
        const float x = uy * vz - uz * vy, y = uz * vx - ux * vz, z = ux * vy - uy * vx;
        const float area = 0.5f * std::sqrt(x * x + y * y + z * z);
        if (area > 1.1920929e-05f) return true;
        const auto squared = [](const halvex::Vector3Value& p, const halvex::Vector3Value& q) {
            const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
            return dx * dx + dy * dy + dz * dz;
        };
        const float longest = std::max({squared(b, a), squared(c, b), squared(a, c)});
        return area > 4.0f * FLT_EPSILON * longest && longest > finestStep_ * finestStep_;
    }

private:
    const std::vector<halvex::Vector3Value>& points_;
    float finestStep_ = 0;
};

// The triangles of the object that the compiler keeps, and their corners in the world.
ModelFacts KeptGeometry(const halvex::Element& object, const halvex::Element& polygons,
                        const std::vector<halvex::Vector3Value>& points) {
    ModelFacts model;
    model.object = halvex::Utf8FromUtf16(object.name);
    const halvex::Matrix3x4 world = halvex::GlobalMatrix(object);
    const KeptTriangles kept(points);
    const auto add = [&](int32_t a, int32_t b, int32_t c) {
        if (!kept.Kept(a, b, c)) return;
        ++model.triangles;
        for (const int32_t corner : {a, b, c}) {
            const halvex::Vector3Value p = halvex::TransformPoint(world, points[corner]);
            const float position[3] = {p.x, p.y, p.z};
            model.bounds.Add(position);
        }
    };
    for (const halvex::PolygonRecord& polygon : polygons.polygons) {
        add(polygon.a, polygon.b, polygon.c);
        if (polygon.c != polygon.d) add(polygon.a, polygon.c, polygon.d);
    }
    return model;
}

void Gather(const halvex::Element* object, SceneFacts& facts, int depth = 1) {
    for (; object; object = object->next) {
        facts.depth = std::max(facts.depth, depth);
        for (const halvex::Element* tag : object->tags)
            if (tag->type == halvex::kTypeTextureTag && tag->link) facts.materials.insert(tag->link);
        switch (object->type) {
            case halvex::kTypePolygonObject: {
                ++facts.polygonObjects;
                const halvex::Element* polygons = halvex::FindTag(*object, halvex::kTypePolygonTag);
                const halvex::Element* points = halvex::FindTag(*object, halvex::kTypePointTag);
                if (!polygons || !points) {
                    facts.placeholders.push_back(halvex::Utf8FromUtf16(object->name));
                    break;
                }
                ModelFacts model = KeptGeometry(*object, *polygons, points->points);
                if (model.triangles > 0)
                    facts.models.push_back(std::move(model));
                else
                    facts.placeholders.push_back(model.object);
                break;
            }
            case halvex::kTypeLight:
                facts.lit |= halvex::ReadReal(object->settings, halvex::kLightBrightness, 0) > 0;
                ++facts.lights;
                break;
            case halvex::kTypeEnvironment: ++facts.lights; break;
            case halvex::kTypeCamera: ++facts.cameras; break;
            default: ++facts.otherObjects; break;
        }
        Gather(object->firstChild, facts, depth + 1);
    }
}

// An object of the import as its node must come out of the export: its parent, local matrix, and
// for lights and cameras their values.
struct ObjectFacts {
    int32_t type = 0;
    std::string parent;  // "Scene Root" at the top
    halvex::Matrix3x4 local;
    halvex::Vector3Value color;  // lights: colour times brightness
    int32_t lightKind = 0;
    float coneAngle = 0;
    int32_t falloff = 0;
    float falloffDistance = 0;
    halvex::CameraValues camera;
};

// Whether the messages tell a placeholder of the object's name, or of the name the file gives it
// when another node has that name ("name.N").
bool ToldAsPlaceholder(const std::string& messages, const std::string& object) {
    const std::string told = "\" is written as an empty placeholder";
    for (size_t at = messages.find("\"" + object); at != std::string::npos; at = messages.find("\"" + object, at + 1)) {
        size_t end = at + 1 + object.size();
        if (end < messages.size() && messages[end] == '.') {
            const size_t digits = messages.find_first_not_of("0123456789", end + 1);
            if (digits == end + 1) continue;
            end = digits;
        }
        if (messages.compare(end, told.size(), told) == 0) return true;
    }
    return false;
}

// Names in the file compare without case; the export's own nodes hold these.
std::string Folded(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}
constexpr const char* kExportsOwnNodes[] = {"scene root", "world", "defaultview", "hvx auto light"};

// The objects whose names no other object (nor a node of the export's own) has, by name: the export
// names nodes after them. An object whose parent's name is not one of them keeps its parent empty:
// the file names that parent otherwise.
std::map<std::string, ObjectFacts> ObjectsByName(const halvex::Element* first) {
    std::map<std::string, ObjectFacts> objects;
    std::map<std::string, int> uses;
    for (const char* own : kExportsOwnNodes) uses[own] = 1;
    const std::function<void(const halvex::Element*, const std::string&)> walk = [&](const halvex::Element* object,
                                                                                    const std::string& parent) {
        for (; object; object = object->next) {
            const std::string name = halvex::Utf8FromUtf16(object->name);
            ++uses[Folded(name)];
            ObjectFacts& facts = objects[name];
            facts.type = object->type;
            facts.parent = parent;
            facts.local = object->Local();
            const float brightness = halvex::ReadReal(object->settings, halvex::kLightBrightness, 0);
            const halvex::Vector3Value color = halvex::ReadVector(object->settings, halvex::kLightColor, {});
            facts.color = {color.x * brightness, color.y * brightness, color.z * brightness};
            facts.lightKind = halvex::ReadLong(object->settings, halvex::kLightKind, 0);
            facts.coneAngle = halvex::ReadReal(object->settings, halvex::kLightConeAngle, 0);
            facts.falloff = halvex::ReadLong(object->settings, halvex::kLightFalloff, 0);
            facts.falloffDistance = halvex::ReadReal(object->settings, halvex::kLightFalloffDistance, 0);
            facts.camera = object->camera;
            walk(object->firstChild, name);
        }
    };
    walk(first, "Scene Root");
    const auto unique = [&](const std::string& name) { return uses[Folded(name)] == 1; };
    std::erase_if(objects, [&](const auto& entry) { return !unique(entry.first) || Folded(entry.first) == "scene root"; });
    for (auto& [name, facts] : objects)
        if (facts.parent != "Scene Root" && !unique(facts.parent)) facts.parent.clear();
    return objects;
}

void ExpectColumn(const float* column, const halvex::Vector3Value& expected, float w, const std::string& what) {
    const float scale = std::max({1.0f, std::abs(expected.x), std::abs(expected.y), std::abs(expected.z)});
    EXPECT_NEAR(column[0], expected.x, 1e-5f * scale) << what;
    EXPECT_NEAR(column[1], expected.y, 1e-5f * scale) << what;
    EXPECT_NEAR(column[2], expected.z, 1e-5f * scale) << what;
    EXPECT_EQ(column[3], w) << what;
}

halvex::Vector3Value Negated(const halvex::Vector3Value& v) { return {-v.x, -v.y, -v.z}; }

// The node of each object: parent, local matrix (lights turned around), and the values of lights
// and cameras.
void ExpectNodesOfObjects(const std::map<std::string, ObjectFacts>& objects, const e2e::W3dContents& contents) {
    for (const auto& [name, facts] : objects) {
        SCOPED_TRACE(name);
        const auto found = contents.nodes.find(name);
        if (facts.type == halvex::kTypeEnvironment) continue;  // its light has no place
        ASSERT_NE(found, contents.nodes.end());
        const e2e::W3dNode& node = found->second;
        if (!facts.parent.empty()) EXPECT_EQ(node.parent, facts.parent);
        const halvex::Matrix3x4& m = facts.local;
        const bool light = facts.type == halvex::kTypeLight, camera = facts.type == halvex::kTypeCamera;
        ExpectColumn(node.local.Column(0), light ? Negated(m.xAxis) : m.xAxis, 0, "x axis");
        ExpectColumn(node.local.Column(1), light ? Negated(m.yAxis) : m.yAxis, 0, "y axis");
        ExpectColumn(node.local.Column(2), light ? Negated(m.zAxis) : m.zAxis, 0, "z axis");
        ExpectColumn(node.local.Column(3), m.offset, 1, "translation");
        if (light) {
            ASSERT_EQ(node.type, block_type::LightNodeBlock);
            const auto resource = contents.lights.find(node.resource);
            ASSERT_NE(resource, contents.lights.end()) << node.resource;
            const e2e::W3dLight& values = resource->second;
            const bool spot = facts.lightKind == halvex::kLightSpot, distant = facts.lightKind == halvex::kLightDistant;
            EXPECT_EQ(values.type, spot ? 3 : distant ? 1 : 2);
            EXPECT_NEAR(values.color[0], facts.color.x, 1e-6f);
            EXPECT_NEAR(values.color[1], facts.color.y, 1e-6f);
            EXPECT_NEAR(values.color[2], facts.color.z, 1e-6f);
            if (spot) {
                EXPECT_NEAR(values.spotAngle, facts.coneAngle * 28.64788975654116f, 1e-4f);
            }
            const float d = std::max(facts.falloffDistance, 0.00001f);
            const float linear = facts.falloff == halvex::kFalloffLinear ? 9 / d : 0;
            const float quadratic = facts.falloff == halvex::kFalloffSquare ? 9 / (d * d) : 0;
            EXPECT_EQ(values.attenuation[0], 1.0f);
            EXPECT_NEAR(values.attenuation[1], linear, 1e-6f * std::max(1.0f, linear));
            EXPECT_NEAR(values.attenuation[2], quadratic, 1e-6f * std::max(1.0f, quadratic));
        } else if (camera) {
            ASSERT_EQ(node.type, block_type::ViewNodeBlock);
            const bool parallel = facts.camera.projection == halvex::kProjectionParallel;
            EXPECT_EQ(node.viewFlags & 3, parallel ? 1u : 0u);
            if (parallel) {
                EXPECT_EQ(node.orthographicHeight, 1000.0f);
            } else {
                const double fieldOfView =
                    2 * std::atan(0.5 * facts.camera.apertureWidth / facts.camera.focalLength) * 180 / M_PI;
                EXPECT_NEAR(node.fieldOfView, fieldOfView, 1e-3);
            }
        }
    }
}

// An exported model as a reader sees it: its decoded faces and the box around its decoded
// positions in the world, within `tolerance` of the written ones.
struct ExportedModel {
    std::string node;
    size_t triangles = 0;
    e2e::Bounds bounds;
    float tolerance = 0;
};

std::vector<ExportedModel> ExportedModels(const e2e::W3dContents& contents) {
    std::vector<ExportedModel> models;
    for (const auto& [name, node] : contents.nodes) {
        if (node.type != block_type::ModelNodeBlock || node.resource == "hvx DummyMesh") continue;
        const auto decoder = contents.models.find(node.resource);
        if (decoder == contents.models.end()) {
            ADD_FAILURE() << "the model node " << name << " names no model " << node.resource;
            continue;
        }
        ExportedModel model;
        model.node = name;
        model.triangles = contents.Triangles(node.resource);
        const e2e::W3dMatrix world = contents.WorldMatrix(name);
        float scale = 0, size = 0;
        for (int k = 0; k < 3; ++k) {
            const float* axis = world.Column(k);
            scale = std::max(scale, std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]));
        }
        for (const w3d_test::DecodedMesh& mesh : decoder->second.meshes)
            for (const std::array<float, 3>& position : mesh.positions) {
                const std::array<float, 3> p = world.Apply(position);
                model.bounds.Add(p.data());
                for (float v : p) size = std::max(size, std::abs(v));
            }
        // Half a position step for each corner, and the rounding of the matrix products.
        model.tolerance = 2 * decoder->second.steps.position * scale + 1e-5f * size;
        models.push_back(model);
    }
    return models;
}

bool Within(const e2e::Bounds& a, const e2e::Bounds& b, float tolerance) {
    for (int k = 0; k < 3; ++k)
        if (!(std::abs(a.low[k] - b.low[k]) <= tolerance && std::abs(a.high[k] - b.high[k]) <= tolerance))
            return false;
    return true;
}

std::string Describe(const e2e::Bounds& bounds) {
    std::ostringstream text;
    text << "(" << bounds.low[0] << ", " << bounds.low[1] << ", " << bounds.low[2] << ") to (" << bounds.high[0]
         << ", " << bounds.high[1] << ", " << bounds.high[2] << ")";
    return text.str();
}

// Every polygon object with a triangle to keep comes out as one model of exactly its kept
// triangles in its place in the world, and no other model is written. The host's world is the
// file's below "Scene Root", which turns it into the file's axes.
void ExpectModelsOfObjects(const SceneFacts& facts, const e2e::W3dContents& contents) {
    std::vector<ExportedModel> exported = ExportedModels(contents);
    const auto root = contents.nodes.find("Scene Root");
    ASSERT_NE(root, contents.nodes.end());
    for (const ModelFacts& object : facts.models) {
        e2e::Bounds expected;
        for (int corner = 0; corner < 8; ++corner) {
            const std::array<float, 3> p = root->second.local.Apply(
                {(corner & 1 ? object.bounds.high : object.bounds.low)[0],
                 (corner & 2 ? object.bounds.high : object.bounds.low)[1],
                 (corner & 4 ? object.bounds.high : object.bounds.low)[2]});
            expected.Add(p.data());
        }
        const auto match = std::find_if(exported.begin(), exported.end(), [&](const ExportedModel& model) {
            return model.triangles == object.triangles && Within(model.bounds, expected, model.tolerance);
        });
        if (match == exported.end()) {
            std::ostringstream written;
            for (const ExportedModel& model : exported)
                written << "\n  " << model.node << ": " << model.triangles << " faces, " << Describe(model.bounds);
            ADD_FAILURE() << "no model of \"" << object.object << "\" with its " << object.triangles
                          << " triangles in " << Describe(expected) << "; the models left:" << written.str();
            continue;
        }
        exported.erase(match);
    }
    for (const ExportedModel& model : exported)
        ADD_FAILURE() << "the model " << model.node << " stands for no polygon object";
}

struct PackageModel {
    const char* file;  // below the package's models folder
    bool hierarchy, materials, cameras, lights;
};

// Formats, hierarchies, materials, cameras and lights of Debian's assimp-testmodels.
constexpr PackageModel kPackageModels[] = {
    {"OBJ/box.obj", false, false, false, false},
    {"OBJ/spider.obj", false, true, false, false},
    {"Collada/duck.dae", true, false, true, true},
    {"Collada/cameras.dae", false, false, true, false},
    {"Collada/lights.dae", false, false, false, true},
    {"Collada/teapot_instancenodes.DAE", true, false, false, false},
    {"glTF2/BoxTextured-glTF/BoxTextured.gltf", false, false, false, false},
    {"glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb", true, true, true, false},
    {"glTF2/cameras/Cameras.gltf", false, false, true, false},
    {"FBX/cubes_with_names.fbx", true, true, false, false},
    {"3DS/cubes_with_alpha.3DS", false, true, false, false},
    {"X/test.x", false, false, false, false},
    {"AC/Wuson.ac", false, false, false, false},
    {"PLY/cube.ply", false, false, false, false},
    {"STL/sphereWithHole.stl", false, false, false, false},
    {"OFF/Cube.off", false, false, false, false},
    {"Q3D/earth.q3o", false, true, false, false},
    {"LWO/LWO2/hierarchy.lwo", true, true, false, false},
    // Frames skinned to themselves (the mesh beside its bone), a sphere 0.11 units across, concave
    // polygons, unnamed nodes.
    {"X/test_cube_text.x", false, false, false, false},
    {"X/test_cube_binary.x", false, false, false, false},
    {"AC/SphereWithLight.ac", false, false, false, true},
    {"OBJ/concave_polygon.obj", false, false, false, false},
    {"Collada/ConcavePolygon.dae", false, false, false, false},
    {"LWO/LWO2/concave_polygon.lwo", false, false, false, false},
    {"FBX/cubes_nonames.fbx", true, true, false, false},
};

class ExportReadBack : public w3d_test::W3dTest {
protected:
    // Exports the model with hvxhost and reads it back beside what the import made of it.
    void ExportAndCompare(const std::string& file) {
        std::string error;
        halvex::Element* document = halvex::ImportScene(kModels + file, error);
        ASSERT_NE(document, nullptr) << error;
        // The objects where the export sees them: at the document's time.
        if (halvex::Element* first = halvex::FirstObject(*document))
            halvex::EvaluateTracks(*first, halvex::DocumentTime(*document), true);
        SceneFacts facts;
        Gather(halvex::FirstObject(*document), facts);
        const std::map<std::string, ObjectFacts> objects = ObjectsByName(halvex::FirstObject(*document));
        halvex::FreeElement(document);
        facts_ = facts;

        TempFolder folder;
        const std::string target = folder.File("model.w3d");
        const Outcome outcome = RunExport(Quoted(kModels + file) + " " + target, folder);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.messages;
        e2e::W3dContents contents;
        ASSERT_TRUE(e2e::ReadW3dFile(target, contents));

        EXPECT_EQ(contents.Count(block_type::ModelNodeBlock), facts.polygonObjects);
        EXPECT_EQ(contents.Count(block_type::LightNodeBlock), facts.lights + (facts.lit ? 0 : 1));  // the automatic light
        EXPECT_EQ(contents.Count(block_type::ViewNodeBlock), facts.cameras + 1);                // and "defaultview"
        EXPECT_EQ(contents.Count(block_type::GroupNodeBlock), facts.otherObjects + 1);          // and "Scene Root"
        ExpectNodesOfObjects(objects, contents);
        ExpectModelsOfObjects(facts, contents);
        // Objects whose every triangle is degenerate are told, and counted at the end.
        for (const std::string& object : facts.placeholders)
            EXPECT_TRUE(ToldAsPlaceholder(outcome.messages, object)) << object << "\n" << outcome.messages;
        const size_t exported = facts.polygonObjects + facts.lights + facts.cameras + facts.otherObjects;
        const std::string summary = "Sceneport: " + std::to_string(exported) + " objects exported, " +
                                    (facts.placeholders.empty() ? std::string("none")
                                                                : std::to_string(facts.placeholders.size())) +
                                    " as placeholders";
        EXPECT_NE(outcome.messages.find(summary), std::string::npos) << summary << "\n" << outcome.messages;
        for (const auto& [name, model] : contents.models) EXPECT_EQ(model.stepsDecoded, model.resolutionCount) << name;
    }

    SceneFacts facts_;
};

// Objects with a point that is not a number, is infinite or lies beyond 1e18 in a coordinate are
// left out and told by name: the export writes each as a placeholder (--strict fails on them), the
// view draws and the shader render renders without them. The others come out as they are, a
// triangle reaching 1e18 too.
TEST_F(ExportReadBack, ObjectsWithUnusablePointsAreLeftOutAndTold) {
    TempFolder folder;
    folder.Write("points.obj",
                 "o Edge\nv -1e18 0 0\nv 1e18 0 0\nv 0 1e18 0\nf 1 2 3\n"
                 "o NotANumber\nv nan 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 4 5 6\nf 5 7 6\n"
                 "o Infinite\nv 0 -inf 0\nv 1 0 0\nv 0 1 0\nf 8 9 10\n"
                 "o Huge\nv -3e38 0 0\nv 3e38 0 0\nv 0 0 3e38\nf 11 12 13\n");
    const std::string scene = folder.File("points.obj"), target = folder.File("points.w3d");
    const std::string reason = halvex::kUnusablePositionReason;
    const char* const unusable[] = {"NotANumber", "Infinite", "Huge"};

    const Outcome exported = RunExport(scene + " " + target, folder);
    ASSERT_EQ(exported.exitCode, 0) << exported.messages;
    for (const std::string name : unusable)
        EXPECT_NE(exported.messages.find("\"" + name + "\" is written as an empty placeholder: " + reason),
                  std::string::npos)
            << exported.messages;
    EXPECT_NE(exported.messages.find(" 3 as placeholders: \"NotANumber\", \"Infinite\", \"Huge\"\n"),
              std::string::npos)
        << exported.messages;
    e2e::W3dContents contents;
    ASSERT_TRUE(e2e::ReadW3dFile(target, contents));
    const std::vector<ExportedModel> models = ExportedModels(contents);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].node, "Edge");
    EXPECT_EQ(models[0].triangles, 1u);
    e2e::Bounds edge;
    for (const std::array<float, 3>& corner : {std::array<float, 3>{-1e18f, 0, 0}, {1e18f, 1e18f, 0}})
        edge.Add(corner.data());
    EXPECT_TRUE(Within(models[0].bounds, edge, models[0].tolerance)) << Describe(models[0].bounds);
    EXPECT_EQ(RunExport(scene + " " + folder.File("strict.w3d") + " --strict", folder).exitCode, hvxhost::kExitFailed);
    EXPECT_FALSE(fs::exists(folder.File("strict.w3d")));

    const struct {
        std::string command;
        std::string told;  // before the object's name
    } drawings[] = {
        {std::string(HVXHOST) + " view " + scene + " " + folder.File("view.png") + " --size 16x16",
         "Sceneport: warning: "},
        {std::string(HVXHOST) + " render TOVRA " + folder.File("render.png") + " --scene " + scene +
             " --size 16x16 --plugins " + HALVEX_PLUGIN_DIR,
         "hvxhost render: warning: "},
    };
    for (const auto& [command, told] : drawings) {
        const testing_support::CommandOutcome outcome = testing_support::RunCommand(command);
        EXPECT_EQ(outcome.exitCode, 0) << command << "\n" << outcome.output;
        for (const std::string name : unusable)
            EXPECT_NE(outcome.output.find(told + "\"" + name + "\" is "), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find(reason), std::string::npos) << outcome.output;
        EXPECT_EQ(outcome.output.find("\"Edge\" is"), std::string::npos) << outcome.output;
    }
}

// The options reach the filter: the size report is written beside the file, plain light mode
// turns lights into plain nodes, and a coarser geometry quality makes a smaller file.
TEST_F(ExportReadBack, OptionsReachTheExportFilter) {
    TempFolder folder;
    const std::string scene = std::string(HALVEX_SOURCE_DIR) + "/tests/data/scenes/still_life.dae";
    const std::string standard = folder.File("standard.w3d");
    const std::string chosen = folder.File("chosen.w3d");
    ASSERT_EQ(RunExport(scene + " " + standard, folder).exitCode, 0);
    const Outcome outcome =
        RunExport(scene + " " + chosen + " --report --light-mode plain --geometry-quality 50", folder);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.messages;

    EXPECT_FALSE(fs::exists(standard + ".Stats.txt"));
    EXPECT_NE(testing_support::FileText(chosen + ".Stats.txt").find("W3D File"), std::string::npos);
    e2e::W3dContents before, after;
    ASSERT_TRUE(e2e::ReadW3dFile(standard, before) && e2e::ReadW3dFile(chosen, after));
    EXPECT_EQ(before.Count(block_type::LightNodeBlock), 2u);
    EXPECT_EQ(after.Count(block_type::LightNodeBlock), 0u);
    EXPECT_EQ(after.Count(block_type::GroupNodeBlock), before.Count(block_type::GroupNodeBlock) + 2);
    EXPECT_LT(fs::file_size(chosen), fs::file_size(standard));
}

// The preview dialog shows the still life through its default view, and closing it writes the file
// and the dump beside it; the same file as without the preview.
TEST_F(ExportReadBack, PreviewShowsTheStillLifeAndWritesTheFileAndDump) {
    TempFolder folder;
    const std::string scene = std::string(HALVEX_SOURCE_DIR) + "/tests/data/scenes/still_life.dae";
    const std::string direct = folder.File("direct.w3d");
    const std::string previewed = folder.File("previewed.w3d");
    const std::string picture = folder.File("preview.png");
    ASSERT_EQ(RunExport(scene + " " + direct, folder).exitCode, 0);
    const Outcome outcome = RunExport(scene + " " + previewed + " --dump --preview " + picture, folder);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.messages;

    halvex::Image shown;
    ASSERT_EQ(halvex::LoadImageFile(picture, shown), halvex::ImageFileStatus::kLoaded);
    e2e::ExpectMatchesReference(shown, "preview", "still_life");
    // The same nodes in the same places; the default view also carries the preview's size.
    e2e::W3dContents expected, written;
    ASSERT_TRUE(e2e::ReadW3dFile(direct, expected) && e2e::ReadW3dFile(previewed, written));
    ASSERT_EQ(written.nodes.size(), expected.nodes.size());
    for (const auto& [name, node] : expected.nodes) {
        SCOPED_TRACE(name);
        ASSERT_EQ(written.nodes.count(name), 1u);
        for (int k = 0; k < 16; ++k) EXPECT_EQ(written.nodes.at(name).local.m[k], node.local.m[k]);
    }
    EXPECT_EQ(written.models.size(), expected.models.size());
    EXPECT_FALSE(fs::exists(direct + ".txt")) << "no dump without --dump";
    const std::string dump = testing_support::FileText(previewed + ".txt");
    EXPECT_EQ(dump.rfind("Debug Info for " + previewed + "\n", 0), 0u);
    EXPECT_NE(dump.find("\t*** Entry 2:  Index: 2\t  Name:cube\n\t\tModel Resource\n"
                        "\t\t\tThis SCXMeshGroup contains 1 SCXMesh(es) and 1 Update records.\n"),
              std::string::npos);
}

TEST_F(ExportReadBack, ModelsOfManyFormatsReadBackWithTheirNodesAndGeometry) {
    bool hierarchy = false, materials = false, cameras = false, lights = false;
    for (const PackageModel& model : kPackageModels) {
        SCOPED_TRACE(model.file);
        ExportAndCompare(model.file);
        EXPECT_EQ(facts_.depth > 2, model.hierarchy);
        EXPECT_EQ(facts_.materials.size() > 1, model.materials);
        EXPECT_EQ(facts_.cameras > 0, model.cameras);
        EXPECT_EQ(facts_.lights > 0, model.lights);
        hierarchy |= model.hierarchy;
        materials |= model.materials;
        cameras |= model.cameras;
        lights |= model.lights;
    }
    EXPECT_TRUE(hierarchy && materials && cameras && lights);
}

// The bundled still life comes out as its file describes it, in the host's coordinates (the file's
// z turned): the group and its models in their places, the camera's view looking down at them with
// the file's field of view, the lamp and the spot with their colours, the spot shining down. Light
// nodes hold the light's axes turned around.
TEST_F(ExportReadBack, TheStillLifeComesOutAsItsFileDescribesIt) {
    TempFolder folder;
    const std::string target = folder.File("still_life.w3d");
    const std::string scene = std::string(HALVEX_SOURCE_DIR) + "/tests/data/scenes/still_life.dae";
    ASSERT_EQ(RunExport(scene + " " + target, folder).exitCode, 0);
    e2e::W3dContents contents;
    ASSERT_TRUE(e2e::ReadW3dFile(target, contents));

    const float c20 = 0.9396926f, s20 = 0.3420201f, r = 0.7071068f;
    const struct {
        const char* name;
        const char* parent;
        uint32_t type;
        halvex::Vector3Value x, z, offset;
    } nodes[] = {
        {"floor", "still-life", block_type::ModelNodeBlock, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}},
        {"objects", "still-life", block_type::GroupNodeBlock, {1, 0, 0}, {0, 0, 1}, {0, 0, 20}},
        {"cube", "objects", block_type::ModelNodeBlock, {c20, 0, s20}, {-s20, 0, c20}, {-40, 0, 0}},
        // Its square and its triangles are two meshes, so the import makes it a group of two.
        {"pyramid", "objects", block_type::GroupNodeBlock, {1, 0, 0}, {0, 0, 1}, {45, 0, -10}},
        {"camera-node", "still-life", block_type::ViewNodeBlock, {1, 0, 0}, {0, -s20, c20}, {0, 120, -300}},
        {"lamp-node", "still-life", block_type::LightNodeBlock, {-1, 0, 0}, {0, 0, -1}, {-150, 250, -150}},
        {"spot-node", "still-life", block_type::LightNodeBlock, {-r, 0, -r}, {0.4545195f, 0.7660444f, -0.4545195f},
         {150, 200, -100}},
    };
    for (const auto& expected : nodes) {
        SCOPED_TRACE(expected.name);
        const auto found = contents.nodes.find(expected.name);
        ASSERT_NE(found, contents.nodes.end());
        const e2e::W3dNode& node = found->second;
        EXPECT_EQ(node.type, expected.type);
        EXPECT_EQ(node.parent, expected.parent);
        ExpectColumn(node.local.Column(0), expected.x, 0, "x axis");
        ExpectColumn(node.local.Column(2), expected.z, 0, "z axis");
        ExpectColumn(node.local.Column(3), expected.offset, 1, "translation");
    }
    EXPECT_EQ(contents.nodes.at("camera-node").viewFlags & 3, 0u);
    EXPECT_NEAR(contents.nodes.at("camera-node").fieldOfView, 50.0f, 1e-3f);

    const struct {
        const char* node;
        uint8_t type;
        halvex::Vector3Value color;
    } lights[] = {{"lamp-node", 2, {1, 0.95f, 0.85f}}, {"spot-node", 3, {0.6f, 0.7f, 1}}};
    for (const auto& expected : lights) {
        SCOPED_TRACE(expected.node);
        const auto found = contents.lights.find(contents.nodes.at(expected.node).resource);
        ASSERT_NE(found, contents.lights.end());
        const e2e::W3dLight& light = found->second;
        EXPECT_EQ(light.type, expected.type);
        EXPECT_NEAR(light.color[0], expected.color.x, 1e-6f);
        EXPECT_NEAR(light.color[1], expected.color.y, 1e-6f);
        EXPECT_NEAR(light.color[2], expected.color.z, 1e-6f);
        EXPECT_EQ(light.attenuation[0], 1.0f);
        EXPECT_EQ(light.attenuation[1], 0.0f);
        EXPECT_EQ(light.attenuation[2], 0.0f);
    }
}

// Each camera of a file becomes a view of the file's own projection: orthographic cameras
// orthographic, perspective ones with the file's field of view across their width.
TEST_F(ExportReadBack, CamerasKeepTheProjectionOfTheirFile) {
    const struct {
        const char* file;
        const char* camera;
        bool orthographic;
        float fieldOfView;  // degrees
    } cases[] = {
        {"Collada/cameras.dae", "Camera", false, 49.13434f},
        {"Collada/cameras.dae", "Camera_002", true, 0},
        {"Collada/cameras.dae", "Camera_003", false, 29.86284f},
        {"glTF2/cameras/Cameras.gltf", "nodes[1]", false, 0.7f * 180 / float(M_PI)},
        {"glTF2/cameras/Cameras.gltf", "nodes[2]", true, 0},
    };
    std::map<std::string, e2e::W3dContents> exported;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.camera);
        if (!fs::exists(kModels + c.file)) continue;  // the test models may be missing
        if (!exported.count(c.file)) {
            TempFolder folder;
            const std::string target = folder.File("cameras.w3d");
            ASSERT_EQ(RunExport(Quoted(kModels + c.file) + " " + target, folder).exitCode, 0);
            ASSERT_TRUE(e2e::ReadW3dFile(target, exported[c.file]));
        }
        const e2e::W3dContents& contents = exported[c.file];
        const auto view = contents.nodes.find(c.camera);
        ASSERT_NE(view, contents.nodes.end());
        EXPECT_EQ(view->second.viewFlags & 3, c.orthographic ? 1u : 0u);
        if (!c.orthographic) {
            EXPECT_NEAR(view->second.fieldOfView, c.fieldOfView, 1e-3f);
        }
    }
}

// The view made for a scene's camera looks at what the camera looks at: the centre of every model
// the camera sees in the file projects into the view's picture (64 x 48 pixels, the field of view
// across its width). A view takes its world matrix without scale, a mirrored frame (as the scene
// root's turned z axis makes a camera's) turned back along z, and looks down its negative z axis.
TEST_F(ExportReadBack, TheViewOfTheSceneCameraSeesItsModels) {
    const std::string files[] = {std::string(HALVEX_SOURCE_DIR) + "/tests/data/scenes/still_life.dae",
                                 kModels + "Collada/duck.dae"};
    for (const std::string& file : files) {
        if (!fs::exists(file)) continue;  // the test models may be missing
        SCOPED_TRACE(file);
        TempFolder folder;
        const std::string target = folder.File("scene.w3d");
        ASSERT_EQ(RunExport(Quoted(file) + " " + target, folder).exitCode, 0);
        e2e::W3dContents contents;
        ASSERT_TRUE(e2e::ReadW3dFile(target, contents));
        const e2e::W3dNode* view = nullptr;
        for (const auto& [name, node] : contents.nodes)
            if (node.type == block_type::ViewNodeBlock && name != "defaultview") view = &node;
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->viewFlags & 3, 0u) << "perspective";
        e2e::W3dMatrix eye = contents.WorldMatrix(view->name);
        const float* x = eye.Column(0);
        const float* y = eye.Column(1);
        const float* z = eye.Column(2);
        const float mirrored = x[0] * (y[1] * z[2] - y[2] * z[1]) - x[1] * (y[0] * z[2] - y[2] * z[0]) +
                               x[2] * (y[0] * z[1] - y[1] * z[0]);
        if (mirrored < 0)
            for (int k = 0; k < 3; ++k) eye.m[8 + k] = -eye.m[8 + k];
        const double halfWidth = std::tan(view->fieldOfView * M_PI / 360);
        size_t seen = 0;
        for (const auto& [name, node] : contents.nodes) {
            if (node.type != block_type::ModelNodeBlock || !contents.models.count(node.resource)) continue;
            const e2e::Bounds bounds = contents.PositionBounds(node.resource);
            if (bounds.Empty()) continue;
            const std::array<float, 3> centre = contents.WorldMatrix(name).Apply(
                {(bounds.low[0] + bounds.high[0]) / 2, (bounds.low[1] + bounds.high[1]) / 2,
                 (bounds.low[2] + bounds.high[2]) / 2});
            // Into the view's frame: its axes are unit and at right angles.
            float d[3], local[3];
            for (int k = 0; k < 3; ++k) d[k] = centre[k] - eye.Column(3)[k];
            for (int axis = 0; axis < 3; ++axis)
                local[axis] = d[0] * eye.Column(axis)[0] + d[1] * eye.Column(axis)[1] + d[2] * eye.Column(axis)[2];
            ASSERT_LT(local[2], 0) << name << " lies behind the view";
            const double x = 32 * (1 + local[0] / -local[2] / halfWidth);
            const double y = 24 - 32 * local[1] / -local[2] / halfWidth;
            EXPECT_TRUE(x >= 0 && x < 64 && y >= 0 && y < 48) << name << " at pixel " << x << ", " << y;
            ++seen;
        }
        EXPECT_GT(seen, 0u);
    }
}

// The pictures and materials a scene file gives its polygon objects, as the stand-in's import has
// them, beside what the written file says of them.
class ExportedSurfaces {
public:
    struct HostSurface {
        std::string file;            // the colour channel's picture as the scene names it
        std::shared_ptr<const halvex::Image> picture;
    };

    // Exports the model with the arguments and reads the file back.
    void Export(const std::string& file, const std::string& arguments = {}) {
        std::string error;
        halvex::Element* document = halvex::ImportScene(kModels + file, error);
        ASSERT_NE(document, nullptr) << error;
        Gather(halvex::FirstObject(*document));
        halvex::FreeElement(document);
        const Outcome outcome = RunExport(Quoted(kModels + file) + " " + folder.File("model.w3d") + " " + arguments,
                                          folder);
        messages = outcome.messages;
        ASSERT_EQ(outcome.exitCode, 0) << outcome.messages;
        ASSERT_TRUE(e2e::ReadW3dFile(folder.File("model.w3d"), contents));
        ASSERT_TRUE(e2e::ReadSurfaces(contents, surfaces));
    }
    void Gather(const halvex::Element* object) {
        for (; object; object = object->next) {
            const halvex::Element* tag = halvex::FindTag(*object, halvex::kTypeTextureTag);
            const halvex::Element* polygons = halvex::FindTag(*object, halvex::kTypePolygonTag);
            if (object->type == halvex::kTypePolygonObject && tag && tag->link && polygons &&
                !polygons->polygons.empty()) {
                const std::string material = halvex::Utf8FromUtf16(tag->link->name);
                objectMaterials[halvex::Utf8FromUtf16(object->name)].insert(material);
                HostSurface& surface = materials[material];
                if (const halvex::Channel* colour = halvex::FindChannel(*tag->link, halvex::kChannelColor)) {
                    surface.picture = colour->picture;
                    surface.file = halvex::ReadText(colour->settings, halvex::kChannelTexture);
                }
            }
            Gather(object->firstChild);
        }
    }

    // One material and one shader of its name for each host material, the shader drawing with the
    // material and, where the material has a picture, with a base layer of it; every model's meshes
    // drawn with the shader of their object's material.
    void ExpectOneShaderPerMaterial() {
        EXPECT_EQ(surfaces.shaders.size(), materials.size());
        EXPECT_EQ(surfaces.materials.size(), materials.size() + 1);  // and the default material
        for (const auto& [name, surface] : materials) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(surfaces.materials.count(name));
            ASSERT_TRUE(surfaces.shaders.count(name));
            const e2e::DecodedShader& shader = surfaces.shaders.at(name);
            EXPECT_EQ(shader.material, name);
            if (!surface.picture) {
                EXPECT_EQ(shader.channels, 1u);
                continue;
            }
            ASSERT_TRUE(shader.layers.count(0));
            EXPECT_EQ(shader.layers.at(0).blendFunction, 2);  // multiply
        }
        // Objects of one name are told apart in the file by a number after a dot.
        std::map<std::string, std::multiset<std::string>> drawn;
        for (const auto& [nodeName, node] : contents.nodes) {
            if (node.type != block_type::ModelNodeBlock) continue;
            std::string object = nodeName;
            if (!objectMaterials.count(object)) object = object.substr(0, object.rfind('.'));
            if (!objectMaterials.count(object)) continue;
            SCOPED_TRACE(nodeName);
            const std::vector<w3d_test::DecodedStyle>& styles = contents.models.at(node.resource).styles;
            const std::string& styleName = node.style;
            const auto style = std::find_if(styles.begin(), styles.end(),
                                            [&](const w3d_test::DecodedStyle& s) { return s.name == styleName; });
            ASSERT_NE(style, styles.end());
            drawn[object].insert(style->shaderNames.begin(), style->shaderNames.end());
        }
        EXPECT_EQ(drawn, objectMaterials);
    }

    // The texture of the base layer of the material's shader.
    const e2e::DecodedTexture& BaseTexture(const std::string& material) {
        static const e2e::DecodedTexture none;
        const auto shader = surfaces.shaders.find(material);
        if (shader == surfaces.shaders.end() || !shader->second.layers.count(0)) return none;
        const auto texture = surfaces.textures.find(shader->second.layers.at(0).texture);
        return texture == surfaces.textures.end() ? none : texture->second;
    }

    // Mean difference of the texture's colour from the picture sampled at each texel's position.
    static double MeanDifference(const e2e::DecodedTexture& texture, const halvex::Image& picture) {
        if (texture.rgb.empty() || picture.width <= 0) return 1e9;
        double sum = 0;
        for (uint32_t y = 0; y < texture.height; ++y)
            for (uint32_t x = 0; x < texture.width; ++x) {
                const uint8_t* texel = &texture.rgb[(size_t{y} * texture.width + x) * 3];
                const uint8_t* pixel = picture.Pixel(int32_t(uint64_t{x} * picture.width / texture.width),
                                                     int32_t(uint64_t{y} * picture.height / texture.height));
                for (int c = 0; c < 3; ++c) sum += std::abs(int(texel[c]) - int(pixel[c]));
            }
        return sum / (double(texture.width) * texture.height * 3);
    }

    void ExpectPicturesKept(double tolerance) {
        for (const auto& [name, surface] : materials) {
            if (!surface.picture) continue;
            SCOPED_TRACE(name);
            const e2e::DecodedTexture& texture = BaseTexture(name);
            EXPECT_EQ(surfaces.shaders.at(name).layers.at(0).texture, surface.file);
            EXPECT_EQ(texture.width, uint32_t(surface.picture->width));
            EXPECT_EQ(texture.height, uint32_t(surface.picture->height));
            EXPECT_LT(MeanDifference(texture, *surface.picture), tolerance);
        }
    }

    TempFolder folder;
    std::map<std::string, std::multiset<std::string>> objectMaterials;  // by object name
    std::map<std::string, HostSurface> materials;        // used by the objects, by name
    e2e::W3dContents contents;
    e2e::W3dSurfaces surfaces;
    std::string messages;  // of hvxhost
};

class SurfacesReadBack : public w3d_test::W3dTest {};

// An OBJ whose material file names its JPEG pictures with Windows separators.
TEST_F(SurfacesReadBack, ObjWithMaterialFileAndJpegPictures) {
    ExportedSurfaces spider;
    spider.Export("OBJ/spider.obj", "--report");
    EXPECT_EQ(spider.materials.size(), 4u);
    spider.ExpectOneShaderPerMaterial();
    spider.ExpectPicturesKept(4.0);
    EXPECT_EQ(spider.materials.at("Skin").file, ".\\wal67ar_small.jpg");
    // The size report counts the texture blocks.
    size_t textureBytes = 0, textureBlocks = 0;
    for (const e2e::W3dBlock& block : spider.contents.blocks) {
        if (block.type != block_type::TextureDeclarationBlock && block.type != block_type::TextureImageBlock) continue;
        textureBytes += block.data.size() + 8;
        ++textureBlocks;
    }
    std::istringstream report(testing_support::FileText(spider.folder.File("model.w3d") + ".Stats.txt"));
    std::string line;
    bool found = false;
    while (std::getline(report, line)) {
        std::istringstream fields(line);
        std::string category;
        double kilobytes = 0;
        size_t blocks = 0;
        if (!(fields >> category >> kilobytes >> blocks) || category != "Texture") continue;
        found = true;
        EXPECT_EQ(blocks, textureBlocks);
        EXPECT_NEAR(kilobytes, textureBytes / 1024.0, 0.5);
    }
    EXPECT_TRUE(found);
    EXPECT_GT(textureBytes, 100000u);
}

// A glTF with its PNG beside it, and the same box with the PNG embedded: an embedded picture has no
// file, so it is sampled at the texture size the option gives.
TEST_F(SurfacesReadBack, GltfWithSideAndEmbeddedPng) {
    ExportedSurfaces side;
    side.Export("glTF2/BoxTextured-glTF/BoxTextured.gltf");
    side.ExpectOneShaderPerMaterial();
    side.ExpectPicturesKept(4.0);
    ASSERT_TRUE(side.materials.count("Texture") && side.materials.at("Texture").picture);

    ExportedSurfaces embedded;
    embedded.Export("glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf", "--texture-size 128");
    embedded.ExpectOneShaderPerMaterial();
    EXPECT_EQ(embedded.surfaces.shaders.at("Texture").layers.at(0).texture, "*0::");
    const e2e::DecodedTexture& baked = embedded.BaseTexture("Texture");
    EXPECT_EQ(baked.width, 128u);
    EXPECT_EQ(baked.height, 128u);
    EXPECT_LT(ExportedSurfaces::MeanDifference(baked, *side.materials.at("Texture").picture), 8.0);
}

// A Collada scene of three materials whose TGA pictures lie in another folder.
TEST_F(SurfacesReadBack, ColladaWithSeveralMaterialsAndTgaPictures) {
    ExportedSurfaces cube;
    cube.Export("Collada/kwxport_test_vcolors.dae");
    EXPECT_EQ(cube.materials.size(), 3u);
    cube.ExpectOneShaderPerMaterial();
    cube.ExpectPicturesKept(4.0);
    std::set<std::string> textures;
    for (const auto& [name, shader] : cube.surfaces.shaders) textures.insert(shader.layers.at(0).texture);
    EXPECT_EQ(textures.size(), 3u);
}

// A lower texture quality writes smaller, coarser pictures.
TEST_F(SurfacesReadBack, TextureQualityChoosesTheJpegQuality) {
    ExportedSurfaces coarse, fine;
    coarse.Export("OBJ/spider.obj", "--texture-quality 200");
    fine.Export("OBJ/spider.obj");
    const halvex::Image& picture = *fine.materials.at("BeinTex").picture;
    const e2e::DecodedTexture& low = coarse.BaseTexture("BeinTex");
    const e2e::DecodedTexture& best = fine.BaseTexture("BeinTex");
    EXPECT_LT(low.blockBytes * 3, best.blockBytes);
    EXPECT_GT(ExportedSurfaces::MeanDifference(low, picture), ExportedSurfaces::MeanDifference(best, picture));
}

// Pictures the scene names but that are not there are told; their materials keep their colour.
TEST_F(SurfacesReadBack, MissingPicturesAreToldAndLeaveFlatMaterials) {
    ExportedSurfaces house;
    house.Export("Collada/regr01.dae");
    EXPECT_NE(house.messages.find(
                  "hvxhost export: warning: the picture \"default.png\" of material \"Doer\" is missing"),
              std::string::npos)
        << house.messages;
    EXPECT_TRUE(house.surfaces.textures.empty());
    house.ExpectOneShaderPerMaterial();
}

// Every file of the package that imports with triangles the compiler keeps: a long run, started
// by its own test (tests/e2e/README.md).
TEST_F(ExportReadBack, DISABLED_EveryPackageModelWithPolygons) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(kModels)) {
        const std::string relative = fs::relative(entry.path(), kModels).string();
        if (entry.is_regular_file() && relative.rfind("invalid/", 0) != 0) files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    size_t exported = 0, unread = 0;
    for (const std::string& file : files) {
        std::string error;
        halvex::Element* document = halvex::ImportScene(kModels + file, error);
        unread += document == nullptr;
        if (!document) continue;
        SceneFacts facts;
        Gather(halvex::FirstObject(*document), facts);
        halvex::FreeElement(document);
        if (facts.models.empty()) continue;
        SCOPED_TRACE(file);
        std::printf("exporting %s\n", file.c_str());
        ExportAndCompare(file);
        ++exported;
    }
    std::printf("%zu of %zu files exported; %zu could not be read, the others hold no triangle the compiler keeps\n", exported,
                files.size(), unread);
}

}  // namespace

namespace {

// The node's local matrix at key k of its channel, as the file gives it.
aiMatrix4x4 ChannelMatrix(const aiNodeAnim& channel, unsigned k) {
    const aiVectorKey& position = channel.mPositionKeys[std::min(k, channel.mNumPositionKeys - 1)];
    const aiQuatKey& rotation = channel.mRotationKeys[std::min(k, channel.mNumRotationKeys - 1)];
    const aiVectorKey& scale = channel.mScalingKeys[std::min(k, channel.mNumScalingKeys - 1)];
    return aiMatrix4x4(scale.mValue, rotation.mValue, position.mValue);
}

// The decoded track's position at `time`, between the keys around it.
std::array<float, 3> PositionAt(const std::vector<scx::KeyFrame>& keys, float time) {
    size_t k = 1;
    while (k + 1 < keys.size() && keys[k].time < time) ++k;
    const scx::KeyFrame& a = keys[k - 1];
    const scx::KeyFrame& b = keys[k];
    const float t = b.time > a.time ? std::clamp((time - a.time) / (b.time - a.time), 0.0f, 1.0f) : 0.0f;
    return {a.position.x + t * (b.position.x - a.position.x), a.position.y + t * (b.position.y - a.position.y),
            a.position.z + t * (b.position.z - a.position.z)};
}

}  // namespace

// Animated nodes without bones: one motion each, named after the node, played in a loop on the
// node's model by a key-frame parameter block; its keys fall on the exported frames, and its
// positions and rotations, relative to the first frame, follow the file's keys.
namespace {

void CheckAnimatedNodes(const std::string& file, int rate, bool everyChannel) {
    TempFolder folder;
    const std::string target = folder.File("animated.w3d");
    const Outcome outcome = RunExport(file + " " + target + " --animation --frame-rate " + std::to_string(rate) + " --animation-quality 1000",
                                      folder);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.messages;
    e2e::W3dContents contents;
    ASSERT_TRUE(e2e::ReadW3dFile(target, contents));
    e2e::W3dRigs rigs;
    ASSERT_TRUE(e2e::ReadRigs(contents, rigs));
    const auto& motions = rigs.motions;
    const auto& played = rigs.playLists;

    // The file as the host holds it: left-handed.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(file, aiProcess_ConvertToLeftHanded);
    ASSERT_TRUE(scene && scene->mNumAnimations > 0);
    const aiAnimation& animation = *scene->mAnimations[0];
    const double ticks = animation.mTicksPerSecond > 0 ? animation.mTicksPerSecond : 25.0;
    // The document's time line ends with the last key of any channel; every motion runs to it.
    double end = 0.0;
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
        const aiNodeAnim& channel = *animation.mChannels[c];
        for (const double last : {channel.mPositionKeys[channel.mNumPositionKeys - 1].mTime,
                                  channel.mRotationKeys[channel.mNumRotationKeys - 1].mTime,
                                  channel.mScalingKeys[channel.mNumScalingKeys - 1].mTime})
            end = std::max(end, last / ticks);
    }
    uint32_t checked = 0, rotations = 0;
    float smallestW = 1.0f;
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
        const aiNodeAnim& channel = *animation.mChannels[c];
        const std::string name = channel.mNodeName.C_Str();
        SCOPED_TRACE(name);
        // The joints of a motion capture come in as bones, which get no motion of their own.
        if (!everyChannel && !motions.count(name)) continue;
        ASSERT_EQ(motions.count(name), 1u);
        const w3d_test::DecodedMotion& motion = motions.at(name);
        ASSERT_EQ(motion.tracks.size(), 1u);
        EXPECT_EQ(motion.tracks[0].name, name);
        const std::vector<scx::KeyFrame>& keys = motion.tracks[0].keys;
        ASSERT_GE(keys.size(), 2u);
        // A model plays its motion; the motion of a null stays unbound.
        const bool model = contents.nodes.count(name) && contents.nodes.at(name).type == scx::block_type::ModelNodeBlock;
        ASSERT_EQ(played.count(name), model ? 1u : 0u);
        if (model) {
            EXPECT_EQ(played.at(name).flags, 0x0D);  // playing, key-frame mode, cross-fading
            ASSERT_EQ(played.at(name).entries.size(), 1u);
            EXPECT_EQ(played.at(name).entries[0], std::make_pair(name, uint8_t(1)));  // looping
        }

        // Every key on a frame: times in steps of 1/30 s, the first at 0.
        EXPECT_EQ(keys.front().time, 0.0f);
        for (const scx::KeyFrame& key : keys)
            EXPECT_NEAR(key.time * float(rate), std::round(key.time * float(rate)), 0.05f) << key.time;
        // The frames reach the end of the time line: ceil(end x rate) + 1 of them.
        EXPECT_GE(keys.back().time, end - 0.002);
        EXPECT_LE(keys.back().time, end + 1.0 / rate + 0.002);

        aiMatrix4x4 first = ChannelMatrix(channel, 0);
        first.Inverse();
        for (unsigned k = 0; k < channel.mNumPositionKeys; ++k) {
            const float time = float(channel.mPositionKeys[k].mTime / ticks);
            // Only the file's keys that fall on an exported frame.
            if (std::fabs(time * float(rate) - std::round(time * float(rate))) > 1e-3f) continue;
            const aiMatrix4x4 relative = first * ChannelMatrix(channel, k);
            const std::array<float, 3> decoded = PositionAt(keys, time);
            const float expected[3] = {relative.a4, relative.b4, relative.c4};
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_NEAR(decoded[axis], expected[axis], 0.02f + 0.01f * std::fabs(expected[axis]))
                    << "key " << k << " at " << time << " axis " << axis;
            }
            // Where a decoded key stands on the file's key, its rotation is the file's (either sign).
            for (const scx::KeyFrame& key : keys) {
                if (std::fabs(key.time - time) > 0.002f) continue;
                aiVector3D scaling, position;
                aiQuaternion rotation;
                relative.Decompose(scaling, rotation, position);
                const float dot = key.rotation.w * rotation.w + key.rotation.x * rotation.x +
                                  key.rotation.y * rotation.y + key.rotation.z * rotation.z;
                EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-3f) << "key " << k << " at " << time;
                smallestW = std::min(smallestW, std::fabs(key.rotation.w));
                ++rotations;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 10u);
    EXPECT_GT(rotations, 3u);
}

}  // namespace

TEST_F(ExportReadBack, AnimatedNodesGetMotionsThatFollowTheirKeys) {
    // Boxes turning whole turns between keys (at 30 keys a second), and a motion capture of 120
    // frames a second whose root moves and turns.
    const struct {
        const char* name;
        int rate;
        bool everyChannel;
    } cases[] = {{"Collada/anims_with_full_rotations_between_keys.DAE", 30, true}, {"BVH/01_01.bvh", 25, false}};
    for (const auto& [name, rate, everyChannel] : cases) {
        const std::string file = kModels + name;
        SCOPED_TRACE(file);
        if (!fs::exists(file)) GTEST_SKIP() << "assimp-testmodels is not installed";
        CheckAnimatedNodes(file, rate, everyChannel);
    }
}

// hvxhost export end to end: scene files of Debian's assimp test models exported through the
// loaded export filter and read back; bad arguments and bad input, and what a failed export leaves.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <set>
#include <string>

#include "document.h"
#include "export_command.h"
#include "host.h"
#include "host_text.h"
#include "image.h"
#include "scene_import.h"
#include "scx/w3d/block_types.h"
#include "scx/w3d/little_endian.h"
#include "support/temp_folder.h"
#include "w3d_contents.h"
#include "w3d_surfaces.h"
#include "w3d_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace block_type = scx::block_type;
using testing_support::TempFolder;

const std::string kModels = "/usr/share/assimp/models/";

struct Outcome {
    int exitCode = -1;
    std::string messages;  // standard error
};

// A path as one shell word.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// hvxhost export with the arguments, its messages kept in the folder.
Outcome RunExport(const std::string& arguments, const TempFolder& folder) {
    const std::string messages = folder.File("messages.txt");
    const std::string command = std::string(HVXHOST) + " export --plugins " + HALVEX_PLUGIN_DIR + " " + arguments +
                                " > /dev/null 2> " + messages;
    const int status = std::system(command.c_str());
    Outcome outcome;
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream file(messages);
    std::stringstream text;
    text << file.rdbuf();
    outcome.messages = text.str();
    return outcome;
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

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
        {box + " out.w3d --light-intensity nan", "--light-intensity takes a number from 0.1 to 2"},
        {box + " out.w3d --light-mode sun", "--light-mode takes plain, unattenuated or attenuated"},
        {box + " out.w3d --frame-rate", "--frame-rate needs a value"},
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
    const std::string target = folder.File("out.w3d");
    const struct {
        std::string scene;
        std::string target;
        std::string message;
    } cases[] = {
        {folder.File("missing.obj"), target, "no scene file " + folder.File("missing.obj")},
        {folder.Path().string(), target, " is a folder, not a scene file"},
        {folder.File("junk.glb"), target, "cannot read the scene file " + folder.File("junk.glb")},
        {box, folder.File("no/such/folder/out.w3d"), "there is no folder " + folder.File("no/such/folder")},
        {box, folder.File("plain.txt/out.w3d"), "there is no folder " + folder.File("plain.txt")},
        {box, folder.Path().string(), "it is a folder"},
    };
    for (const auto& [scene, out, message] : cases) {
        const Outcome outcome = RunExport(scene + " " + out, folder);
        EXPECT_EQ(outcome.exitCode, hvxhost::kExitFailed) << scene << " " << out;
        EXPECT_NE(outcome.messages.find("hvxhost export: "), std::string::npos) << outcome.messages;
        EXPECT_NE(outcome.messages.find(message), std::string::npos) << outcome.messages;
    }
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(ReadText(folder.File("plain.txt")), "a file, not a folder");
}

// A failure anywhere in the export (here: memory running out at steps spread over the whole run)
// leaves either no file or the earlier file untouched, never a partial one; a success leaves a whole
// file.
TEST(HvxhostExport, AFailedExportLeavesNoPartialFile) {
    TempFolder folder;
    hvxhost::ExportRequest request;
    request.scene = kModels + "OBJ/box.obj";
    request.target = folder.File("box.w3d");
    request.plugins = HALVEX_PLUGIN_DIR;
    halvex::Host::Instance().Reset();
    const uint64_t before = halvex::Host::Instance().AllocationCount();
    std::string error;
    ASSERT_TRUE(hvxhost::RunExport(request, error)) << error;
    const uint64_t allocations = halvex::Host::Instance().AllocationCount() - before;
    const std::string good = ReadText(request.target);

    int removed = 0;
    int kept = 0;
    const uint64_t stride = std::max<uint64_t>(1, allocations / 200);
    for (uint64_t n = allocations; n > 0; n -= std::min(n, stride)) {
        halvex::Host::Instance().Reset();
        halvex::Host::Instance().FailNthAllocation(n);
        if (hvxhost::RunExport(request, error)) {
            // Whole: the header's length is the file's.
            const std::string written = ReadText(request.target);
            ASSERT_GE(written.size(), scx::kFileLengthOffset + 4);
            EXPECT_EQ(scx::LoadLittleEndian32(reinterpret_cast<const uint8_t*>(written.data()) + scx::kFileLengthOffset), written.size()) << n;
            std::ofstream(request.target, std::ios::binary) << good;
            continue;
        }
        EXPECT_FALSE(error.empty());
        if (!fs::exists(request.target)) {
            ++removed;
            std::ofstream(request.target, std::ios::binary) << good;
        } else {
            ASSERT_EQ(ReadText(request.target), good) << "a partial file after failing allocation " << n;
            ++kept;
        }
    }
    halvex::Host::Instance().FailNthAllocation(0);
    halvex::Host::Instance().Reset();
    EXPECT_GT(removed, 0);
    EXPECT_GT(kept, 0);
}

// What the stand-in's import put into a document, counted as the export converts it.
struct SceneFacts {
    size_t polygonObjects = 0;
    size_t polygonObjectsWithFaces = 0;
    size_t lights = 0;        // lights and environments
    bool lit = false;         // a light shines, so no automatic light is added
    size_t cameras = 0;
    size_t otherObjects = 0;  // become group nodes
    int depth = 0;            // levels of objects; the import's root object is the first
    std::set<const halvex::Element*> materials;  // that texture tags use
    size_t triangles = 0;  // that the compiler keeps
    e2e::Bounds points;    // corners of those triangles, each in its object's coordinates
};

// The compiler leaves out triangles whose area is not above 1.1920929e-05; a kept one counts, and
// its corners bound the geometry.
void AddTriangle(const std::vector<halvex::Vector3Value>& points, int32_t ia, int32_t ib, int32_t ic,
                 SceneFacts& facts) {
    const halvex::Vector3Value a = points[ia], b = points[ib], c = points[ic];
    const auto same = [](const halvex::Vector3Value& p, const halvex::Vector3Value& q) {
        return p.x == q.x && p.y == q.y && p.z == q.z;
    };
    if (same(a, b) || same(b, c) || same(c, a)) return;
    const float ux = c.x - a.x, uy = c.y - a.y, uz = c.z - a.z;
    const float vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
    const float x = uy * vz - uz * vy, y = uz * vx - ux * vz, z = ux * vy - uy * vx;
    if (!(0.5f * std::sqrt(x * x + y * y + z * z) > 1.1920929e-05f)) return;
    ++facts.triangles;
    for (const halvex::Vector3Value& corner : {a, b, c}) {
        const float position[3] = {corner.x, corner.y, corner.z};
        facts.points.Add(position);
    }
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
                if (!polygons || polygons->polygons.empty() || !points) break;
                ++facts.polygonObjectsWithFaces;
                for (const halvex::PolygonRecord& polygon : polygons->polygons) {
                    AddTriangle(points->points, polygon.a, polygon.b, polygon.c, facts);
                    if (polygon.c != polygon.d) AddTriangle(points->points, polygon.a, polygon.c, polygon.d, facts);
                }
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
};

class ExportReadBack : public w3d_test::W3dTest {
protected:
    // Exports the model with hvxhost and reads it back beside what the import made of it.
    void ExportAndCompare(const std::string& file) {
        std::string error;
        halvex::Element* document = halvex::ImportScene(kModels + file, error);
        ASSERT_NE(document, nullptr) << error;
        SceneFacts facts;
        Gather(halvex::FirstObject(*document), facts);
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

        size_t triangles = 0;
        size_t models = 0;
        e2e::Bounds positions;
        float step = 0;
        for (const auto& [name, model] : contents.models) {
            if (name == "hvx DummyMesh") continue;
            ++models;
            triangles += contents.Triangles(name);
            EXPECT_EQ(model.stepsDecoded, model.resolutionCount) << name;
            const e2e::Bounds bounds = contents.PositionBounds(name);
            if (!bounds.Empty()) {
                positions.Add(bounds.low);
                positions.Add(bounds.high);
            }
            step = std::max(step, model.steps.position);
        }
        EXPECT_EQ(models, facts.polygonObjectsWithFaces);
        EXPECT_EQ(triangles, facts.triangles);
        if (facts.points.Empty()) return;
        for (int axis = 0; axis < 3; ++axis) {
            const float tolerance = step + 1e-5f * (facts.points.high[axis] - facts.points.low[axis]);
            EXPECT_NEAR(positions.low[axis], facts.points.low[axis], tolerance) << axis;
            EXPECT_NEAR(positions.high[axis], facts.points.high[axis], tolerance) << axis;
        }
    }

    SceneFacts facts_;
};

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
    EXPECT_NE(ReadText(chosen + ".Stats.txt").find("W3D File"), std::string::npos);
    e2e::W3dContents before, after;
    ASSERT_TRUE(e2e::ReadW3dFile(standard, before) && e2e::ReadW3dFile(chosen, after));
    EXPECT_EQ(before.Count(block_type::LightNodeBlock), 2u);
    EXPECT_EQ(after.Count(block_type::LightNodeBlock), 0u);
    EXPECT_EQ(after.Count(block_type::GroupNodeBlock), before.Count(block_type::GroupNodeBlock) + 2);
    EXPECT_LT(fs::file_size(chosen), fs::file_size(standard));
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
        for (const auto& [nodeName, node] : surfaces.modelNodes) {
            std::string object = nodeName;
            if (!objectMaterials.count(object)) object = object.substr(0, object.rfind('.'));
            if (!objectMaterials.count(object)) continue;
            SCOPED_TRACE(nodeName);
            const std::vector<w3d_test::DecodedStyle>& styles = contents.models.at(node.resource).styles;
            const auto style = std::find_if(styles.begin(), styles.end(),
                                            [&](const w3d_test::DecodedStyle& s) { return s.name == node.style; });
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
    std::istringstream report(ReadText(spider.folder.File("model.w3d") + ".Stats.txt"));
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

// Every file of the package that imports with triangles the compiler keeps (outside CI: see
// README.md).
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
        if (facts.triangles == 0) continue;
        SCOPED_TRACE(file);
        std::printf("exporting %s\n", file.c_str());
        ExportAndCompare(file);
        ++exported;
    }
    std::printf("%zu of %zu files exported; %zu could not be read, the others hold no triangle the compiler keeps\n", exported,
                files.size(), unread);
}

}  // namespace

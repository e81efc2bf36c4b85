// Scene files read into documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Importer.hpp>

#include "halvex/scene_ids.h"
#include "host.h"
#include "host_text.h"
#include "scene_import.h"
#include "scene_math.h"
#include "texture_files.h"
#include "support/host_fixture.h"
#include "support/temp_folder.h"

namespace {

using halvex::Element;

const std::filesystem::path kModels = "/usr/share/assimp/models";

// Keeps the imported document in document_ and frees it after the test. A test that imports more
// than once has to free the document and clear the pointer first, since Import overwrites it.
class SceneImport : public testing_support::HostTest {
protected:
    // The document of a model of the test-model package; skips the test when the package is absent.
    Element* Import(const std::string& model) {
        const std::filesystem::path path = kModels / model;
        if (!std::filesystem::exists(path)) return nullptr;
        std::string error;
        // Null comes back both for a missing model and for a failed import. The failed one is
        // reported here, and the macro below tells the two apart by looking for the file again.
        document_ = halvex::ImportScene(path.string(), error);
        EXPECT_NE(document_, nullptr) << error;
        return document_;
    }
    void TearDown() override {
        halvex::FreeElement(document_);
        HostTest::TearDown();
    }

    // Walks the siblings and goes below each before the next, so a parent comes ahead of its
    // children and siblings keep their order. The tests rely on this when they take bones[0] as
    // the parent of bones[1].
    static std::vector<Element*> OfType(Element& document, int32_t type) {
        std::vector<Element*> found;
        // A std::function, because the walk has to call itself by name.
        const std::function<void(Element*)> walk = [&](Element* first) {
            for (Element* object = first; object; object = object->next) {
                if (object->type == type) found.push_back(object);
                walk(object->firstChild);
            }
        };
        walk(halvex::FirstObject(document));
        return found;
    }

    Element* document_ = nullptr;
};

// Declares the variable document, so a test that uses it twice needs a block around each use. The
// skip and the assertion both return from the function they stand in, so it belongs directly in a
// test's body.
#define IMPORT_OR_SKIP(model)                                                                \
    Element* document = Import(model);                                                     \
    if (!document && !std::filesystem::exists(kModels / model))                              \
        GTEST_SKIP() << "the test models (Debian package assimp-testmodels) are not installed"; \
    ASSERT_NE(document, nullptr)

// The rest frame of a bone in the world as the exporter builds it from the bone's rest values.
halvex::Matrix3x4 RestFrame(const Element& bone) {
    const Element* parent = halvex::VisibleParent(bone);
    // The rotation gives unit axes, which are then stretched by the scale; the position is set
    // last and stays unscaled.
    halvex::Matrix3x4 rest = halvex::MatrixFromAngles(halvex::ReadVector(bone.settings, halvex::kBoneRotation, {}));
    const halvex::Vector3Value scale = halvex::ReadVector(bone.settings, halvex::kBoneScale, {1, 1, 1});
    rest.xAxis = halvex::Scale(rest.xAxis, scale.x);
    rest.yAxis = halvex::Scale(rest.yAxis, scale.y);
    rest.zAxis = halvex::Scale(rest.zAxis, scale.z);
    rest.offset = halvex::ReadVector(bone.settings, halvex::kBonePosition, {});
    if (!parent) return rest;
    // A parent bone counts with its rest frame, not with the matrix it currently has, as that may
    // be turned by a pose. The recursion ends at the first parent that is no bone, or at the top.
    return halvex::Multiply(parent->type == halvex::kTypeBone ? RestFrame(*parent) : halvex::GlobalMatrix(*parent), rest);
}

// The bind pose of the skin's bones in the world: the mesh's matrix times each inverse offset.
void ExpectBoundAsTheFileBindsThem(const std::string& model, const Element& mesh, const std::vector<Element*>& bones) {
    // Reads the file a second time, directly through assimp but with the import's own steps, so
    // that the skin matches the one the import worked from.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile((kModels / model).string(), halvex::SceneImportSteps());
    ASSERT_NE(scene, nullptr);
    const aiMesh* skin = nullptr;
    // Takes the first mesh that has bones and compares that skin alone.
    for (unsigned m = 0; m < scene->mNumMeshes && !skin; ++m)
        if (scene->mMeshes[m]->mNumBones > 0) skin = scene->mMeshes[m];
    ASSERT_NE(skin, nullptr);
    for (unsigned b = 0; b < skin->mNumBones; ++b) {
        const auto bone = std::find_if(bones.begin(), bones.end(), [&](const Element* e) {
            return e->name == halvex::Utf16FromUtf8(skin->mBones[b]->mName.C_Str());
        });
        ASSERT_NE(bone, bones.end()) << skin->mBones[b]->mName.C_Str();
        aiMatrix4x4 bind = skin->mBones[b]->mOffsetMatrix;
        // The offset matrix leads from the mesh to the bone, so its inverse places the bone in the
        // mesh. The fourth column, a4, b4 and c4, is the bone's position there.
        bind.Inverse();
        const halvex::Vector3Value expected =
            halvex::TransformPoint(halvex::GlobalMatrix(mesh), {bind.a4, bind.b4, bind.c4});
        const halvex::Vector3Value rest = RestFrame(**bone).offset;
        EXPECT_NEAR(rest.x, expected.x, 1e-4f) << skin->mBones[b]->mName.C_Str();
        EXPECT_NEAR(rest.y, expected.y, 1e-4f) << skin->mBones[b]->mName.C_Str();
        EXPECT_NEAR(rest.z, expected.z, 1e-4f) << skin->mBones[b]->mName.C_Str();
    }
}

// The skin's joints are bones below the skinned object, at rest where the file binds them; the
// object holds a weight tag per bone, and the bone the file turns keeps its keys.
TEST_F(SceneImport, SkinnedMeshWithBonesWeightsAndAnimation) {
    IMPORT_OR_SKIP("glTF2/simple_skin/simple_skin.gltf");
    const std::vector<Element*> meshes = OfType(*document, halvex::kTypePolygonObject);
    const std::vector<Element*> bones = OfType(*document, halvex::kTypeBone);
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_EQ(bones.size(), 2u);
    const Element& mesh = *meshes.front();
    EXPECT_EQ(halvex::PointCount(mesh), 10);
    EXPECT_EQ(halvex::FindTag(mesh, halvex::kTypePolygonTag)->polygons.size(), 8u);
    EXPECT_EQ(halvex::FindTag(mesh, halvex::kTypeNormalTag)->corners.size(), 8u);
    EXPECT_EQ(bones[0]->parent, &mesh);
    EXPECT_EQ(bones[1]->parent, bones[0]) << "the second joint hangs below the first";
    ExpectBoundAsTheFileBindsThem("glTF2/simple_skin/simple_skin.gltf", mesh, bones);
    for (const Element* bone : bones) {
        const Element* weights = halvex::FindWeightTag(mesh, *bone);
        ASSERT_NE(weights, nullptr);
        // One weight per point, also for points the bone does not move.
        EXPECT_EQ(weights->values.size(), 10u);
        EXPECT_EQ(halvex::ReadReal(bone->settings, halvex::kBoneStrength, 0), 1.0f);
    }

    // The file turns the second joint about z: 12 keys half a second apart.
    const std::vector<halvex::TransformKey>& track = bones[1]->track;
    ASSERT_EQ(track.size(), 12u);
    // The z parts of the quaternions, which are sines of half the angle: 0.383 belongs to a turn
    // of 45 degrees and 0.707 to one of 90.
    const float turns[] = {0, 0.383f, 0.707f, 0.707f, 0.383f, 0, 0, -0.383f, -0.707f, -0.707f, -0.383f, 0};
    for (std::size_t i = 0; i < track.size(); ++i) {
        EXPECT_NEAR(track[i].time, 0.5f * static_cast<float>(i), 1e-5f) << i;
        // Signs are left out, since a quaternion and its negative describe the same turn. The w
        // part follows from the unit length: for z = 0.383 it is about 0.924.
        EXPECT_NEAR(std::fabs(track[i].rotation.z), std::fabs(turns[i]), 1e-3f) << i;
        EXPECT_NEAR(std::fabs(track[i].rotation.w), std::sqrt(1 - turns[i] * turns[i]), 1e-3f) << i;
    }
    EXPECT_EQ(halvex::ReadLong(document->settings, halvex::kDocumentFrameRate, 0), halvex::kImportFrameRate);
}

TEST_F(SceneImport, TexturedBoxWithItsMaterialAndCoordinates) {
    IMPORT_OR_SKIP("glTF2/BoxTexcoords-glTF/boxTexcoords.gltf");
    const std::vector<Element*> meshes = OfType(*document, halvex::kTypePolygonObject);
    ASSERT_EQ(meshes.size(), 1u);
    const Element& box = *meshes.front();
    const std::size_t polygons = halvex::FindTag(box, halvex::kTypePolygonTag)->polygons.size();
    EXPECT_EQ(polygons, 12u);
    // Six sides with four corners of their own give 24 points, where a box with shared corners
    // would have 8.
    EXPECT_EQ(halvex::PointCount(box), 24);
    const Element* coordinates = halvex::FindTag(box, halvex::kTypeUvwTag);
    ASSERT_NE(coordinates, nullptr);
    // The corner lists run alongside the polygons, one record for each.
    EXPECT_EQ(coordinates->corners.size(), polygons);

    const Element* texture = halvex::FindTag(box, halvex::kTypeTextureTag);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->link, nullptr);
    // The tag points at the document's own material, not at a copy.
    EXPECT_EQ(texture->link, halvex::FirstMaterial(*document));
    const halvex::Channel* color = halvex::FindChannel(*texture->link, halvex::kChannelColor);
    ASSERT_NE(color, nullptr);
    EXPECT_TRUE(color->enabled);
}

TEST_F(SceneImport, CamerasAndLights) {
    {
        IMPORT_OR_SKIP("Collada/cameras.dae");
        const std::vector<Element*> cameras = OfType(*document, halvex::kTypeCamera);
        ASSERT_EQ(cameras.size(), 3u);
        for (const Element* camera : cameras) EXPECT_GT(camera->camera.focalLength, 0) << "camera";
        EXPECT_EQ(document->view->sceneCamera, cameras.front());
        // The first stands at x = 10 of its parent and looks at its origin (the file's cameras look
        // down their negative z axis, the host's down the positive one).
        const halvex::Matrix3x4& first = cameras[0]->Local();
        EXPECT_NEAR(first.offset.x, 10, 1e-4);
        EXPECT_NEAR(first.zAxis.x, -1, 1e-6);
        EXPECT_NEAR(first.yAxis.y, 1, 1e-6);
        // The second is orthographic, 6 wide at 16:9: it sees a height of 3.375.
        EXPECT_EQ(cameras[0]->camera.projection, 0);
        EXPECT_EQ(cameras[1]->camera.projection, halvex::kProjectionParallel);
        // Dividing by the zoom gives the height that is seen: 6 / (16 / 9) = 3.375.
        EXPECT_NEAR(halvex::kParallelViewHeight / cameras[1]->camera.zoom, 3.375, 1e-3);
        // The file gives a horizontal angle, and half a picture width of 18 over the tangent of
        // half the angle gives the focal length: 18 / tan(24.57 degrees) is about 39.4.
        EXPECT_NEAR(cameras[0]->camera.focalLength, 18 / std::tan(49.13434 / 2 * M_PI / 180), 1e-3);
        // Freed and cleared here so that the next import does not overwrite the only pointer to
        // it.
        halvex::FreeElement(document_);
        document_ = nullptr;
    }
    {
        IMPORT_OR_SKIP("glTF2/cameras/Cameras.gltf");
        const std::vector<Element*> cameras = OfType(*document, halvex::kTypeCamera);
        ASSERT_EQ(cameras.size(), 2u);
        for (const Element* camera : cameras) {
            const halvex::Matrix3x4 placed = halvex::GlobalMatrix(*camera);
            EXPECT_NEAR(placed.offset.z, -3, 1e-5) << "once the node's translation";
            EXPECT_NEAR(placed.zAxis.z, 1, 1e-6) << "toward the plane at the origin";
        }
        EXPECT_EQ(cameras[1]->camera.projection, halvex::kProjectionParallel);
        EXPECT_NEAR(halvex::kParallelViewHeight / cameras[1]->camera.zoom, 2, 1e-4);
        halvex::FreeElement(document_);
        document_ = nullptr;
    }
    IMPORT_OR_SKIP("Collada/lights.dae");
    const std::vector<Element*> lights = OfType(*document, halvex::kTypeLight);
    EXPECT_FALSE(lights.empty());
    for (const Element* light : lights) {
        // The fallback of -1 fails the check, so a light that lacks the value is noticed; the kind
        // below works the same way.
        EXPECT_GE(halvex::ReadReal(light->settings, halvex::kLightBrightness, -1), 0);
        const int32_t kind = halvex::ReadLong(light->settings, halvex::kLightKind, -1);
        EXPECT_TRUE(kind == halvex::kLightPoint || kind == halvex::kLightSpot || kind == halvex::kLightDistant);
        // The file's lights, unturned in their nodes, shine down their negative z axis: the host's
        // down its positive one.
        if (kind != halvex::kLightPoint) {
            EXPECT_NEAR(light->Local().zAxis.z, 1, 1e-6);
        }
    }
}

// Makes the first allocation of an import fail, then the second and so on, until an import gets
// through. Each failed one has to report the shortage and leave as many objects and blocks as
// before.
TEST_F(SceneImport, ShortMemoryLeavesNoPartialDocument) {
    IMPORT_OR_SKIP("glTF2/simple_skin/simple_skin.gltf");
    // The first import only shows that the model is there. It is freed before the counts are
    // taken, so they describe the state without a document.
    halvex::FreeElement(document_);
    document_ = nullptr;
    const std::string path = (kModels / "glTF2/simple_skin/simple_skin.gltf").string();
    const int64_t objects = host().LiveObjects();
    const std::size_t blocks = host().LiveBlocks();
    for (uint64_t n = 1;; ++n) {
        host().FailNthAllocation(n);
        std::string error;
        Element* imported = halvex::ImportScene(path, error);
        // Switched off right after the import, so that the checks and the freeing below run with
        // normal memory.
        host().FailNthAllocation(0);
        // Success means that the import came through with the n-th allocation set to fail, so
        // there is no later step left to try.
        if (imported) {
            halvex::FreeElement(imported);
            break;
        }
        EXPECT_NE(error.find("memory"), std::string::npos) << n << ": " << error;
        EXPECT_EQ(host().LiveObjects(), objects) << n;
        EXPECT_EQ(host().LiveBlocks(), blocks) << n;
    }
}

// The material named by its object's texture tag.
const Element* MaterialOf(const Element& object) {
    // Gives null for an object without a texture tag as well as for a tag without a material.
    const Element* tag = halvex::FindTag(object, halvex::kTypeTextureTag);
    return tag ? tag->link : nullptr;
}

// Follows the document's chain of materials and gives the first with the name, or null.
const Element* MaterialNamed(const Element& document, const std::u16string& name) {
    for (const Element* material = halvex::FirstMaterial(document); material; material = material->next)
        if (material->name == name) return material;
    return nullptr;
}

// Pictures named with Windows separators or in another folder are loaded into their channels; the
// channel keeps the name as the scene writes it. A picture the scene holds itself is sampled.
TEST_F(SceneImport, ChannelsHoldThePicturesTheSceneNames) {
    {
        IMPORT_OR_SKIP("OBJ/spider.obj");
        const Element* skin = MaterialNamed(*document, u"Skin");
        ASSERT_NE(skin, nullptr);
        const halvex::Channel* colour = halvex::FindChannel(*skin, halvex::kChannelColor);
        ASSERT_TRUE(colour && colour->picture);
        EXPECT_EQ(colour->picture->width, 250);
        // The backslash stays in the stored name although the picture was found under a path of
        // this system.
        EXPECT_EQ(halvex::ReadText(colour->settings, halvex::kChannelTexture), ".\\wal67ar_small.jpg");
        EXPECT_EQ(halvex::ReadLong(colour->settings, halvex::kChannelComputed, 0), 0);

        // The channel samples its picture, repeated across the texture plane, the top row at v = 0.
        halvex::HostChannel* handle = reinterpret_cast<halvex::HostChannel*>(const_cast<halvex::Channel*>(colour));
        const auto sample = host().Block7950()->Channel()->Get<halvex::channel::Sample>();
        // The second point lies one repeat away in both directions: 1.25 - 1 = 0.25 and -0.5 + 1 =
        // 0.5. Both therefore have to give the same pixel.
        for (const halvex::Vector3Value point : {halvex::Vector3Value{0.25f, 0.5f, 0}, {1.25f, -0.5f, 0}}) {
            halvex::Vector3Value result{};
            sample(&result, handle, 0, &point, nullptr, nullptr, 0, 1, 0, 1.0f);
            // A quarter of the width of 250 is 62.5, which falls into column 62. Half of the
            // height gives row 125, counted from the top.
            const uint8_t* pixel = colour->picture->Pixel(62, 125);
            EXPECT_FLOAT_EQ(result.x, pixel[0] / 255.0f);
            EXPECT_FLOAT_EQ(result.z, pixel[2] / 255.0f);
        }
        halvex::FreeElement(document_);
        document_ = nullptr;
    }
    {
        IMPORT_OR_SKIP("Collada/kwxport_test_vcolors.dae");
        const Element* top = MaterialNamed(*document, u"top");
        ASSERT_NE(top, nullptr);
        const halvex::Channel* colour = halvex::FindChannel(*top, halvex::kChannelColor);
        ASSERT_TRUE(colour && colour->picture);
        EXPECT_EQ(colour->picture->height, 256);
        halvex::FreeElement(document_);
        document_ = nullptr;
    }
    IMPORT_OR_SKIP("glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf");
    const std::vector<Element*> boxes = OfType(*document, halvex::kTypePolygonObject);
    ASSERT_EQ(boxes.size(), 1u);
    const halvex::Channel* colour = halvex::FindChannel(*MaterialOf(*boxes[0]), halvex::kChannelColor);
    ASSERT_TRUE(colour && colour->picture);
    EXPECT_EQ(colour->picture->width, 211);
    // Assimp names a picture inside the scene by a star and its index. No file belongs to that
    // name, so the channel is marked as computed, unlike the spider's.
    EXPECT_EQ(halvex::ReadText(colour->settings, halvex::kChannelTexture), "*0");
    EXPECT_EQ(halvex::ReadLong(colour->settings, halvex::kChannelComputed, 0), 1);
}

TEST_F(SceneImport, PicturesThatCannotBeHadAreToldAndTheColourStays) {
    const std::string path = (kModels / "Collada/regr01.dae").string();
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "the test models are not installed";
    std::string error;
    std::vector<std::string> warnings;
    // Calls the import directly, since the fixture's helper does not collect warnings.
    document_ = halvex::ImportScene(path, error, &warnings);
    ASSERT_NE(document_, nullptr) << error;
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front(), "the picture \"default.png\" of material \"Doer\" is missing; the material keeps its colour");
    const halvex::Channel* colour = halvex::FindChannel(*MaterialNamed(*document_, u"Doer"), halvex::kChannelColor);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->picture, nullptr);
    // The missing picture does not switch the channel off, so the colour still shows.
    EXPECT_TRUE(colour->enabled);
}

// A picture with alpha gives the material an alpha channel that takes the picture's alpha.
TEST_F(SceneImport, APictureWithAlphaFillsTheAlphaChannel) {
    testing_support::TempFolder folder;
    halvex::Image picture = halvex::Image::Blank(2, 1, true);
    // Two different values, so a swap of the pixels or one value for both would show. PNG loses
    // nothing, so they come back exactly.
    picture.alpha = {40, 220};
    ASSERT_TRUE(halvex::SaveImageFile(picture, folder.File("leaf.png")));
    folder.Write("leaf.obj", "mtllib leaf.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                             "usemtl Leaf\nf 1/1 2/2 3/3\n");
    folder.Write("leaf.mtl", "newmtl Leaf\nKd 1 1 1\nmap_Kd leaf.png\n");
    std::string error;
    document_ = halvex::ImportScene(folder.File("leaf.obj"), error);
    ASSERT_NE(document_, nullptr) << error;
    const Element* leaf = MaterialNamed(*document_, u"Leaf");
    ASSERT_NE(leaf, nullptr);
    const halvex::Channel* alpha = halvex::FindChannel(*leaf, halvex::kChannelAlpha);
    ASSERT_TRUE(alpha && alpha->enabled && alpha->picture);
    // The alpha becomes a grey picture: 40 turns into 40, 40, 40 and 220 into 220, 220, 220.
    EXPECT_EQ(alpha->picture->rgb, (std::vector<uint8_t>{40, 40, 40, 220, 220, 220}));
    EXPECT_EQ(halvex::ReadText(alpha->settings, halvex::kChannelTexture), "leaf.png");
    EXPECT_EQ(halvex::ReadLong(leaf->settings, halvex::kMaterialAlphaFromImage, 0), 1);
}

TEST(TextureFiles, NamesAreFoundBesideTheSceneWhateverTheirSeparators) {
    testing_support::TempFolder folder;
    std::filesystem::create_directories(folder.File("scene/maps"));
    std::filesystem::create_directories(folder.File("scene/tex"));
    std::filesystem::create_directories(folder.File("shared"));
    // The content does not matter, as the search looks for files by name and does not read
    // pictures.
    for (const char* file : {"scene/maps/wood.jpg", "scene/tex/stone.png", "scene/rock.tga", "shared/sky.bmp"})
        folder.Write(file, "x");
    const std::string scene = folder.File("scene");
    // A relative name is followed from the scene's folder, with backslashes read as slashes, and
    // an absolute path that exists is used as it is. For a path from another machine the last part
    // is looked for beside the scene and in its tex folder. A folder, a missing file and an empty
    // name give an empty result.
    const struct {
        std::string name, found;
    } cases[] = {
        {".\\maps\\wood.jpg", "scene/maps/wood.jpg"},
        {"maps/wood.jpg", "scene/maps/wood.jpg"},
        {"C:\\art\\stone.png", "scene/tex/stone.png"},
        {"D:\\work\\rock.tga", "scene/rock.tga"},
        {"..\\shared\\sky.bmp", "shared/sky.bmp"},
        {folder.File("shared/sky.bmp"), "shared/sky.bmp"},
        {"maps\\gone.jpg", ""},
        {"maps", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::string expected = c.found.empty() ? "" : folder.File(c.found);
        EXPECT_EQ(halvex::FindTextureFile(scene, c.name), expected) << c.name;
    }
}

TEST_F(SceneImport, UnreadableFilesGiveAnErrorAndNoDocument) {
    testing_support::TempFolder folder;
    // The text breaks off before its brackets are closed, so it is not valid JSON.
    folder.Write("broken.gltf", "{ \"asset\": { \"version\": \"2.0\" }, \"nodes\": [ { \"mesh\": 7 } ] ");
    for (const std::string& path : {folder.File("missing.obj"), folder.File("broken.gltf")}) {
        std::string error;
        EXPECT_EQ(halvex::ImportScene(path, error), nullptr) << path;
        // The path has to be in the message, so the user can tell which file it is about.
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

// The triangles of a concave polygon of 66 corners all face its side and cover it once: their
// areas add up to the area of their sum.
TEST_F(SceneImport, ConcavePolygonsBecomeTrianglesThatCoverThemOnce) {
    IMPORT_OR_SKIP("OBJ/concave_polygon.obj");
    const std::vector<Element*> meshes = OfType(*document, halvex::kTypePolygonObject);
    ASSERT_EQ(meshes.size(), 1u);
    const std::vector<halvex::Vector3Value>& points = halvex::FindTag(*meshes[0], halvex::kTypePointTag)->points;
    const std::vector<halvex::PolygonRecord>& polygons = halvex::FindTag(*meshes[0], halvex::kTypePolygonTag)->polygons;
    // A polygon of n corners splits into n - 2 triangles, here 66 - 2 = 64.
    EXPECT_EQ(polygons.size(), 64u);
    std::vector<halvex::Vector3Value> normals;
    halvex::Vector3Value sum{0, 0, 0};
    float areas = 0;
    for (const halvex::PolygonRecord& p : polygons) {
        // Polygons have room for four corners; a triangle repeats its third as the fourth.
        ASSERT_EQ(p.c, p.d);
        normals.push_back(halvex::Cross(halvex::Subtract(points[p.b], points[p.a]),
                                        halvex::Subtract(points[p.c], points[p.a])));
        sum = halvex::Add(sum, normals.back());
        // The cross product is twice as long as the triangle's area is large. The factor is the
        // same in both sums, so it can stay.
        areas += halvex::Length(normals.back());
    }
    // A sum of vectors is as long as their lengths together only when they point the same way. A
    // triangle turned over would shorten the sum and part the two numbers.
    EXPECT_NEAR(areas, halvex::Length(sum), 1e-5f * areas);
    for (const halvex::Vector3Value& n : normals) EXPECT_GE(halvex::Dot(n, sum), 0);
}

// An X frame skinned to itself is a bone; its mesh stands beside it, where the export finds the
// bone, weighted to it.
TEST_F(SceneImport, AMeshSkinnedToItsOwnNodeStandsBesideTheBone) {
    // The same cube as text, as binary and compressed, so the three files have to give the same
    // result.
    for (const char* model : {"X/test_cube_text.x", "X/test_cube_binary.x", "X/test_cube_compressed.x"}) {
        SCOPED_TRACE(model);
        // Frees the document of the round before, which Import would otherwise overwrite.
        halvex::FreeElement(document_);
        document_ = nullptr;
        IMPORT_OR_SKIP(model);
        const std::vector<Element*> bones = OfType(*document, halvex::kTypeBone);
        const std::vector<Element*> meshes = OfType(*document, halvex::kTypePolygonObject);
        ASSERT_EQ(bones.size(), 1u);
        ASSERT_EQ(meshes.size(), 1u);
        EXPECT_EQ(bones[0]->name, u"Cube");
        EXPECT_EQ(meshes[0]->parent, bones[0]->parent);
        // The mesh comes directly before the bone in the same chain of siblings.
        EXPECT_EQ(meshes[0]->next, bones[0]);
        EXPECT_EQ(halvex::FindTag(*meshes[0], halvex::kTypePolygonTag)->polygons.size(), 12u);
        const Element* weights = halvex::FindWeightTag(*meshes[0], *bones[0]);
        ASSERT_NE(weights, nullptr);
        EXPECT_EQ(weights->values.size(), 24u);
        ExpectBoundAsTheFileBindsThem(model, *meshes[0], bones);
    }
}

// A skin that names bones its file's hierarchy lacks gets them at their bind pose, and says so.
TEST_F(SceneImport, BonesASkinNamesButTheFileLacksAreAddedAndTold) {
    const std::filesystem::path path = kModels / "X/anim_test.x";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "the test models are not installed";
    std::string error;
    std::vector<std::string> warnings;
    document_ = halvex::ImportScene(path.string(), error, &warnings);
    ASSERT_NE(document_, nullptr) << error;
    size_t told = 0;
    // Each warning that begins and goes on as expected adds one; other warnings may stand between
    // them.
    for (const std::string& warning : warnings)
        told += warning.find("the skin of \"pCylinder1\" names the bone ") == 0 &&
                warning.find("which the scene's hierarchy does not hold: it is added at its bind pose") != std::string::npos;
    EXPECT_EQ(told, 2u);
    const std::vector<Element*> meshes = OfType(*document_, halvex::kTypePolygonObject);
    const std::vector<Element*> bones = OfType(*document_, halvex::kTypeBone);
    ASSERT_EQ(meshes.size(), 1u);
    ExpectBoundAsTheFileBindsThem("X/anim_test.x", *meshes[0], bones);
}

// The Half-Life reader lists every bone below one node and names its parent bone apart; each bone
// comes in below its parent, which its transform is relative to.
TEST_F(SceneImport, HalfLifeBonesStandBelowTheirParents) {
    IMPORT_OR_SKIP("MDL/MDL (HL1)/man.mdl");
    const std::vector<Element*> bones = OfType(*document, halvex::kTypeBone);
    // A missing bone gives (none) and a bone without a parent an empty name, so a failure shows
    // which of the two happened.
    const auto parentOf = [&](const std::u16string& name) -> std::u16string {
        for (const Element* bone : bones)
            if (bone->name == name) return halvex::VisibleParent(*bone) ? halvex::VisibleParent(*bone)->name : u"";
        return u"(none)";
    };
    EXPECT_EQ(parentOf(u"Pelvis"), u"Root");
    EXPECT_EQ(parentOf(u"RightLeg"), u"Pelvis");
    EXPECT_EQ(parentOf(u"Neck"), u"Spine");
}

// A skin's bind pose that is no number leaves its bone at its own pose, and the weight maps stay
// numbers: a triangle skinned to one joint whose inverse bind matrix is all NaN.
TEST_F(SceneImport, ABindPoseThatIsNoNumberLeavesTheBoneAtItsPose) {
    testing_support::TempFolder folder;
    std::string buffer;
    // Appends the raw bytes of the values; the offsets in the JSON below depend on the order and
    // sizes of these calls.
    const auto put = [&buffer](const auto& values) {
        buffer.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(values[0]));
    };
    put(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
    // Three indices take 6 bytes. The fourth number is padding that brings the joints to an offset
    // divisible by 4: 36 + 8 = 44.
    put(std::vector<uint16_t>{0, 1, 2, 0});
    // Four joint numbers of one byte for each of three points. All are 0, the skin's first joint,
    // and the weights that follow give it the full 1.
    put(std::vector<uint8_t>(12, 0));
    put(std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    put(std::vector<float>(16, std::nanf("")));
    folder.Write("nan.bin", buffer);
    // The views follow the buffer: positions at 0, indices at 36, joints at 44, weights at 56 and
    // the matrix at 104, which ends at 104 + 64 = 168.
    folder.Write("nan.gltf", R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
      "nodes": [{"name": "Body", "mesh": 0, "skin": 0}, {"name": "Joint", "translation": [0, 2, 0]}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 2, "WEIGHTS_0": 3}, "indices": 1}]}],
      "skins": [{"joints": [1], "inverseBindMatrices": 4}],
      "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
        {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
        {"bufferView": 2, "componentType": 5121, "count": 3, "type": "VEC4"},
        {"bufferView": 3, "componentType": 5126, "count": 3, "type": "VEC4"},
        {"bufferView": 4, "componentType": 5126, "count": 1, "type": "MAT4"}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6},
        {"buffer": 0, "byteOffset": 44, "byteLength": 12}, {"buffer": 0, "byteOffset": 56, "byteLength": 48},
        {"buffer": 0, "byteOffset": 104, "byteLength": 64}],
      "buffers": [{"byteLength": 168, "uri": "nan.bin"}]})");
    std::string error;
    document_ = halvex::ImportScene(folder.File("nan.gltf"), error);
    ASSERT_NE(document_, nullptr) << error;
    const std::vector<Element*> bones = OfType(*document_, halvex::kTypeBone);
    const std::vector<Element*> meshes = OfType(*document_, halvex::kTypePolygonObject);
    ASSERT_EQ(bones.size(), 1u);
    ASSERT_EQ(meshes.size(), 1u);
    const halvex::Vector3Value rest = halvex::ReadVector(bones[0]->settings, halvex::kBonePosition, {});
    // The joint's node is moved by 2 along y, and this stands in for the bind pose that cannot be
    // used.
    EXPECT_EQ(rest.y, 2.0f) << "the joint's own pose";
    const Element* weights = halvex::FindWeightTag(*meshes[0], *bones[0]);
    ASSERT_NE(weights, nullptr);
    for (const float value : weights->values) EXPECT_TRUE(std::isfinite(value));
}

// A file of a skeleton's motion only holds no geometry: its bones come without the mesh the
// reader draws them with.
TEST_F(SceneImport, MotionFilesGiveTheirBonesWithoutAStandInMesh) {
    IMPORT_OR_SKIP("BVH/01_01.bvh");
    EXPECT_TRUE(OfType(*document, halvex::kTypePolygonObject).empty());
    const std::vector<Element*> bones = OfType(*document, halvex::kTypeBone);
    EXPECT_GT(bones.size(), 30u);
    // Some bones may have no keys; one with a track is enough to show that the motion came along.
    EXPECT_TRUE(std::any_of(bones.begin(), bones.end(), [](const Element* bone) { return !bone->track.empty(); }));
}

// Nodes the file leaves unnamed get the names the host gives new objects.
TEST_F(SceneImport, UnnamedNodesGetTheHostsNames) {
    IMPORT_OR_SKIP("FBX/cubes_nonames.fbx");
    const std::vector<Element*> meshes = OfType(*document, halvex::kTypePolygonObject);
    ASSERT_EQ(meshes.size(), 4u);
    // The four names are equal: the import does not number them to keep them apart.
    for (const Element* mesh : meshes) EXPECT_EQ(mesh->name, u"Polygon");
}

}  // namespace

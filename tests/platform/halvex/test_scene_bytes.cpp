// A scene carried between processes in bytes comes back with every value the import reads, and
// damaged bytes are refused.
#include <gtest/gtest.h>

#include <assimp/scene.h>

#include <assimp/Importer.hpp>
#include <cstring>
#include <memory>
#include <string>

#include "scene_bytes.h"

namespace {

// A scene of two named meshes, two embedded textures named by their files, a light of every kind
// and a parallel camera, with values the binary format alone would lose.
std::unique_ptr<aiScene> SceneWithEverything() {
    // The scene owns what is hung into it and deletes it in its destructor, so the parts are made
    // with new and not freed here.
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("root");
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial*[1]{new aiMaterial};
    scene->mNumMeshes = 2;
    scene->mMeshes = new aiMesh*[2];
    for (unsigned m = 0; m < 2; ++m) {
        aiMesh* mesh = scene->mMeshes[m] = new aiMesh;
        // One name holds a letter of two bytes and the other is empty: lengths count bytes, and a
        // mesh without a name still needs its place in the list.
        mesh->mName.Set(m == 0 ? "Ärmel" : "");
        mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        mesh->mNumVertices = 3;
        // The last z is 0.25 for the first mesh and 1.25 for the second, so meshes that changed
        // places would be noticed.
        mesh->mVertices = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0, 1.5f, m + 0.25f}};
        mesh->mNumFaces = 1;
        mesh->mFaces = new aiFace[1];
        mesh->mFaces[0].mNumIndices = 3;
        mesh->mFaces[0].mIndices = new unsigned[3]{0, 1, 2};
    }
    scene->mNumTextures = 2;
    scene->mTextures = new aiTexture*[2]{new aiTexture, new aiTexture};
    scene->mTextures[0]->mFilename.Set("maps/skin.png");
    // The height stays 0, which is how assimp marks a compressed picture; the width then counts
    // bytes, not texels.
    scene->mTextures[0]->mWidth = 5;  // bytes of a compressed picture
    std::strcpy(scene->mTextures[0]->achFormatHint, "png");
    scene->mTextures[0]->pcData = reinterpret_cast<aiTexel*>(new char[5]{1, 2, 3, 4, 5});
    scene->mTextures[1]->mFilename.Set("eyes.bmp");
    scene->mTextures[1]->mWidth = 2;  // texels
    scene->mTextures[1]->mHeight = 1;
    scene->mTextures[1]->pcData = new aiTexel[2]{{1, 2, 3, 4}, {5, 6, 7, 8}};
    const aiLightSourceType kinds[] = {aiLightSource_DIRECTIONAL, aiLightSource_POINT, aiLightSource_SPOT,
                                       aiLightSource_AMBIENT, aiLightSource_AREA};
    scene->mNumLights = 5;
    scene->mLights = new aiLight*[5];
    // The values differ from light to light, so one light's values cannot pass for another's. They
    // are sums and products of small powers of two, which floats hold exactly, so the test can
    // compare them without a tolerance.
    for (unsigned i = 0; i < 5; ++i) {
        aiLight* light = scene->mLights[i] = new aiLight;
        light->mName.Set("light" + std::to_string(i));
        light->mType = kinds[i];
        light->mDirection = aiVector3D(0, 0, -1);
        light->mColorDiffuse = aiColor3D(0.5f, 0.25f, i);
        light->mAttenuationConstant = 0.5f + i;
        light->mAttenuationLinear = 0.125f * i;
        light->mAttenuationQuadratic = 0.0625f * i;
        light->mAngleInnerCone = 0.25f + i;
        light->mAngleOuterCone = 0.75f + i;
        light->mSize = aiVector2D(2 + i, 3 + i);
    }
    scene->mNumCameras = 1;
    scene->mCameras = new aiCamera*[1]{new aiCamera};
    scene->mCameras[0]->mName.Set("front");
    scene->mCameras[0]->mHorizontalFOV = 0.5f;
    scene->mCameras[0]->mAspect = 1.5f;
    // A width other than 0 is what makes the camera a parallel one.
    scene->mCameras[0]->mOrthographicWidth = 7.5f;
    return scene;
}

// Packs the scene, unpacks it and compares the result with the original, which is kept alive for
// that.
TEST(SceneBytes, ASceneComesBackWithWhatTheBinaryFormatLeavesOut) {
    const std::unique_ptr<aiScene> scene = SceneWithEverything();
    std::string bytes, error;
    ASSERT_TRUE(halvex::PackScene(*scene, bytes, error)) << error;
    // The importer owns the scene it gives back, so it has to live as long as that scene is used.
    Assimp::Importer importer;
    const aiScene* back = halvex::UnpackScene(importer, bytes, error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(error, "");
    ASSERT_EQ(back->mNumMeshes, 2u);
    EXPECT_STREQ(back->mMeshes[0]->mName.C_Str(), "Ärmel");
    EXPECT_EQ(back->mMeshes[1]->mName.length, 0u);
    EXPECT_EQ(back->mMeshes[1]->mVertices[2], aiVector3D(0, 1.5f, 1.25f));
    ASSERT_EQ(back->mNumTextures, 2u);
    EXPECT_STREQ(back->mTextures[0]->mFilename.C_Str(), "maps/skin.png");
    EXPECT_STREQ(back->mTextures[1]->mFilename.C_Str(), "eyes.bmp");
    // The lookup has to give the very texture in the list, which needs its file name put back.
    EXPECT_EQ(back->GetEmbeddedTexture("maps/skin.png"), back->mTextures[0]) << "found by its file as in the file";
    EXPECT_EQ(std::memcmp(back->mTextures[0]->pcData, scene->mTextures[0]->pcData, 5), 0);
    EXPECT_EQ(back->mTextures[1]->pcData[1], (aiTexel{5, 6, 7, 8}));
    ASSERT_EQ(back->mNumLights, 5u);
    for (unsigned i = 0; i < 5; ++i) {
        const aiLight& sent = *scene->mLights[i];
        const aiLight& light = *back->mLights[i];
        SCOPED_TRACE(sent.mName.C_Str());
        EXPECT_EQ(light.mName, sent.mName);
        EXPECT_EQ(light.mType, sent.mType);
        EXPECT_EQ(light.mColorDiffuse, sent.mColorDiffuse);
        EXPECT_EQ(light.mAttenuationConstant, sent.mAttenuationConstant);
        EXPECT_EQ(light.mAttenuationLinear, sent.mAttenuationLinear);
        EXPECT_EQ(light.mAttenuationQuadratic, sent.mAttenuationQuadratic);
        EXPECT_EQ(light.mAngleInnerCone, sent.mAngleInnerCone);
        EXPECT_EQ(light.mAngleOuterCone, sent.mAngleOuterCone);
        EXPECT_EQ(light.mSize, sent.mSize);
    }
    ASSERT_EQ(back->mNumCameras, 1u);
    EXPECT_EQ(back->mCameras[0]->mOrthographicWidth, 7.5f);
    EXPECT_EQ(back->mCameras[0]->mHorizontalFOV, 0.5f);
    EXPECT_EQ(back->mCameras[0]->mAspect, 1.5f);
}

// Starts from good bytes and damages one thing per case, so that each refusal has one cause.
TEST(SceneBytes, DamagedBytesAreRefused) {
    std::string bytes, error;
    ASSERT_TRUE(halvex::PackScene(*SceneWithEverything(), bytes, error)) << error;
    // Close to the largest 32-bit number: added to an offset of 16 it gives exactly 2^32, which
    // wraps to 0 in 32 bits. A bounds check on such a sum would let it through.
    const uint32_t huge = 0xFFFFFFF0u;
    std::string hugeCount = bytes, longName = bytes, fewerMeshes = bytes;
    // The bytes begin with 32-bit counts, the meshes' at 0 and the lights' at 8. The names follow
    // at 16, each with its length in front.
    hugeCount.replace(8, 4, reinterpret_cast<const char*>(&huge), 4);    // lights
    longName.replace(16, 4, reinterpret_cast<const char*>(&huge), 4);    // the first mesh's name
    const uint32_t one = 1;
    fewerMeshes.replace(0, 4, reinterpret_cast<const char*>(&one), 4);  // the names say one mesh, assimp two:
    // The first name takes 4 bytes for its length and 6 for its text, so the second begins at 16 +
    // 4 + 6 = 26 and is just a length of 0. With it gone the rest stays in step, and the mismatch
    // between the two mesh counts is what is left to notice.
    fewerMeshes.erase(16 + 4 + std::string("Ärmel").size(), 4);           // the second, empty name left out
    // The shortened ones end before the first byte, inside the counts, and at 30, right behind the
    // second mesh's name.
    const std::string cases[] = {"", bytes.substr(0, 10), bytes.substr(0, 30), hugeCount, longName, fewerMeshes};
    for (const std::string& damaged : cases) {
        Assimp::Importer importer;
        EXPECT_EQ(halvex::UnpackScene(importer, damaged, error), nullptr) << damaged.size();
        // Position 0 means that the message begins with these words; more may follow.
        EXPECT_EQ(error.find("the scene's bytes are damaged"), 0u) << error;
    }
}

}  // namespace

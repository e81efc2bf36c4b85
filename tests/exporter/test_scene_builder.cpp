/*
 * Creates models, lights, styles, materials, shaders, textures, views and motions through the
 * export scene and reads them back from its palettes and interfaces. The fixture supplies the
 * scene and a host whose allocations can be made to fail on demand. Most creation calls hand out a
 * reference as well as a palette index, and the tests release those references while the scene
 * keeps its own until it is released. Name handling runs through many of the tests: repeated names
 * are numbered, shared or replaced depending on the kind of entry and the flags passed. The motion
 * tests go furthest, from a modifier chain on a resource to the play entry on its node.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exporter/export_scene_context.h"
#include "scx/animation/skeleton_interfaces.h"
#include "scx/animation/skeleton_mixer.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/foundation/image_tools_interface.h"
#include "scx/scene/light_node.h"
#include "scx/scene/light_resource.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/mixer_construct.h"
#include "scx/scene/model_node.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/motion_resource.h"
#include "scx/scene/shader_lit_texture.h"
#include "scx/scene/style.h"
#include "scx/scene/texture_object_interface.h"
#include "scx/scene/texture_source_interfaces.h"
#include "scx/scene/view_interface.h"
#include "export_scene_fixture.h"
#include "support/host_fixture.h"

namespace {

// Adds the export scene to the host fixture, so a test can use `exportScene` and `host()`
// together.
class SceneBuilderTest : public WithExportScene<testing_support::HostTest> {
protected:
    // Creates a model resource bound to the scene graph; the caller owns the returned reference.
    // Expectations are used instead of assertions because a fatal assertion needs a function
    // returning void.
    scx::ModelResourceInterface* NewModelResource(bool withModelData) {
        scx::ModelResourceInterface* resource = nullptr;
        EXPECT_EQ(scx::CreateComponent(scx::clsid::CSCXModelResource, &resource), scx::ResultOk);
        EXPECT_EQ(resource->Initialize(exportScene.GetSceneGraph()), scx::ResultOk);
        if (withModelData) {
            scx::ModelDataInterface* data = nullptr;
            EXPECT_EQ(scx::CreateComponent(scx::clsid::CSCXModelData, &data), scx::ResultOk);
            resource->SetModelData(data);
            // Drops only the local reference. The resource goes on using the data, as the style
            // test shows when it adds a style to it.
            data->Release();
        }
        return resource;
    }

};

std::string EntryName(scx::PaletteInterface* palette, uint32_t index) {
    char name[256] = {};
    // `size` goes in as the capacity of the buffer. The buffer starts zeroed, so a name that could
    // not be read comes back as an empty string.
    uint32_t size = sizeof name;
    // Accepts every non-negative code, since success need not be exactly ResultOk here.
    EXPECT_GE(palette->GetName(index, &size, name), 0);
    return name;
}

uint32_t EntryCount(scx::PaletteInterface* palette) {
    uint32_t count = 0;
    EXPECT_EQ(palette->GetCount(&count), scx::ResultOk);
    return count;
}

TEST_F(SceneBuilderTest, ModelsShareNamesCaseBlindAndTextIsRenamed) {
    scx::ModelResourceInterface* resource = NewModelResource(false);
    const struct {
        const char* name;
        const char* node;
    } cases[] = {{"Cube", "Cube"}, {"Cube", "Cube.1"}, {"cube", "cube.2"}, {"Text", "_text"}};
    // One resource serves all four nodes. The second "Cube" becomes "Cube.1", and "cube" counts as
    // the same name but keeps its own spelling, giving "cube.2". "Text" is not numbered but turned
    // into "_text".
    for (const auto& c : cases) {
        scx::ModelNodeInterface* model = nullptr;
        uint32_t index = 0;
        ASSERT_EQ(
            exportScene.CreateModelWithResource(c.name, resource, exportScene.GetSceneRoot(), &model, &index, true),
            scx::ResultOk);
        EXPECT_EQ(EntryName(exportScene.GetNodePalette(), index), c.node);
        int32_t modelIndex = -1;
        ASSERT_EQ(model->GetResourceIndex(&modelIndex), scx::ResultOk);
        scx::ComponentBase* entered = nullptr;
        ASSERT_EQ(exportScene.GetModelPalette()->GetResourcePtr(static_cast<uint32_t>(modelIndex), &entered),
                  scx::ResultOk);
        // Both sides are compared as ComponentBase pointers. Different interfaces of one object
        // may have different addresses, so `resource` is first asked for the same interface as the
        // palette's entry.
        scx::ComponentBase* expected = nullptr;
        ASSERT_EQ(resource->QueryInterface(&scx::IID_ComponentBase, reinterpret_cast<void**>(&expected)),
                  scx::ResultOk);
        EXPECT_EQ(entered, expected);
        entered->Release();
        expected->Release();
        scx::NodeInterface* parent = nullptr;
        ASSERT_EQ(model->GetParent(&parent), scx::ResultOk);
        EXPECT_EQ(parent, exportScene.GetSceneRoot());
        model->Release();
    }
    resource->Release();
}

TEST_F(SceneBuilderTest, LightHandsOutBothPartsOrNeither) {
    scx::LightNodeInterface* light = nullptr;
    scx::LightResourceInterface* resource = nullptr;
    ASSERT_EQ(exportScene.CreateLight("Lamp", exportScene.GetSceneRoot(), &light, &resource, true), scx::ResultOk);
    uint32_t lightIndex = 0;
    // The node refers to its resource by index in the light palette, so the name is looked up
    // through the node and not through `resource`.
    ASSERT_EQ(light->GetResourceIndex(&lightIndex), scx::ResultOk);
    EXPECT_EQ(EntryName(exportScene.GetLightPalette(), lightIndex), "Lamp");
    light->Release();
    resource->Release();

    // Every allocation in turn fails: a failure leaves both outputs null, whichever part was hit.
    bool sawFailure = false;
    for (uint64_t n = 1; n < 64; ++n) {
        host().FailNthAllocation(n);
        // The outputs start as non-null junk that is never dereferenced. Finding null after a
        // failure then proves that CreateLight cleared them itself.
        light = reinterpret_cast<scx::LightNodeInterface*>(&n);
        resource = reinterpret_cast<scx::LightResourceInterface*>(&n);
        const scx::ResultCode result = exportScene.CreateLight("Lamp", nullptr, &light, &resource, true);
        // Switches the failure off before any check runs, because the expectations and their
        // messages may allocate too.
        host().FailNthAllocation(0);
        if (scx::Succeeded(result)) {
            ASSERT_NE(light, nullptr);
            ASSERT_NE(resource, nullptr);
            light->Release();
            resource->Release();
            // A success after at least one failure is taken to mean that `n` has passed the last
            // allocation CreateLight makes, which ends the loop. A success before the first
            // failure just moves on to the next `n`; the bound of 64 stops the loop in any case.
            if (sawFailure) break;
            continue;
        }
        sawFailure = true;
        EXPECT_EQ(light, nullptr) << n;
        EXPECT_EQ(resource, nullptr) << n;
    }
    // Guards against a loop in which no allocation was ever hit and the null checks never ran.
    EXPECT_TRUE(sawFailure);
}

TEST_F(SceneBuilderTest, StylesLiveInTheModelDataAndNeedIt) {
    scx::ModelResourceInterface* bare = NewModelResource(false);
    bare->SetModelData(nullptr);
    // Non-zero start values, so that the zero index and the null style below are seen to be
    // written by the call.
    uint32_t index = 7;
    scx::StyleInterface* style = reinterpret_cast<scx::StyleInterface*>(&index);
    // A resource without model data is not an error: the call reports ResultOk but makes no style.
    // Callers must test the style pointer, not only the result.
    EXPECT_EQ(exportScene.CreateStyle("Cube", bare, 2, &index, &style), scx::ResultOk);
    EXPECT_EQ(style, nullptr);
    EXPECT_EQ(index, 0u);
    bare->Release();

    scx::ModelResourceInterface* resource = NewModelResource(true);
    ASSERT_EQ(exportScene.CreateStyle("Cube", resource, 3, &index, &style), scx::ResultOk);
    ASSERT_NE(style, nullptr);
    scx::StyleInterface* entered = nullptr;
    ASSERT_EQ(resource->GetStyle(index, &entered), scx::ResultOk);
    EXPECT_EQ(entered, style);
    // The style was made for 3 shaders, so 2 is the last valid slot. Starting from 9 shows that
    // the 0 read back was really stored there.
    uint32_t shader = 9;
    EXPECT_EQ(style->GetShaderID(2, &shader), scx::ResultOk);
    EXPECT_EQ(shader, 0u);
    entered->Release();
    style->Release();
    resource->Release();
}

TEST_F(SceneBuilderTest, MaterialFailuresArePrinted) {
    scx::MaterialResourceInterface* material = nullptr;
    uint32_t index = 0;
    ASSERT_EQ(exportScene.CreateMaterial("Steel", &material, &index, true), scx::ResultOk);
    EXPECT_EQ(EntryName(exportScene.GetMaterialPalette(), index), "Steel");
    material->Release();

    testing::internal::CaptureStdout();
    // The very first allocation fails, so the material component itself cannot be created. The
    // capture begins before this so that the message is caught.
    host().FailNthAllocation(1);
    const scx::ResultCode result = exportScene.CreateMaterial("Steel", &material, &index, false);
    // Must come before the captured text is fetched, since building that string allocates.
    host().FailNthAllocation(0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, scx::ResultOutOfMemory);
    // The whole message is compared, with its spelling, the space before the line break and the
    // line break itself, so any change of wording shows up here.
    EXPECT_EQ(printed, "Failed SCXCreateComponent(CID_SCXMaterialResource) : Line 1025 : Error : "
                       "Out of memory for creat component. \n");
}

TEST_F(SceneBuilderTest, MaterialShaderUsesTheMaterialChannelOnlyWithAMaterial) {
    scx::LitTextureShaderInterface* plain = nullptr;
    scx::LitTextureShaderInterface* shader = nullptr;
    uint32_t first = 0;
    uint32_t second = 0;
    // Id 0 stands for no material: this shader must not end up on the material channel alone,
    // while the one made with id 3 must. Both ask for the name "Steel", so the second is entered
    // as "Steel.1".
    ASSERT_EQ(exportScene.CreateMaterialShader("Steel", 0, &plain, &first, true), scx::ResultOk);
    ASSERT_EQ(exportScene.CreateMaterialShader("Steel", 3, &shader, &second, true), scx::ResultOk);
    EXPECT_EQ(EntryName(exportScene.GetShaderPalette(), second), "Steel.1");
    EXPECT_EQ(shader->GetMaterialId(), 3u);
    EXPECT_EQ(shader->GetChannels(), static_cast<uint32_t>(scx::kChannelMaterial));
    EXPECT_NE(plain->GetChannels(), static_cast<uint32_t>(scx::kChannelMaterial));
    plain->Release();
    shader->Release();
}

TEST_F(SceneBuilderTest, TexturesAreSharedByNameUnlessComputed) {
    const uint8_t pixels[2 * 2] = {10, 20, 30, 40};
    const uint32_t before = EntryCount(exportScene.GetTexturePalette());
    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_EQ(exportScene.CreateTexture("wood.jpg", 2, 2, 1, pixels, 1000, &first), scx::ResultOk);
    // The name differs only in case, so the call succeeds with the first texture's index and the
    // palette grows by one entry, not two.
    ASSERT_EQ(exportScene.CreateTexture("WOOD.jpg", 2, 2, 1, pixels, 1000, &second), scx::ResultOk);
    EXPECT_EQ(second, first);
    EXPECT_EQ(EntryCount(exportScene.GetTexturePalette()), before + 1);

    // The name "Shader::" is exempt from sharing: the same name and pixels give two entries, the
    // second numbered "Shader::.2".
    ASSERT_EQ(exportScene.CreateTexture("Shader::", 2, 2, 1, pixels, 1000, &first), scx::ResultOk);
    ASSERT_EQ(exportScene.CreateTexture("Shader::", 2, 2, 1, pixels, 1000, &second), scx::ResultOk);
    EXPECT_EQ(EntryName(exportScene.GetTexturePalette(), first), "Shader::");
    EXPECT_EQ(EntryName(exportScene.GetTexturePalette(), second), "Shader::.2");

    // A size that does not fit the image record is refused before anything is made.
    EXPECT_EQ(exportScene.CreateTexture("huge", 0x10000, 0x10000, 4, pixels, 1000, &first), scx::ResultBadArgument);
    EXPECT_EQ(exportScene.GetTexturePalette()->Find("huge", &first), scx::ResultCannotFind);
}

// The store keeps the rows in the order the host hands them: the top row, where the host's v = 0
// points, stays first in memory.
TEST_F(SceneBuilderTest, TexturePixelsKeepTheHostsRowOrder) {
    // Top row white, bottom row black, one byte a pixel.
    const uint8_t pixels[4 * 2] = {255, 255, 255, 255, 0, 0, 0, 0};
    uint32_t index = 0;
    ASSERT_EQ(exportScene.CreateTexture("rows", 4, 2, 1, pixels, 1000, &index), scx::ResultOk);
    scx::TextureObjectInterface* texture = nullptr;
    ASSERT_EQ(exportScene.GetTexturePalette()->GetResourcePtr(index, &scx::TextureObjectInterface::kIid,
                                                        reinterpret_cast<void**>(&texture)),
              scx::ResultOk);
    // The pixels are reached in steps: palette entry, texture object, its source 0, and then the
    // managed store behind that source. Each step hands out a reference that is released at the
    // end.
    scx::ComponentBase* source = nullptr;
    ASSERT_EQ(texture->GetSource(0, &source), scx::ResultOk);
    scx::ManagedTextureInterface* store = nullptr;
    ASSERT_EQ(source->QueryInterface(&scx::ManagedTextureInterface::kIid, reinterpret_cast<void**>(&store)),
              scx::ResultOk);
    uint32_t compressed = 0;
    ASSERT_EQ(store->IsCompressed(&compressed), scx::ResultOk);
    EXPECT_EQ(compressed, 1u);
    scx::ImageRecord record;
    uint8_t* stored = nullptr;
    // CopyImage allocates the buffer it hands out; the test frees it with FreeHook.
    ASSERT_EQ(store->CopyImage(&record, &stored), scx::ResultOk);
    EXPECT_EQ(record.width, 4u);
    EXPECT_EQ(record.height, 2u);
    // The store is compressed, so exact values of 255 and 0 cannot be relied on. Bounds of 192 and
    // 64 still tell white from black and would catch swapped rows.
    EXPECT_GT(stored[0], 192);
    // Width times format is the offset of the second row's first pixel.
    EXPECT_LT(stored[record.width * record.format], 64);
    scx::FreeHook(stored);
    store->Release();
    source->Release();
    texture->Release();
}

TEST_F(SceneBuilderTest, ViewsHangBelowTheirParentAndTheDefaultIsFoundCaseBlind) {
    EXPECT_EQ(exportScene.FindDefaultView(), nullptr);
    scx::SCXView* camera = nullptr;
    scx::SCXView* view = nullptr;
    uint32_t index = 0;
    ASSERT_EQ(exportScene.CreateView("Camera", exportScene.GetSceneRoot(), &camera, &index, true), scx::ResultOk);
    // Having some view is not enough: "Camera" is not taken for the default view.
    EXPECT_EQ(exportScene.FindDefaultView(), nullptr);
    ASSERT_EQ(exportScene.CreateView("defaultview", nullptr, &view, &index, true), scx::ResultOk);
    // The very pointer that CreateView handed out. The default view was created without a parent,
    // which does not keep it from being found.
    EXPECT_EQ(exportScene.FindDefaultView(), view);

    scx::NodeInterface* parent = nullptr;
    ASSERT_EQ(camera->GetParent(&parent), scx::ResultOk);
    EXPECT_EQ(parent, exportScene.GetSceneRoot());
    scx::NodeInterface* root = nullptr;
    // The camera's parent is the scene root, yet the climb to the top ends at the world, so the
    // scene root itself hangs below the world.
    ASSERT_EQ(camera->GetRootNode(&root), scx::ResultOk);
    EXPECT_EQ(root, exportScene.GetWorld());
    camera->Release();
    view->Release();
    // The views stay recorded until the export scene is released, which the fixture checks for leaks.
}

TEST_F(SceneBuilderTest, MotionsGetAMixerAndAreReusedOnlyWhenAsked) {
    scx::MotionResourceInterface* first = nullptr;
    scx::MotionResourceInterface* again = nullptr;
    scx::MotionResourceInterface* reused = nullptr;
    uint32_t firstIndex = 0;
    uint32_t againIndex = 0;
    uint32_t reusedIndex = 0;
    ASSERT_EQ(exportScene.CreateMotion("walk", &firstIndex, &first, false), scx::ResultOk);
    // Without the reuse flag a repeated name keeps its index but gets a new motion object. The
    // palette entry now refers to `again`, no longer to `first`.
    ASSERT_EQ(exportScene.CreateMotion("walk", &againIndex, &again, false), scx::ResultOk);
    EXPECT_EQ(againIndex, firstIndex);
    EXPECT_NE(again, first);
    // With the flag set, the lookup ignores case and returns the object now in the entry, which is
    // `again`.
    ASSERT_EQ(exportScene.CreateMotion("Walk", &reusedIndex, &reused, true), scx::ResultOk);
    EXPECT_EQ(reused, again);
    EXPECT_EQ(reusedIndex, firstIndex);

    scx::PaletteInterface* mixers = nullptr;
    // This palette comes with a reference and is released below, unlike the ones the export
    // scene's own getters return.
    ASSERT_EQ(exportScene.GetSceneGraph()->GetPalette(scx::kMixerPalette, &mixers), scx::ResultOk);
    uint32_t mixerIndex = 0;
    ASSERT_EQ(mixers->Find("walk", &mixerIndex), scx::ResultOk);
    scx::MixerConstructInterface* mixer = nullptr;
    ASSERT_EQ(mixers->GetResourcePtr(mixerIndex, &scx::MixerConstructInterface::kIid,
                                     reinterpret_cast<void**>(&mixer)),
              scx::ResultOk);
    scx::MotionResourceInterface* mixed = mixer->GetMotion();
    // The mixer was made with the first motion and still holds it, although the motion palette's
    // entry has since been replaced.
    EXPECT_EQ(mixed, first);
    mixed->Release();
    mixer->Release();
    mixers->Release();

    // No track was ever added to this motion; compressing an empty one still succeeds.
    EXPECT_EQ(exportScene.CompressMotion(first), scx::ResultOk);
    first->Release();
    again->Release();
    reused->Release();
}

TEST_F(SceneBuilderTest, CompressMotionNeedsAnInitialisedMotion) {
    EXPECT_EQ(exportScene.CompressMotion(nullptr), scx::ResultInvalidPointer);
    scx::MotionResourceInterface* motion = nullptr;
    ASSERT_EQ(scx::CreateComponent(scx::clsid::CSCXMotionResource, &motion), scx::ResultOk);
    // Created but never initialised, which is reported with a code of its own, apart from the null
    // pointer above.
    EXPECT_EQ(exportScene.CompressMotion(motion), scx::ResultNotInitialized);
    motion->Release();
}

TEST_F(SceneBuilderTest, AMotionIsPlayedOnTheModelNodeThroughItsSkeletonModifier) {
    scx::ModelResourceInterface* resource = NewModelResource(false);
    // A key-frame skeleton modifier joins the chain; locked to key frames, it refuses the skeleton face.
    EXPECT_EQ(exportScene.AddSkeletonModifier(resource), scx::ResultOk);
    scx::ModifierInterface* next = resource->GetNextModifier();
    ASSERT_NE(next, nullptr);
    void* face = nullptr;
    // The key-frame id answers with a SkeletonInterface pointer, hence the cast before the
    // release.
    EXPECT_EQ(next->QueryInterface(&scx::kKeyFrameInterfaceId, &face), scx::ResultOk);
    if (face) static_cast<scx::SkeletonInterface*>(face)->Release();
    // Cleared so that the null check after the refused query does not see the pointer released
    // just above.
    face = nullptr;
    EXPECT_EQ(next->QueryInterface(&scx::SkeletonInterface::kIid, &face), scx::ResultUnsupported);
    EXPECT_EQ(face, nullptr);
    next->Release();  // the chain keeps it
    // A second one behind it: motions go to the first of the chain.
    EXPECT_EQ(exportScene.AddSkeletonModifier(resource), scx::ResultOk);
    // The node and index outputs may be null when the caller does not need them. The node then
    // keeps the resource and its chain alive after the test's reference is released.
    ASSERT_EQ(
        exportScene.CreateModelWithResource("Walker", resource, exportScene.GetSceneRoot(), nullptr, nullptr, true),
        scx::ResultOk);
    resource->Release();

    scx::MotionResourceInterface* motion = nullptr;
    uint32_t index = 0;
    ASSERT_EQ(exportScene.CreateMotion("Walker", &index, &motion, false), scx::ResultOk);
    const scx::TextString trackName("Walker");
    uint32_t track = 0;
    ASSERT_EQ(motion->AddTrack(&trackName, &track), scx::ResultOk);
    // The first key keeps its default values; the second, at time 1, moves one unit along x.
    scx::KeyFrame keys[2];
    keys[1].time = 1.0f;
    keys[1].position = scx::Vector3(1.0f, 0.0f, 0.0f);
    ASSERT_EQ(motion->InsertKeyFrames(track, 2, keys), scx::ResultOk);
    // The name is looked up among the nodes, so an unknown one fails even though the motion is
    // valid.
    EXPECT_EQ(exportScene.AttachKeyFrameMotion("Nobody", motion), scx::ResultCannotFind);
    ASSERT_EQ(exportScene.AttachKeyFrameMotion("walker", motion), scx::ResultOk);
    // No skeleton-mode modifier is in the chain to play a skeleton motion.
    EXPECT_EQ(exportScene.AttachSkeletonMotion("Walker", motion), scx::ResultCannotFind);
    motion->Release();

    // The node's block plays the motion in a loop on the chain's first key-frame modifier.
    uint32_t nodeIndex = 0;
    ASSERT_EQ(exportScene.GetNodePalette()->Find("Walker", &nodeIndex), scx::ResultOk);
    scx::NodeInterface* node = nullptr;
    ASSERT_EQ(exportScene.GetNodePalette()->GetResourcePtr(nodeIndex, &scx::NodeInterface::kIid,
                                                           reinterpret_cast<void**>(&node)),
              scx::ResultOk);
    scx::ModifierParamInterface* chain = node->GetParameterChain();
    ASSERT_NE(chain, nullptr);
    scx::SkeletonParamInterface* block = nullptr;
    // The node's parameter blocks mirror the resource's modifiers. The block found here must point
    // back to the modifier that plays the motion.
    ASSERT_EQ(chain->QueryInterface(&scx::kKeyFrameParamInterfaceId, reinterpret_cast<void**>(&block)), scx::ResultOk);
    EXPECT_EQ(block->GetModifier(), next);
    ASSERT_EQ(block->GetPlayCount(), 1u);
    scx::SharedText played;
    ASSERT_EQ(block->PeekPlayEntry(0)->GetName(&played), scx::ResultOk);
    // The play entry carries the name as passed to AttachKeyFrameMotion, in lower case, and not
    // the spelling of the node or of the motion.
    EXPECT_STREQ(played.Narrow(), "walker");
    EXPECT_EQ(block->PeekPlayEntry(0)->Properties()->looping, 1);
    block->Release();
    chain->Release();
    node->Release();
}

TEST(ResultTextTest, KnownCodesHaveTheirTextAndOthersAreUnknown) {
    EXPECT_STREQ(ResultText(scx::ResultUnsupported), "Unsupport component.");
    EXPECT_STREQ(ResultText(scx::ResultCannotFind), "Cannot find component.");
    // Codes without a text of their own fall back to the same string, and ResultOk is one of them.
    // The text therefore cannot tell success from failure; that has to come from the code.
    EXPECT_STREQ(ResultText(scx::ResultBadArgument), "Unknown Error.");
    EXPECT_STREQ(ResultText(scx::ResultOk), "Unknown Error.");
}

}  // namespace

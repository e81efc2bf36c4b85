/*
 * Checks how a scene graph fills its palettes with default entries and how stamps and priorities
 * travel from the scene to the items in them. The table of defaults drives the first and last
 * tests, and a probe of the component registry decides which results they expect while some
 * classes cannot be created. Most tests reach palettes through the fixture's direct accessor,
 * because the public getter refuses until initialization has fully succeeded. Items placed in a
 * palette belong to it alone, so the raw pointers that the tests keep are valid only while the
 * palette and its scene live.
 */
#include <string>
#include <vector>

#include "scene_fixture.h"
#include "scx/scene/light_resource.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/mesh_factory.h"
#include "scx/scene/motion.h"
#include "scx/scene/motion_resource.h"

namespace {

using namespace scx;
using scene_testing::SceneTest;
using scene_testing::TestItem;

// One row per palette: the name expected at entry 0 and the class that creates its item. The class
// name is kept as text as well, because a GUID would tell little in the skip message.
struct DefaultEntry {
    PaletteId palette;
    const char* name;
    const ComponentGuid* itemClass;  // null: made by the texture manager
    const char* className;
};

// Both table-driven tests expect exactly one entry in each of these palettes right after
// initialization, so a further default entry in the same palette would break their count of 1.
const DefaultEntry kDefaults[] = {
    {kLightPalette, "DefaultLight", &clsid::CSCXLightResource, "CSCXLightResource"},
    {kMaterialPalette, "DefaultMaterial", &clsid::CSCXMaterialResource, "CSCXMaterialResource"},
    {kModelPalette, "DefaultModel", &clsid::CSCXPlaneGenerator, "CSCXPlaneGenerator"},
    {kShaderPalette, "DefaultShader", &clsid::CSCXShaderLitTexture, "CSCXShaderLitTexture"},
    {kTexturePalette, "DefaultTexture", nullptr, "CSCXTextureManager"},
    {kMotionPalette, "DefaultSCXMotion", &clsid::CSCXMotionResource, "CSCXMotionResource"},
    {kNodePalette, "World", &clsid::CSCXGroup, "CSCXGroup"},
    {kMixerPalette, "DefaultMotion", &clsid::CSCXMixerConstruct, "CSCXMixerConstruct"},
};

// Probes by creating an instance and releasing it at once. Only ResultUnsupported counts as not
// buildable; a class that is registered but fails for another reason still answers true, so the
// tests then fail openly and are not skipped.
bool Buildable(const ComponentGuid& classId) {
    void* made = nullptr;
    const ResultCode created = CreateComponentFromRegistry(&classId, &IID_ComponentBase, &made);
    if (Succeeded(created)) static_cast<ComponentBase*>(made)->Release();
    return created != ResultUnsupported;
}

// The default classes whose registry rows are not built yet.
std::string MissingDefaultClasses() {
    std::string missing;
    for (const DefaultEntry& entry : kDefaults) {
        // The texture row has no item class, so the texture manager's class is probed in its
        // place. The separator is added only once the list has a name in it, giving for example
        // "A, B".
        if (!Buildable(entry.itemClass ? *entry.itemClass : clsid::CSCXTextureManager))
            missing += std::string(missing.empty() ? "" : ", ") + entry.className;
    }
    // The particle shader has no palette entry and so no row in the table, yet the scene needs it
    // to finish initializing.
    if (!Buildable(clsid::CSCXShaderParticle)) missing += std::string(missing.empty() ? "" : ", ") + "CSCXShaderParticle";
    return missing;
}

class SceneGraphTest : public SceneTest {
protected:
    // Goes around GetPalette, which answers ResultNotInitialized on a scene whose initialization
    // did not complete. The tests do not release what this returns.
    PaletteInterface& Palette(PaletteId id) { return *Scene().HeldPalette(id); }

    // A new item named `name` in palette `id`, held by the palette only.
    TestItem* Item(PaletteId id, const char* name, bool initialized = true) {
        uint32_t index = 0;
        EXPECT_EQ(Palette(id).Add(name, &index), ResultOk);
        TestItem* item = TestItem::Make();
        // An item that skips this has no scene graph, which makes its stamp fail; one test relies
        // on that.
        if (initialized) item->Initialize(scene_);
        EXPECT_EQ(Palette(id).SetResourcePtr(index, item->Main()), ResultOk);
        // Gives up the creation reference, leaving the palette's as the only one. The returned
        // pointer is therefore borrowed and must not be released by the caller.
        item->Release();
        return item;
    }
    static uint32_t Stamped(SceneResourceInterface* item) {
        // Starts at 99, which is neither answer, so a call that succeeds without writing the
        // result cannot pass for 0 or 1.
        uint32_t stamped = 99;
        EXPECT_EQ(item->IsStamped(&stamped), ResultOk);
        return stamped;
    }
};

TEST_F(SceneGraphTest, InitializeNamesEveryDefaultAndFillsWhatCanBeMade) {
    for (const DefaultEntry& entry : kDefaults) {
        SCOPED_TRACE(entry.name);
        PaletteInterface* palette = Scene().HeldPalette(entry.palette);
        ASSERT_NE(palette, nullptr);
        uint32_t count = 0;
        ASSERT_EQ(palette->GetCount(&count), ResultOk);
        EXPECT_EQ(count, 1u);
        TextString name;
        ASSERT_EQ(palette->GetName(0, &name), ResultOk);
        EXPECT_STREQ(name.Text(), entry.name);
        // For the texture row only the count and the name are checked, since no item class is
        // given for it.
        if (!entry.itemClass) continue;
        SceneResourceInterface* item = nullptr;
        const ResultCode held = palette->GetResourcePtr(0, &SceneResourceInterface::kIid, reinterpret_cast<void**>(&item));
        if (!Buildable(*entry.itemClass)) {
            // A default whose class cannot be created still has its named entry; only the resource
            // in it is absent.
            EXPECT_EQ(held, ResultEmptyEntry);
            continue;
        }
        ASSERT_EQ(held, ResultOk);
        EXPECT_EQ(Stamped(item), 0u);  // bound to the scene: the stamp can be asked
        item->Release();
    }
    MotionResourceInterface* motion = nullptr;
    if (Succeeded(Palette(kMotionPalette).GetResourcePtr(0, &MotionResourceInterface::kIid,
                                                         reinterpret_cast<void**>(&motion)))) {
        // The motion inside has a different name from its palette entry, which is
        // "DefaultSCXMotion". The mixer palette's entry is the one that shares the name
        // "DefaultMotion".
        EXPECT_STREQ(motion->GetMotion()->Name().Narrow(), "DefaultMotion");
        motion->Release();
    }
    CoreServicesInterface* core = nullptr;
    ASSERT_EQ(scene_->GetCoreServices(&core), ResultOk);
    EXPECT_EQ(core, core_);
    core->Release();

    // The scene is usable only once every tracked default could be made.
    PaletteInterface* palette = nullptr;
    if (!Buildable(clsid::CSCXShaderParticle)) {
        EXPECT_EQ(initialized_, ResultUnsupported);
        // Initialize failed with ResultUnsupported, so the public getter stays closed although the
        // palettes checked above exist and are partly filled.
        EXPECT_EQ(scene_->GetPalette(kNodePalette, &palette), ResultNotInitialized);
    }
}

TEST_F(SceneGraphTest, DefaultLightMaterialAndWorldAreReadyForUse) {
    LightResourceInterface* light = nullptr;
    ASSERT_EQ(Palette(kLightPalette).GetResourcePtr(0, &LightResourceInterface::kIid, reinterpret_cast<void**>(&light)),
              ResultOk);
    EXPECT_EQ(light->GetType(), uint32_t(kLightTypePoint));
    EXPECT_EQ(light->GetRange(), 1.0e9f);
    light->Release();
    MaterialResourceInterface* material = nullptr;
    ASSERT_EQ(Palette(kMaterialPalette)
                  .GetResourcePtr(0, &MaterialResourceInterface::kIid, reinterpret_cast<void**>(&material)),
              ResultOk);
    // Starts at 0 so that the expected 1 must have been written by the call.
    uint32_t transparent = 0;
    material->GetTransparent(&transparent);
    EXPECT_EQ(transparent, 1u);
    material->Release();
    NodeInterface* world = nullptr;
    ASSERT_EQ(Palette(kNodePalette).GetResourcePtr(0, &NodeInterface::kIid, reinterpret_cast<void**>(&world)),
              ResultOk);
    SceneGraphInterface* scene = nullptr;
    ASSERT_EQ(world->GetSceneGraph(&scene), ResultOk);  // registered with the scene
    EXPECT_EQ(scene, scene_);
    scene->Release();
    world->Release();
}

TEST_F(SceneGraphTest, NewSceneStartsAtStampOneWithNothingSet) {
    // This scene is created bare, without the fixture's setup, so it has no core services and no
    // palettes to hand out.
    SceneGraphInterface* scene = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXSceneGraph, &scene), ResultOk);
    EXPECT_EQ(scene->GetCurrentStamp(), 1u);
    EXPECT_EQ(Stamped(scene), 0u);
    EXPECT_EQ(scene->GetPriority(), 256u);
    // The cast gives the null pointer a type for the call. The ResultNotInitialized answers
    // further down show that the successful return bound nothing.
    EXPECT_EQ(scene->Initialize(static_cast<SceneGraphInterface*>(nullptr)), ResultOk);  // no effect
    uint32_t value = 99;
    ASSERT_EQ(scene->GetDebugFlags(&value), ResultOk);
    EXPECT_EQ(value, 0u);
    scene->SetDebugFlags(0x100);
    scene->GetDebugFlags(&value);
    EXPECT_EQ(value, 0x100u);

    PaletteInterface* palette = nullptr;
    EXPECT_EQ(scene->GetPalette(kLightPalette, &palette), ResultNotInitialized);
    // A null output pointer is reported ahead of the missing initialization: the same call with a
    // valid pointer answered ResultNotInitialized.
    EXPECT_EQ(scene->GetPalette(kLightPalette, nullptr), ResultInvalidPointer);
    EXPECT_EQ(scene->GetSceneFlag(&value), ResultNotInitialized);  // needs the core services
    EXPECT_EQ(scene->SetSceneFlag(0), ResultNotInitialized);
    MeshFactory* factory = nullptr;
    ASSERT_EQ(scene->GetMeshFactory(&factory), ResultOk);  // made with the scene graph
    EXPECT_EQ(factory->LayoutMode(), 0u);
    EXPECT_EQ(scene->GetMeshFactory(nullptr), ResultInvalidPointer);
    void* shader = nullptr;
    EXPECT_EQ(scene->GetParticleShader(&IID_ComponentBase, &shader), ResultNotInitialized);
    ComponentBase* manager = nullptr;
    EXPECT_EQ(scene->GetTextureManager(&manager), ResultNotInitialized);
    CoreServicesInterface* core = nullptr;
    EXPECT_EQ(scene->GetCoreServices(&core), ResultNotInitialized);
    EXPECT_EQ(scene->GetCoreServices(nullptr), ResultInvalidPointer);

    void* face = nullptr;
    ASSERT_EQ(scene->QueryInterface(&SceneResourceInterface::kIid, &face), ResultOk);
    EXPECT_EQ(face, static_cast<void*>(scene));
    // Gives back the reference that QueryInterface added, so the next release is the last one and
    // must return 0.
    scene->Release();
    EXPECT_EQ(scene->Release(), 0u);

    // On the fixture's scene, which has core services, the same flag can be read. It starts at 1,
    // and writing 0 must read back as 0.
    ASSERT_EQ(scene_->GetSceneFlag(&value), ResultOk);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(scene_->SetSceneFlag(0), ResultOk);
    scene_->GetSceneFlag(&value);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(scene_->GetSceneFlag(nullptr), ResultInvalidPointer);
}

TEST_F(SceneGraphTest, StampMarksEveryPaletteItemUntilTheStampAdvances) {
    // The default plane reaches its shaders through the palettes, which stay closed here.
    TestItem* model = TestItem::Make();
    model->Initialize(scene_);
    // Replaces the default plane at entry 0 with a plain item. Otherwise the walk over the model
    // palette would fail and Stamp could not answer ResultOk.
    EXPECT_EQ(Palette(kModelPalette).SetDefaultResourcePtr(model->Main()), ResultOk);
    model->Release();
    std::vector<TestItem*> items = {Item(kLightPalette, "sun"), Item(kModelPalette, "box"),
                                    Item(kNodePalette, "node"), Item(kMixerPalette, "mix")};
    uint32_t empty = 0;
    // An entry with a name but no resource has to be passed over by the walk without turning into
    // a failure.
    Palette(kShaderPalette).Add("no resource", &empty);
    for (TestItem* item : items) EXPECT_EQ(Stamped(item), 0u);

    ASSERT_EQ(scene_->Stamp(), ResultOk);
    EXPECT_EQ(Stamped(scene_), 1u);
    for (TestItem* item : items) EXPECT_EQ(Stamped(item), 1u);
    // An item counts as stamped while its own mark equals the scene's current stamp. The marks
    // hold 1 here, so moving the scene to 2 makes them all stale at once without visiting an item.
    ASSERT_EQ(scene_->AdvanceStamp(), ResultOk);
    EXPECT_EQ(scene_->GetCurrentStamp(), 2u);
    EXPECT_EQ(Stamped(scene_), 0u);
    for (TestItem* item : items) EXPECT_EQ(Stamped(item), 0u);
}

TEST_F(SceneGraphTest, StampAnswersTheFirstFailureAndStillWalksEveryPalette) {
    // The failing item sits between two good ones in one palette, and a fourth is in another
    // palette. The order of these calls matters, because a palette is walked in the order its
    // entries were added.
    TestItem* before = Item(kMaterialPalette, "before");
    Item(kMaterialPalette, "unbound", false);  // its stamp fails: no scene graph
    TestItem* after = Item(kMaterialPalette, "after");
    TestItem* later = Item(kMixerPalette, "later");
    EXPECT_EQ(scene_->Stamp(), ResultNotInitialized);
    EXPECT_EQ(Stamped(before), 1u);
    EXPECT_EQ(Stamped(after), 0u);  // the failure ended that palette's walk
    EXPECT_EQ(Stamped(later), 1u);  // but not the walk over the others
}

TEST_F(SceneGraphTest, StampWrapsToZeroAndStartsAgainAtOne) {
    // The default plane reaches its shaders through the palettes, which stay closed here.
    TestItem* model = TestItem::Make();
    model->Initialize(scene_);
    EXPECT_EQ(Palette(kModelPalette).SetDefaultResourcePtr(model->Main()), ResultOk);
    model->Release();
    TestItem* item = Item(kTexturePalette, "checker");
    // The item is marked with 0xFFFFFFFF, and one more step overflows to 0. AdvanceStamp then
    // marks the items with 0 and moves on to 1. Without that extra pass, an item still carrying a
    // low stamp from long ago could match again after the wrap.
    Scene().SetCurrentStampForTests(0xFFFFFFFFu);
    ASSERT_EQ(scene_->Stamp(), ResultOk);
    EXPECT_EQ(Stamped(item), 1u);
    ASSERT_EQ(scene_->AdvanceStamp(), ResultOk);
    EXPECT_EQ(scene_->GetCurrentStamp(), 1u);
    EXPECT_EQ(Stamped(item), 0u);
    // Setting the current stamp back to 0 makes the marks left by the wrap visible: both the item
    // and the scene compare equal to it.
    Scene().SetCurrentStampForTests(0);
    EXPECT_EQ(Stamped(item), 1u);  // the item carries stamp 0
    EXPECT_EQ(Stamped(scene_), 1u);
}

TEST_F(SceneGraphTest, PriorityPassesToEveryItemWhenAsked) {
    TestItem* light = Item(kLightPalette, "light");
    TestItem* low = Item(kNodePalette, "low");
    low->SetPriority(50, 0, 0);
    TestItem* fallback = TestItem::Make();
    fallback->Initialize(scene_);
    ASSERT_EQ(Palette(kMotionPalette).SetDefaultResourcePtr(fallback->Main()), ResultOk);
    fallback->Release();

    // The second argument passes the priority on to the items and the third restricts that to
    // lowering. So 300 with 0, 0 leaves the light at 256; 100 with 1, 1 lowers the light but not
    // the item at 50; 200 with 1, 1 raises neither; 200 with 1, 0 raises even the 50.
    scene_->SetPriority(300, 0, 0);
    EXPECT_EQ(scene_->GetPriority(), 300u);
    EXPECT_EQ(light->GetPriority(), 256u);
    scene_->SetPriority(100, 1, 1);
    EXPECT_EQ(scene_->GetPriority(), 100u);
    EXPECT_EQ(light->GetPriority(), 100u);
    EXPECT_EQ(fallback->GetPriority(), 100u);  // entry 0 too
    EXPECT_EQ(low->GetPriority(), 50u);
    scene_->SetPriority(200, 1, 1);
    EXPECT_EQ(light->GetPriority(), 100u);
    scene_->SetPriority(200, 1, 0);
    EXPECT_EQ(low->GetPriority(), 200u);
}

TEST_F(SceneGraphTest, ReleasingTheSceneReleasesItsItems) {
    Item(kNodePalette, "a");
    Item(kShaderPalette, "b");
    EXPECT_EQ(TestItem::alive, 2);
    // The palettes hold the only references to both items, so the count can reach 0 only if the
    // scene frees its palettes as it goes.
    ReleaseAndClear(scene_);
    EXPECT_EQ(TestItem::alive, 0);
}

TEST_F(SceneGraphTest, CompleteInitializationFillsEveryDefault) {
    const std::string missing = MissingDefaultClasses();
    // The skip leaves the test at once, so everything below may assume that each default class can
    // be created.
    if (!missing.empty()) GTEST_SKIP() << "default classes not built yet: " << missing;

    ASSERT_EQ(initialized_, ResultOk);
    for (const DefaultEntry& entry : kDefaults) {
        SCOPED_TRACE(entry.name);
        PaletteInterface* palette = nullptr;
        // Now the public getter is open. It adds a reference for the caller, released at the end
        // of each round.
        ASSERT_EQ(scene_->GetPalette(entry.palette, &palette), ResultOk);
        uint32_t count = 0;
        palette->GetCount(&count);
        EXPECT_EQ(count, 1u);
        SceneResourceInterface* item = nullptr;
        ASSERT_EQ(palette->GetResourcePtr(0, &SceneResourceInterface::kIid, reinterpret_cast<void**>(&item)),
                  ResultOk);
        item->Release();
        palette->Release();
    }
    PaletteInterface* palette = nullptr;
    // On a ready scene a value that is no palette id gets its own error, distinct from the
    // ResultNotInitialized of an unfinished scene.
    EXPECT_EQ(scene_->GetPalette(static_cast<PaletteId>(8), &palette), ResultBadArgument);

    PaletteInterface* nodes = nullptr;
    ASSERT_EQ(scene_->GetPalette(kNodePalette, &nodes), ResultOk);
    NodeInterface* world = nullptr;
    EXPECT_EQ(nodes->GetResourcePtr(0, &NodeInterface::kIid, reinterpret_cast<void**>(&world)), ResultOk);
    world->Release();
    nodes->Release();

    // The shader is handed out under each of these three ids with a reference added, while the
    // node id below is refused.
    for (const ComponentGuid* id : {&IID_ComponentBase, &SceneGraphInterface::kIid, &SceneResourceInterface::kIid}) {
        void* shader = nullptr;
        ASSERT_EQ(scene_->GetParticleShader(id, &shader), ResultOk);
        static_cast<ComponentBase*>(shader)->Release();
    }
    void* shader = nullptr;
    EXPECT_EQ(scene_->GetParticleShader(&NodeInterface::kIid, &shader), ResultUnsupported);
    ComponentBase* manager = nullptr;
    ASSERT_EQ(scene_->GetTextureManager(&manager), ResultOk);
    manager->Release();

    // No replacement model is needed here: with the palettes open, the default plane can reach its
    // shaders and the full walk succeeds.
    ASSERT_EQ(scene_->Stamp(), ResultOk);
    ASSERT_EQ(scene_->AdvanceStamp(), ResultOk);
}

}  // namespace

/*
 * Tests a model resource as owner of model data, as head of a modifier chain and as the way from
 * styles to shaders. The fixture initializes one resource with a scene and keeps a reference to
 * its data; resolution tests first fill that data with a progressive torus, because controllers
 * exist only after such data has been set. Fractions then pass through the resource to the
 * controller and show up as a resolution and a change flag. The stamping test swaps in its own
 * scene, whose shader palette it can inspect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model_testing.h"
#include "motion_testing.h"
#include "scene_fixture.h"
#include "scx/scene/model_resource.h"
#include "scx/scene/palette.h"
#include "scx/scene/style.h"

using namespace scx;
using namespace scene_testing;

namespace {

// A modifier that records the model data it was given and the updates it saw.
class TestModifier final : public Component<TestModifier, ModifierBase<ModifierInterface>> {
public:
    ResultCode Update(NodeInterface* node, ModifierParamInterface* chain) override {
        // Counts first, then leaves the real work to the base class, so the modifier behaves like
        // an ordinary one in the chain.
        ++updates;
        return ModifierBase::Update(node, chain);
    }
    int updates = 0;
};

class ModelResourceTest : public SceneTest {
protected:
    void SetUp() override {
        // The base goes first because it provides the scene. The resource has model data only
        // after Initialize, so the getter must come last.
        SceneTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXModelResource, &resource_), ResultOk);
        ASSERT_EQ(resource_->Initialize(scene_), ResultOk);
        data_ = resource_->GetModelData();
        ASSERT_NE(data_, nullptr);
    }
    void TearDown() override {
        // A test may have released and cleared its data already, so the pointer can be null here.
        // Both references go before the base takes down the scene.
        ReleaseAndClear(data_);
        ReleaseAndClear(resource_);
        SceneTest::TearDown();
    }

    // Gives the model data a progressive torus and the resource its controllers, at resolution 0.
    void FillProgressive() {
        ProgressiveModel model;
        BuildProgressive(model, Torus(8, 6), {});
        ASSERT_EQ(data_->SetUpdateRecords(TakeSet(model.set)), ResultOk);
        ASSERT_EQ(data_->SetMeshGroup(TakeGroup(model.group), scene_), ResultOk);
        // Setting the same data again, now with records and meshes in place, is what gives the
        // resource its controllers; the count below would otherwise be refused.
        resource_->SetModelData(data_);
        ASSERT_EQ(resource_->GetResolutionCount(&count_), ResultOk);
        // More than 3 steps keep a third, a half and the whole apart: with 4 they give 1, 2 and 4.
        ASSERT_GT(count_, 3u);
    }

    uint32_t Resolution() {
        ResolutionController* controller = nullptr;
        EXPECT_EQ(resource_->GetResolutionController(&controller), ResultOk);
        return controller->GetResolution();
    }

    ModelResourceInterface* resource_ = nullptr;
    ModelDataInterface* data_ = nullptr;
    uint32_t count_ = 0;
};

TEST_F(ModelResourceTest, AnswersItsInterfacesAndOwnsItsModelData) {
    for (const ComponentGuid* id : {&ModifierInterface::kIid, &SceneResourceInterface::kIid, &IID_ComponentBase}) {
        void* face = nullptr;
        ASSERT_EQ(resource_->QueryInterface(id, &face), ResultOk);
        EXPECT_EQ(face, resource_);
        // Each successful query adds a reference. All three interfaces share the resource's
        // address, so releasing through the resource balances it.
        resource_->Release();
    }
    ModifierInterface* owner = nullptr;
    ASSERT_EQ(data_->GetOwner(&owner), ResultOk);
    EXPECT_EQ(owner, resource_);
    EXPECT_EQ(resource_->GetFlag(), 1u);
    int32_t index = 0;
    ASSERT_EQ(resource_->GetIndex(&index), ResultOk);
    // The resource was never put into a palette, and -1 says that it has no index.
    EXPECT_EQ(index, -1);
}

TEST_F(ModelResourceTest, ControllerGettersNeedAController) {
    uint32_t count = 0;
    ResolutionController* controller = nullptr;
    AdjacencyResolutionController* adjacency = nullptr;
    EXPECT_EQ(resource_->GetResolutionCount(&count), ResultNotInitialized);
    EXPECT_EQ(resource_->GetResolutionController(&controller), ResultNotInitialized);
    EXPECT_EQ(resource_->GetAdjacencyController(&adjacency), ResultNotInitialized);
    // The pointer is checked before the controller, so null gets its own error even when both are
    // missing.
    EXPECT_EQ(resource_->GetResolutionController(nullptr), ResultInvalidPointer);
    // Without a controller the fraction is only stored.
    EXPECT_EQ(resource_->SetResolutionFraction(0.5f), ResultOk);
}

TEST_F(ModelResourceTest, FractionSelectsTheTruncatedShareOfTheResolutions) {
    FillProgressive();
    EXPECT_EQ(Resolution(), 0u);
    struct Case {
        float fraction;
        uint32_t expected;
    };
    // Neighbouring cases must select different resolutions, since an unchanged target sets no
    // flag. The product is taken in double and truncated: for a count of 7, a half gives 3 and a
    // third gives 2.
    for (const Case& c : {Case{1.0f, count_}, Case{0.5f, uint32_t(count_ * 0.5)}, Case{0.0f, 0u},
                          Case{1.0f / 3.0f, uint32_t(double(count_) * double(1.0f / 3.0f))}}) {
        // Cleared for each case, so that the 0x20 found below comes from this call alone.
        data_->SetChangeFlags(0);
        ASSERT_EQ(resource_->SetResolutionFraction(c.fraction), ResultOk);
        EXPECT_EQ(Resolution(), c.expected) << c.fraction;
        EXPECT_EQ(data_->GetChangeFlags(), 0x20u) << c.fraction;
        float stored = -1;
        resource_->GetResolutionFraction(&stored);
        EXPECT_EQ(stored, c.fraction);
    }
    // The same target again changes no flag.
    data_->SetChangeFlags(0);
    ASSERT_EQ(resource_->SetResolutionFraction(1.0f / 3.0f), ResultOk);
    EXPECT_EQ(data_->GetChangeFlags(), 0u);
}

TEST_F(ModelResourceTest, FractionOutsideTheRangeOrNotANumberIsRefused) {
    FillProgressive();
    ASSERT_EQ(resource_->SetResolutionFraction(0.5f), ResultOk);
    const uint32_t before = Resolution();
    // NaN fails every ordered comparison, so a test for "below 0 or above 1" would let it through.
    // The last value is also NaN, computed as 0 / 0.
    for (float bad : {-0.01f, 1.01f, std::numeric_limits<float>::quiet_NaN(), 0.0f / std::sqrt(0.0f)}) {
        EXPECT_EQ(resource_->SetResolutionFraction(bad), ResultOutOfRange);
        EXPECT_EQ(Resolution(), before);
    }
    float stored = 0;
    resource_->GetResolutionFraction(&stored);
    // A refused value must not be stored either, or the getter would disagree with the controller.
    EXPECT_EQ(stored, 0.5f);
    EXPECT_EQ(resource_->SetResolutionBias(-1.0f), ResultOutOfRange);
    EXPECT_EQ(resource_->SetResolutionBias(std::numeric_limits<float>::quiet_NaN()), ResultOutOfRange);
}

TEST_F(ModelResourceTest, InitializingAgainLetsGoOfTheOldGeometryAndItsControllers) {
    FillProgressive();
    // Gives up the test's own reference, so that it does not keep the old geometry alive past the
    // second Initialize.
    ReleaseAndClear(data_);
    ASSERT_EQ(resource_->Initialize(scene_), ResultOk);
    ResolutionController* controller = nullptr;
    EXPECT_EQ(resource_->GetResolutionController(&controller), ResultNotInitialized);
    // Succeeds because the new model data is there; only the controller is missing, and the
    // fraction is just stored.
    EXPECT_EQ(resource_->SetResolutionFraction(0.5f), ResultOk);
}

TEST_F(ModelResourceTest, FractionNeedsModelData) {
    resource_->SetModelData(nullptr);
    EXPECT_EQ(resource_->SetResolutionFraction(0.5f), ResultNotInitialized);
    // Starts as a non-null value to prove that a failed lookup still writes null.
    StyleInterface* style = reinterpret_cast<StyleInterface*>(1);
    EXPECT_EQ(resource_->GetStyle(0, &style), ResultNotInitialized);
    EXPECT_EQ(style, nullptr);
}

TEST_F(ModelResourceTest, AppendedModifiersReceiveTheModelDataInChainOrder) {
    TestModifier* chain[3] = {new TestModifier(), new TestModifier(), new TestModifier()};
    for (TestModifier* m : chain) {
        // This reference is the test's own and is returned at the end; the one from creation goes
        // to the chain.
        m->AddRef();
        ASSERT_EQ(resource_->AppendModifier(m), ResultOk);
    }
    EXPECT_EQ(resource_->AppendModifier(nullptr), ResultInvalidPointer);
    ModifierInterface* walk = resource_->GetNextModifier();
    for (TestModifier* m : chain) {
        ASSERT_EQ(walk, m);
        ModelDataInterface* given = m->GetModelData();
        EXPECT_EQ(given, data_);
        ReleaseAndClear(given);
        // The next modifier is fetched before the current one is released, since the walk holds a
        // reference to one modifier at a time.
        ModifierInterface* next = walk->GetNextModifier();
        walk->Release();
        walk = next;
    }
    EXPECT_EQ(walk, nullptr);

    // An update runs to the head of the chain only; the last modifier clears the flags.
    EXPECT_EQ(resource_->Update(nullptr, nullptr), ResultOk);
    EXPECT_EQ(chain[0]->updates, 1);
    EXPECT_EQ(chain[2]->updates, 0);
    EXPECT_EQ(data_->GetChangeFlags(), 0u);
    for (TestModifier* m : chain) m->Release();
}

TEST_F(ModelResourceTest, StampingMarksTheShadersOfItsStyles) {
    // A scene whose shader palette holds a used and an unused shader.
    motion_testing::StillSceneGraph scene;
    ASSERT_EQ(CreateComponent(clsid::CSCXPalette, &scene.palettes[kShaderPalette]), ResultOk);
    PaletteInterface& shaders = *scene.palettes[kShaderPalette];
    ASSERT_EQ(shaders.Initialize(4, 0), ResultOk);
    TestItem* used = TestItem::Make();
    TestItem* unused = TestItem::Make();
    uint32_t usedIndex = 0, unusedIndex = 0;
    ASSERT_EQ(shaders.Add("used", &usedIndex), ResultOk);
    ASSERT_EQ(shaders.Add("unused", &unusedIndex), ResultOk);
    shaders.SetResourcePtr(usedIndex, static_cast<SceneResourceInterface*>(used));
    shaders.SetResourcePtr(unusedIndex, static_cast<SceneResourceInterface*>(unused));
    used->Initialize(&scene);
    unused->Initialize(&scene);

    // Moves the resource to the local scene, where its shader ids are looked up. This also
    // replaces the model data, so the fixture's pointer refers to the old data and a new one is
    // fetched.
    ASSERT_EQ(resource_->Initialize(&scene), ResultOk);
    ModelDataInterface* data = resource_->GetModelData();
    ASSERT_EQ(data->SetMeshGroup(MakeGroup({Cube(0), Cube(1)}), &scene), ResultOk);
    PaletteInterface* styles = nullptr;
    ASSERT_EQ(resource_->GetStylePalette(&styles), ResultOk);
    StyleInterface* style = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXStyle, &style), ResultOk);
    style->Initialize(2, &scene);
    // Only the second mesh gets the used shader, so stamping has to go beyond the first entry of
    // the style.
    style->SetShaderID(1, usedIndex);
    uint32_t styleIndex = 0;
    styles->Add("style", &styleIndex);
    styles->SetResourcePtr(styleIndex, style);

    // The stamp travels from the resource through its style palette to the style, and from the
    // style's ids to the items in the scene's shader palette. An item that no style names stays
    // unstamped.
    ASSERT_EQ(resource_->Stamp(), ResultOk);
    uint32_t stamped = 0;
    used->IsStamped(&stamped);
    EXPECT_EQ(stamped, 1u);
    unused->IsStamped(&stamped);
    EXPECT_EQ(stamped, 0u);
    resource_->IsStamped(&stamped);
    EXPECT_EQ(stamped, 1u);

    resource_->SetPriority(7, 1, 0);
    // Priority takes the same route as the stamp, so the unused shader keeps the default.
    EXPECT_EQ(used->GetPriority(), 7u);
    EXPECT_EQ(unused->GetPriority(), StampBase::kDefaultPriority);

    style->Release();
    styles->Release();
    data->Release();
    ReleaseAndClear(scene.palettes[kShaderPalette]);
    used->Release();
    unused->Release();
}

}  // namespace

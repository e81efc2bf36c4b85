/*
 * Tests a model node together with the model resource it refers to by index: how the node finds or
 * makes a style there, and how stamps, priority, spheres and debug drawing depend on node,
 * resource and scene. A test places cube models through the fixture, binds a node with
 * SetResourceIndex, then reads the outcome from the node or from the resource's style palette. A
 * new style takes the node's name, so the name has to be there before the resource is set. Models
 * made directly with CreateComponent have no scene and show which calls are refused in that state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "node_scene_fixture.h"
#include "overlay_calls.h"
#include "scx/scene/palette.h"
#include "scx/scene/style.h"

using namespace scx;
using namespace scene_testing;

namespace {

// A parameter block counted while it lives.
class ParameterBlock final : public Component<ParameterBlock, WithStampBase<ModifierParamInterface>> {
public:
    // Paired with the destructor, so a count of 0 proves that no block is still held by a chain or
    // a test.
    ParameterBlock() { ++alive; }
    ~ParameterBlock() { --alive; }
    ResultCode AppendParameter(ModifierParamInterface*) override { return ResultUnsupported; }
    // Gives null as the successor, so a chain that holds this block ends with it.
    ResultCode GetNextParameter(ModifierParamInterface** out) override { return CopyOut(out, nullptr); }
    static inline int alive = 0;
};

class ModelNodeTest : public NodeSceneTest {
protected:
    // With a null name the node stays unnamed, which also keeps it from getting a style. The tests
    // use the result without releasing it, unlike the models they create themselves.
    ModelNodeInterface* Model(const char* name = nullptr) { return Node<ModelNodeInterface>(clsid::CSCXModel, name); }

    // A model resource of `meshes` cubes.
    int32_t PlaceCubes(const char* name, uint32_t meshes, ModelResourceInterface** out = nullptr) {
        std::vector<MeshData> cubes;
        // One mesh per cube, with arguments 0, 2, 4 and so on. The number of meshes decides how
        // many shader ids a style of this resource holds.
        for (uint32_t i = 0; i < meshes; ++i) cubes.push_back(Cube(float(2 * i)));
        return PlaceModel(name, cubes, out);
    }

    static int32_t StyleId(ModelNodeInterface* model) {
        // Starts at -2 because -1 is a real answer, "no style"; a getter that leaves the value
        // alone is then noticed.
        int32_t id = -2;
        EXPECT_EQ(model->GetStyleID(&id), ResultOk);
        return id;
    }
    static std::string StyleName(ModelNodeInterface* model) {
        TextString name;
        EXPECT_EQ(model->GetStyleName(&name), ResultOk);
        // Null text and empty text both come back as "". The characters are copied into the
        // returned string, so it outlives the local name.
        return name.Text() ? name.Text() : "";
    }
    // The shader ids of the style at `id` of the resource's style palette.
    static std::vector<uint32_t> ShaderIds(ModelResourceInterface* resource, int32_t id, uint32_t count) {
        // Stays null if the lookup fails; the loop is then skipped and the empty result differs
        // from the list the caller expects.
        StyleInterface* style = nullptr;
        EXPECT_EQ(resource->GetStyle(uint32_t(id), &style), ResultOk);
        std::vector<uint32_t> ids;
        for (uint32_t i = 0; style && i < count; ++i) {
            // No test uses 99 as a shader id, so an id that was not written stands out in the
            // comparison.
            uint32_t shader = 99;
            EXPECT_EQ(style->GetShaderID(i, &shader), ResultOk);
            ids.push_back(shader);
        }
        if (style) style->Release();
        return ids;
    }
    static uint32_t StyleCount(ModelResourceInterface* resource) {
        PaletteInterface* styles = nullptr;
        EXPECT_EQ(resource->GetStylePalette(&styles), ResultOk);
        uint32_t count = 0;
        styles->GetCount(&count);
        // The palette getter hands out a reference, which has to be given back on every call or
        // the palette would outlive its resource.
        styles->Release();
        return count;
    }
};

TEST_F(ModelNodeTest, NewModelHasItsDefaults) {
    ModelNodeInterface* model = Model();
    EXPECT_EQ(model->GetHighlight(), 0u);
    int32_t index = 0;
    ASSERT_EQ(model->GetResourceIndex(&index), ResultOk);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(model->GetResourceIndex(nullptr), ResultNotDefined);
    EXPECT_EQ(StyleId(model), -1);
    uint32_t shader = 9;
    ASSERT_EQ(model->GetShaderIndex(&shader), ResultOk);
    EXPECT_EQ(shader, 0u);
    EXPECT_EQ(model->GetShaderIndex(nullptr), ResultInvalidPointer);
    Vector4 sphere;
    ASSERT_EQ(model->GetModelSphere(&sphere), ResultOk);
    EXPECT_EQ(sphere.w, 1.0f);
    EXPECT_EQ(sphere.x, 0.0f);
    EXPECT_EQ(model->GetValueA(), 1u);
    EXPECT_EQ(model->GetValueB(), 0xFFFFu);
    EXPECT_EQ(model->GetValueC(), 0xFFFFu);
    EXPECT_EQ(model->GetSideMode(), uint32_t(kSideFront));
    EXPECT_EQ(model->GetValueD(), 63u);
    // Deliberately not null: the check below passes only if the getter really writes null for a
    // node without parameters.
    ProximityParameters* parameters = reinterpret_cast<ProximityParameters*>(1);
    ASSERT_EQ(model->GetProximityParameters(&parameters), ResultOk);
    EXPECT_EQ(parameters, nullptr);
    EXPECT_EQ(model->GetProximityParameters(nullptr), ResultInvalidPointer);
}

TEST_F(ModelNodeTest, ModelsShareAStyleByName) {
    ModelResourceInterface* resource = nullptr;
    const int32_t car = PlaceCubes("car", 2, &resource);
    ModelNodeInterface* first = Model("red car");
    ASSERT_EQ(first->SetResourceIndex(car), ResultOk);
    EXPECT_EQ(StyleName(first), "red car");  // named like the node
    const int32_t style = StyleId(first);
    // Ids of real styles are above 0 here, while -1 means none. Both meshes start with shader 0.
    ASSERT_GT(style, 0);
    EXPECT_EQ(ShaderIds(resource, style, 2), (std::vector<uint32_t>{0, 0}));

    ModelNodeInterface* second = Model("blue car");
    // Binding first makes a style "blue car" for this node. Choosing "red car" afterwards only
    // moves the node to the other style, and the one it leaves stays in the palette, which is why
    // the count is 2 and not 1.
    ASSERT_EQ(second->SetResourceIndex(car), ResultOk);
    const TextString shared("red car");
    ASSERT_EQ(second->SetStyleName(&shared), ResultOk);
    EXPECT_EQ(StyleId(second), style);
    EXPECT_EQ(StyleCount(resource), 2u);  // "red car" and "blue car"

    // The palette holds two styles, so 7 names none. A refused id must leave the current style
    // bound.
    EXPECT_EQ(first->SetStyleID(7), ResultOutOfRange);
    EXPECT_EQ(StyleName(first), "red car");
    PaletteInterface* styles = nullptr;
    ASSERT_EQ(resource->GetStylePalette(&styles), ResultOk);
    uint32_t index = 0;
    ASSERT_EQ(styles->Find("blue car", &index), ResultOk);
    styles->Release();
    const int32_t blue = int32_t(index);
    // Choosing by id changes the name as well: the node takes its style name from the palette
    // entry.
    ASSERT_EQ(first->SetStyleID(blue), ResultOk);
    EXPECT_EQ(StyleName(first), "blue car");
    EXPECT_EQ(StyleId(first), blue);
}

TEST_F(ModelNodeTest, ANewStyleKeepsTheShadersOfTheOldOneForTheFirstMeshes) {
    ModelResourceInterface* two = nullptr;
    ModelResourceInterface* three = nullptr;
    ModelResourceInterface* one = nullptr;
    const int32_t twoMeshes = PlaceCubes("two", 2, &two);
    const int32_t threeMeshes = PlaceCubes("three", 3, &three);
    const int32_t oneMesh = PlaceCubes("one", 1, &one);
    ModelNodeInterface* model = Model("painted");
    ASSERT_EQ(model->SetResourceIndex(twoMeshes), ResultOk);
    StyleInterface* style = nullptr;
    ASSERT_EQ(two->GetStyle(uint32_t(StyleId(model)), &style), ResultOk);
    // Distinct ids other than the default 0 show which mesh each copied id came from.
    style->SetShaderID(0, 5);
    style->SetShaderID(1, 6);
    style->Release();

    ASSERT_EQ(model->SetResourceIndex(threeMeshes), ResultOk);
    // The new style copies 5 and 6 for the two meshes both resources have; the third has no
    // predecessor and keeps 0.
    EXPECT_EQ(ShaderIds(three, StyleId(model), 3), (std::vector<uint32_t>{5, 6, 0}));
    ASSERT_EQ(model->SetResourceIndex(oneMesh), ResultOk);
    // Now the source is the three-mesh style {5, 6, 0}, cut to its first entry.
    EXPECT_EQ(ShaderIds(one, StyleId(model), 1), (std::vector<uint32_t>{5}));
    // Back to a resource that has the style: it is found, not made again.
    const uint32_t styles = StyleCount(two);
    ASSERT_EQ(model->SetResourceIndex(twoMeshes), ResultOk);
    // Had the style been made again from the one-mesh style {5}, the second id would be 0. Finding
    // 6 proves that the old entry was reused.
    EXPECT_EQ(ShaderIds(two, StyleId(model), 2), (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(StyleCount(two), styles);
}

TEST_F(ModelNodeTest, StyleBindingWithoutNameOrResourceLeavesNoStyle) {
    ModelNodeInterface* unnamed = Model();
    // The box has a mesh, so the missing name alone is what prevents a style.
    ASSERT_EQ(unnamed->SetResourceIndex(PlaceCubes("box", 1)), ResultOk);
    EXPECT_EQ(StyleId(unnamed), -1);
    EXPECT_EQ(StyleName(unnamed), "");

    ModelResourceInterface* empty = nullptr;
    ModelNodeInterface* named = Model("ghost");
    ASSERT_EQ(named->SetResourceIndex(PlaceModel("nothing", {}, &empty)), ResultOk);
    EXPECT_EQ(StyleId(named), -1);  // no meshes: no style is made
    EXPECT_EQ(StyleCount(empty), 0u);

    ModelNodeInterface* loose = nullptr;
    // Created outside the fixture, so it belongs to no scene and the test has to release it
    // itself.
    ASSERT_EQ(CreateComponent(clsid::CSCXModel, &loose), ResultOk);
    EXPECT_EQ(loose->SetStyleID(0), ResultNotInitialized);
    EXPECT_EQ(loose->Stamp(), ResultNotInitialized);
    loose->SetPriority(10, 1, 0);  // ignored without scene
    EXPECT_EQ(loose->GetPriority(), 256u);
    loose->Release();
}

TEST_F(ModelNodeTest, AnotherResourceDropsTheParametersButTheSameOneChangesNothing) {
    const int32_t box = PlaceCubes("box", 1);
    const int32_t ball = PlaceCubes("ball", 1);
    ModelNodeInterface* model = Model("crate");
    ASSERT_EQ(model->SetResourceIndex(box), ResultOk);
    // Any recognisable address that is not null will do, because the test only compares it and
    // never reads through it.
    auto* parameters = reinterpret_cast<ProximityParameters*>(&model);  // held as a plain pointer
    ASSERT_EQ(model->SetProximityParameters(parameters), ResultOk);
    auto* block = new ParameterBlock();
    // The node takes over the reference from creation. The test therefore does not release the
    // block, and the count of 0 at the end depends on the node letting go of it.
    ASSERT_EQ(model->AppendParameter(block), ResultOk);

    // Binding the index already in use must return early in effect: parameters and chain survive
    // it.
    ASSERT_EQ(model->SetResourceIndex(box), ResultOk);
    ProximityParameters* kept = nullptr;
    model->GetProximityParameters(&kept);
    EXPECT_EQ(kept, parameters);
    ModifierParamInterface* chain = model->GetParameterChain();
    EXPECT_EQ(chain, block);
    // GetParameterChain adds a reference. Without this release the block would still be alive
    // after the change of resource.
    chain->Release();

    ASSERT_EQ(model->SetResourceIndex(ball), ResultOk);
    model->GetProximityParameters(&kept);
    EXPECT_EQ(kept, nullptr);
    EXPECT_EQ(model->GetParameterChain(), nullptr);
    EXPECT_EQ(ParameterBlock::alive, 0);
}

TEST_F(ModelNodeTest, StampAndPriorityReachTheModelResource) {
    ModelResourceInterface* resource = nullptr;
    const int32_t box = PlaceCubes("box", 1, &resource);
    ModelNodeInterface* model = Model("crate");
    ASSERT_EQ(model->Stamp(), ResultOk);  // no resource yet: nothing more to stamp
    ASSERT_EQ(model->SetResourceIndex(box), ResultOk);
    ASSERT_EQ(model->Stamp(), ResultOk);
    uint32_t stamped = 0;
    resource->IsStamped(&stamped);
    EXPECT_EQ(stamped, 1u);
    model->SetPriority(10, 1, 0);
    EXPECT_EQ(model->GetPriority(), 10u);
    // The node passes its priority on to the bound resource, so both report 10.
    EXPECT_EQ(resource->GetPriority(), 10u);
}

TEST_F(ModelNodeTest, ModelSphereIsTheDataSpherePlacedWithTheWorldMatrix) {
    ModelResourceInterface* resource = nullptr;
    const int32_t box = PlaceCubes("box", 1, &resource);
    ModelDataInterface* data = resource->GetModelData();
    data->SetAutoBounds(0);
    // A centre off the origin makes the scale visible in the position as well as in the radius.
    data->SetBoundingSphere(1.0f, 0.0f, 0.0f, 2.0f);
    ModelNodeInterface* model = Model("crate");
    ASSERT_EQ(model->SetResourceIndex(box), ResultOk);
    Matrix4 placement;
    placement.ScaleAxes(3.0f, 1.0f, 1.0f);
    placement.translation.SetPoint(10.0f, 0.0f, 0.0f);
    model->SetLocalMatrix(&placement);

    ASSERT_EQ(model->ComputeModelSphere(data), ResultOk);
    Vector4 sphere;
    model->GetModelSphere(&sphere);
    // The centre is scaled, then moved: 1 * 3 + 10 = 13. The radius grows by the largest axis
    // scale, 2 * 3 = 6, so the sphere still encloses the unevenly stretched data.
    EXPECT_FLOAT_EQ(sphere.x, 13.0f);
    EXPECT_FLOAT_EQ(sphere.w, 6.0f);
    EXPECT_EQ(model->ComputeModelSphere(nullptr), ResultInvalidPointer);
    data->Release();

    // The node's sphere is recomputed on demand and grows by its children's.
    ModelNodeInterface* child = Model("lid");
    ASSERT_EQ(child->SetParent(model), ResultOk);
    ASSERT_EQ(child->SetResourceIndex(box), ResultOk);
    Matrix4 offset;
    offset.translation.SetPoint(10.0f, 0.0f, 0.0f);
    // The parent's matrix applies after the child's: (1 + 10) * 3 + 10 = 43.
    child->SetLocalMatrix(&offset);  // its model sphere: (43, 0, 0), radius 6
    Vector4 bounds;
    ASSERT_EQ(model->GetBoundingSphere(&bounds), ResultOk);
    // Along x the two spheres span 13 - 6 = 7 to 43 + 6 = 49. The smallest sphere around both has
    // its centre at 28 and radius 21.
    EXPECT_FLOAT_EQ(bounds.x, 28.0f);
    EXPECT_FLOAT_EQ(bounds.w, 21.0f);
}

TEST_F(ModelNodeTest, BoundsOfAModelWithoutResourceAreInvalid) {
    ModelNodeInterface* model = Model("empty");
    ASSERT_EQ(model->RecomputeBounds(), ResultOk);
    Vector4 bounds;
    ASSERT_EQ(model->GetBoundingSphere(&bounds), ResultOk);
    // A radius of -1 marks the sphere as invalid. The call still succeeds, so callers must check
    // the radius and not just the result code.
    EXPECT_EQ(bounds.w, -1.0f);
    EXPECT_EQ(model->GetBoundingSphere(nullptr), ResultInvalidPointer);
}

TEST_F(ModelNodeTest, DebugDrawingShowsTheSpheresAndAxes) {
    ModelNodeInterface* model = Model("crate");
    // Radius 4 differs from the model sphere's default of 1, so the expected calls tell the two
    // spheres apart.
    const Vector4 bounds{0.0f, 0.0f, 0.0f, 4.0f};
    model->MergeBoundingSphere(&bounds);
    const struct {
        uint32_t highlight;
        uint32_t flags;
        std::vector<std::string> calls;
    } cases[] = {
        {0, 0, {}},
        {0, 0x40, OriginSphere("1")},
        {0, 0x100, OriginSphere("4")},
        {0, 0x80, Axes(kIdentityModelMatrix)},
        {1, 0, Then(OriginSphere("1"), Axes(kIdentityModelMatrix))},
        {0, 0x1C0, Then(Then(OriginSphere("1"), OriginSphere("4")), Axes(kIdentityModelMatrix))},
    };
    // Flag 0x40 draws the model sphere, 0x100 the node's bounding sphere and 0x80 the axes. A
    // highlight alone draws what 0x40 and 0x80 draw together. With all three flags the order is
    // model sphere, bounding sphere, axes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        model->SetHighlight(c.highlight);
        scene->debugFlags = c.flags;
        // The layer collects calls, so those of the previous case have to go before the next
        // comparison.
        layer->ClearCalls();
        model->DrawDebug(layer, 0, nullptr, nullptr);
        EXPECT_EQ(layer->CallTexts(), c.calls);
    }
    ModelNodeInterface* loose = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXModel, &loose), ResultOk);
    EXPECT_EQ(loose->DrawDebug(layer, 0, nullptr, nullptr), ResultNotInitialized);
    loose->Release();
}

}  // namespace

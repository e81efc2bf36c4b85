/*
 * Checks the texture manager: that it is shared, how it attaches a managed texture to a texture
 * object, how it turns texturing off on a layer, and how its ticks drive the usage figures.
 * OneSourceObject takes the place of a real texture object, and Usage that of a texture with use
 * counters. The pending texture list is reached through free functions and is not owned by the
 * fixture, so the test that adds to it removes its entries again.
 */
#include "render_layer_fixture.h"
#include "scx/foundation/class_ids.h"
#include "scx/scene/pending_textures.h"
#include "scx/scene/texture_manager.h"

namespace {

using namespace scx;

// A texture object that takes one source and nothing else.
class OneSourceObject final : public Component<OneSourceObject, TextureObjectInterface> {
public:
    // Gives back the reference that SetSource took.
    ~OneSourceObject() { ReleaseAndClear(source); }
    ResultCode ClearSources() override { return ResultOk; }
    ResultCode GetMaxSources(uint32_t* out) override { return *out = 1, ResultOk; }
    ResultCode GetSourceCapacity(uint32_t* out) override { return *out = 1, ResultOk; }
    // Goes from 0 to 1 once a source is held, at which point the count equals the capacity and the
    // object is full.
    ResultCode GetSourceCount(uint32_t* out) override { return *out = source ? 1 : 0, ResultOk; }
    ResultCode SetSource(uint32_t, ComponentBase* given) override {
        given->AddRef();
        source = given;
        return ResultOk;
    }
    ResultCode GetSource(uint32_t, ComponentBase**) override { return ResultUnsupported; }
    ResultCode Upload(SCXRenderLayer*, uint32_t) override { return ResultUnsupported; }
    ResultCode ReleaseUpload(SCXRenderLayer*) override { return ResultUnsupported; }
    ResultCode GetSceneGraph(SceneGraphInterface**) override { return ResultUnsupported; }

    ComponentBase* source = nullptr;
};

// The counters come from the base class; the ID given here comes back as textureId in the shares.
class Usage final : public TextureUsage {
public:
    explicit Usage(uint32_t id) : id_(id) {}
    uint32_t RenderHandle() const override { return id_; }

private:
    uint32_t id_;
};

class TextureManagerTest : public testing_support::RenderLayerTest {
protected:
    void SetUp() override {
        RenderLayerTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXTextureManager, &manager_), ResultOk);
        object_ = new OneSourceObject();
        object_->AddRef();
    }
    void TearDown() override {
        // The object goes first, and with it its reference to a source, while the manager still
        // exists.
        ReleaseAndClear(object_);
        ReleaseAndClear(manager_);
        RenderLayerTest::TearDown();
    }

    TextureManagerInterface* manager_ = nullptr;
    OneSourceObject* object_ = nullptr;
};

TEST_F(TextureManagerTest, IsOneInstanceWhileItLives) {
    TextureManagerInterface* second = nullptr;
    ASSERT_EQ(CreateComponent(clsid::CSCXTextureManager, &second), ResultOk);
    EXPECT_EQ(second, manager_);
    // A repeated request hands out the same instance with a reference of its own, which has to be
    // returned.
    second->Release();
    void* face = reinterpret_cast<void*>(1);
    EXPECT_EQ(manager_->QueryInterface(&TextureMapInterface::kIid, &face), ResultUnsupported);
}

TEST_F(TextureManagerTest, CreatesOneManagedTextureSourceOfKindFive) {
    ManagedTextureInterface* texture = nullptr;
    // These refused calls leave the object empty, so the good call below still finds room.
    EXPECT_EQ(manager_->CreateSource(nullptr, 5, &texture), ResultTextureNoObject);
    EXPECT_EQ(manager_->CreateSource(object_, 5, nullptr), ResultInvalidPointer);
    EXPECT_EQ(manager_->CreateSource(object_, 4, &texture), ResultTextureBadSourceKind);
    ComponentBase* other = nullptr;
    EXPECT_EQ(manager_->CreateSourceWithValue(object_, 0, &other), ResultTextureBadSourceKind);

    ASSERT_EQ(manager_->CreateSource(object_, 5, &texture), ResultOk);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(object_->source, texture);
    EXPECT_EQ(manager_->CreateSource(object_, 5, &texture), ResultTextureSourceFull);
    // The same call answered with a bad kind while the object was empty, so room is checked before
    // the kind.
    EXPECT_EQ(manager_->CreateSourceWithValue(object_, 0, &other), ResultTextureSourceFull);
    // This is the test's own reference; the object keeps another until it is destroyed.
    texture->Release();
}

TEST_F(TextureManagerTest, DisablesTextureUnitZero) {
    ASSERT_EQ(Initialize(), ResultOk);
    // Drops what Initialize logged, so the comparison sees just the calls made for
    // DisableTexturing.
    layer->ClearCalls();
    EXPECT_EQ(manager_->DisableTexturing(nullptr), ResultInvalidPointer);
    EXPECT_EQ(manager_->DisableTexturing(layer), ResultOk);
    EXPECT_EQ(layer->CallTexts(), std::vector<std::string>{"Disable(3, 0)"});
}

TEST_F(TextureManagerTest, TickUpdatesUsageEveryIntervalPlusOneCalls) {
    Usage busy(7), idle(9);
    busy.counters[0] = 3;
    idle.counters[0] = 1;
    ASSERT_EQ(AddPendingTexture(&busy), ResultOk);
    ASSERT_EQ(AddPendingTexture(&idle), ResultOk);
    // Adding busy again must not list it twice: two shares are expected below.
    ASSERT_EQ(AddPendingTexture(&busy), ResultOk);

    uint32_t count = 0;
    // The starting interval is 30, so thirty calls only count and the next one does the update.
    for (int call = 1; call <= 30; ++call) ASSERT_EQ(manager_->Tick(object_), ResultOk);
    TextureShares(&count);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(manager_->Tick(object_), ResultOk);  // the 31st
    const TextureShare* shares = TextureShares(&count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(shares[0].textureId, 7u);
    // Shares are parts of the sum of counters[0]: 3 / (3 + 1) and 1 / (3 + 1).
    EXPECT_FLOAT_EQ(shares[0].share, 0.75f);
    EXPECT_FLOAT_EQ(shares[1].share, 0.25f);

    busy.counters[1] = 0x60000000;
    ASSERT_EQ(manager_->SetInterval(1), ResultOk);
    EXPECT_EQ(manager_->Tick(object_), ResultOk);
    EXPECT_EQ(manager_->Tick(nullptr), ResultInvalidPointer);  // the update's turn, refused
    EXPECT_EQ(busy.counters[1], 0x60000000u);
    // With an interval of 1, one of these two calls counts and the other updates, so a single
    // update follows the refused one.
    EXPECT_EQ(manager_->Tick(object_), ResultOk);
    EXPECT_EQ(manager_->Tick(object_), ResultOk);
    // One halving takes 0x60000000 to 0x30000000; counters[0] has gone from 3 to 1, with the
    // fraction dropped.
    EXPECT_EQ(busy.counters[1], 0x30000000u);
    EXPECT_EQ(busy.counters[0], 1u);

    // Both objects are locals, so they must leave the list before the test returns. One removal is
    // enough for busy although it was added twice.
    RemovePendingTexture(&busy);
    RemovePendingTexture(&idle);
    EXPECT_FALSE(IsPendingTexture(&busy));
}

}  // namespace

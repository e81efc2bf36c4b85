// The material, light, texture and misc writers: block bytes, block order and their errors.

#include <string>
#include <vector>

#include "element_writer_fixture.h"
#include "scx/foundation/w3d_result_codes.h"
#include "scx/scene/light_resource.h"
#include "scx/scene/material_resource.h"
#include "scx/scene/texture_object_interface.h"
#include "scx/scene/texture_source_interfaces.h"
#include "scx/w3d/block_types.h"

namespace {

using namespace scx;
using namespace w3d_test;

using ResourceWriterTest = ElementWriterTest;

// The cases use the same material values and differ in the attribute word, so a change in the
// bytes comes from the bits. For example, 0x28 is 0x20 | 0x08: the 0x08 bit adds the four emission
// floats and 0x20 adds the opacity float. A clear bit leaves no gap.
TEST_F(ResourceWriterTest, MaterialBlockCarriesTheFieldsItsAttributesSelect) {
    const struct {
        const char* name;
        uint32_t attributes;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"none", 0, Golden().Str("none").U32(0).Bytes()},
        {"zero only", 0x40, Golden().Str("zero only").U32(0x40).F32(0.0f).Bytes()},
        {"all",
         0xFF,
         Golden()
             .Str("all")
             .U32(0xFF)
             .Floats({0.1f, 0.2f, 0.3f, 1.0f})  // ambient; alpha is always 1
             .Floats({0.4f, 0.5f, 0.6f, 1.0f})
             .Floats({0.7f, 0.8f, 0.9f, 1.0f})
             .Floats({0.25f, 0.5f, 0.75f, 1.0f})
             .F32(0.125f)  // reflectivity before opacity
             .F32(0.625f)
             .F32(0.0f)
             .F32(3.5f)
             .Bytes()},
        {"emission and opacity", 0x28,
         Golden().Str("emission and opacity").U32(0x28).Floats({0.25f, 0.5f, 0.75f, 1.0f}).F32(0.625f).Bytes()},
    };
    MakeWriter(clsid::CSCXWriterMaterial);
    for (const auto& c : cases) {
        auto* material = Make<MaterialResourceInterface>(clsid::CSCXMaterialResource);
        // The colours are set with an alpha of 0.5 while the expected blocks hold 1.0, so a writer
        // that copied the stored alpha would fail here.
        material->SetAmbient(0.1f, 0.2f, 0.3f, 0.5f);
        material->SetDiffuse(0.4f, 0.5f, 0.6f, 0.5f);
        material->SetSpecular(0.7f, 0.8f, 0.9f, 0.5f);
        material->SetEmission(0.25f, 0.5f, 0.75f, 0.5f);
        material->SetReflectivity(0.125f);
        material->SetOpacity(0.625f);
        material->SetEighthValue(3.5f);
        // Set after the values, so that the word compared in the block is the case's own even if a
        // setter above touches the attributes.
        material->SetAttributes(c.attributes);
        ASSERT_EQ(Add(material, c.name), ResultOk) << c.name;
    }
    const std::vector<WrittenBlock> blocks = Drain();
    // The loop below uses one index for blocks and cases. This check keeps it in range, and the
    // comparison then also proves that blocks come out in the order their entries were added.
    ASSERT_EQ(blocks.size(), std::size(cases));
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].type, block_type::MaterialResourceBlock);
        EXPECT_EQ(blocks[i].priority, 0u);
        EXPECT_EQ(blocks[i].bytes, cases[i].expected) << cases[i].name;
    }
}

TEST_F(ResourceWriterTest, LightBlockIsItsNameAndThirtyFourBytes) {
    MakeWriter(clsid::CSCXWriterLight);
    auto* light = Make<LightResourceInterface>(clsid::CSCXLightResource);
    light->SetType(3);
    light->SetAttributes(0x05);
    light->SetColor(0.5f, 0.25f, 0.125f, 0.75f);
    const Vector3 attenuation{1.0f, 0.5f, 0.25f};
    ASSERT_EQ(light->SetAttenuation(&attenuation), ResultOk);
    // The float after the spot angle has no setter call here and is expected as 0.0.
    light->SetSpotAngle(30.0f);
    ASSERT_EQ(Add(light, "spot"), ResultOk);
    const std::vector<WrittenBlock> blocks = Drain();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].type, block_type::LightResourceBlock);
    EXPECT_EQ(blocks[0].bytes, Golden()
                                   .Str("spot")
                                   .U8(3)
                                   .U8(0x05)
                                   .Floats({0.5f, 0.25f, 0.125f})  // alpha is not written
                                   .Floats({1.0f, 0.5f, 0.25f})
                                   .F32(30.0f)
                                   .F32(0.0f)
                                   .Bytes());
    // A two-byte length, the four characters of "spot", then 1 + 1 + 12 + 12 + 4 + 4 = 34 bytes of
    // fields.
    EXPECT_EQ(blocks[0].bytes.size(), 2 + 4 + 34u);
}

TEST_F(ResourceWriterTest, QueuedWritersRefuseBadCallsAndOtherResources) {
    // The list holds pointers so that the test can later tell by address which writer it is
    // working on.
    for (const ComponentGuid* classId : {&clsid::CSCXWriterMaterial, &clsid::CSCXWriterLight}) {
        Held<SceneWriterInterface> writer = Create<SceneWriterInterface>(*classId);
        auto* material = Make<MaterialResourceInterface>(clsid::CSCXMaterialResource);
        auto* light = Make<LightResourceInterface>(clsid::CSCXLightResource);
        const TextString name("x");
        DataBlockInterface* block = nullptr;
        EXPECT_EQ(writer->AddEntry(material, &name), ResultNotInitialized);
        EXPECT_EQ(writer->GetNextBlock(&block), ResultNotInitialized);
        // A failed Initialize must leave the writer as it was: the valid call that follows has to
        // succeed, and only the one after that counts as a repeat.
        EXPECT_EQ(writer->Initialize(nullptr), ResultInvalidPointer);
        ASSERT_EQ(writer->Initialize(core_.get()), ResultOk);
        EXPECT_EQ(writer->Initialize(core_.get()), ResultAlreadyInitialized);
        EXPECT_EQ(writer->AddEntry(nullptr, &name), ResultInvalidPointer);
        EXPECT_EQ(writer->AddEntry(material, nullptr), ResultInvalidPointer);
        EXPECT_EQ(writer->GetNextBlock(nullptr), ResultInvalidPointer);
        // Picks the resource that belongs to the other writer. The cast gives both arms of the
        // conditional a common type, since the two interface pointers do not convert to each
        // other.
        ComponentBase* other = classId == &clsid::CSCXWriterMaterial ? static_cast<ComponentBase*>(light) : material;
        EXPECT_EQ(writer->AddEntry(other, &name), ResultUnsupported);
        // A refused entry leaves nothing in the queue, so the first request after it already
        // reports the end.
        EXPECT_EQ(writer->GetNextBlock(&block), ResultWriterDone);
        EXPECT_EQ(block, nullptr);
    }
}

// A block source that hands out `count` blocks whose data is its tag and the block's number.
class CountingSource final : public Component<CountingSource, BlockSourceInterface> {
public:
    CountingSource(uint8_t tag, uint8_t count) : tag_(tag), count_(count) {}
    // Counts its calls, which lets the test check that the writer prepares a source exactly once.
    ResultCode Prepare() override {
        ++prepared;
        return ResultOk;
    }
    // The result tells the caller where it stands. With a count of 2 the calls return ResultOk,
    // then ResultLastBlock together with the second block, then ResultQueueEmpty with a null
    // pointer. A count of 0 gives ResultQueueEmpty at once.
    ResultCode GetNextBlock(DataBlockInterface** out) override {
        *out = nullptr;
        if (served_ == count_) return ResultQueueEmpty;
        // The tag goes in the second byte and the number in the lowest: tag 2, block 1 becomes
        // 0x201. If making the block fails, served_ does not advance and the same number is used
        // next time.
        ResultCode result = MakeWordBlock(block_type::TextureImageBlock, {uint32_t(tag_ << 8 | served_)}, out);
        if (Failed(result)) return result;
        return ++served_ == count_ ? ResultLastBlock : ResultOk;
    }
    ResultCode HasBlocks(uint32_t* out) override { return CopyOut(out, uint32_t(served_ < count_)); }

    int prepared = 0;

private:
    uint8_t tag_;
    uint8_t count_;
    uint8_t served_ = 0;
};

// A texture object linking at most one source.
class FakeTexture final : public Component<FakeTexture, TextureObjectInterface> {
public:
    // Takes its own reference on the source, which the destructor gives back. A null source is
    // allowed and makes a texture with no sources.
    explicit FakeTexture(ComponentBase* source) : source_(source) {
        if (source_) source_->AddRef();
    }
    ~FakeTexture() { ReleaseAndClear(source_); }
    ResultCode ClearSources() override { return ResultNotDefined; }
    ResultCode GetMaxSources(uint32_t* out) override { return CopyOut(out, 1u); }
    ResultCode GetSourceCapacity(uint32_t* out) override { return CopyOut(out, 1u); }
    ResultCode GetSourceCount(uint32_t* out) override { return CopyOut(out, uint32_t(source_ != nullptr)); }
    ResultCode SetSource(uint32_t, ComponentBase*) override { return ResultNotDefined; }
    // Hands the caller a new reference that the caller must release. The index is ignored because
    // there is one slot. Call it only when GetSourceCount reports 1.
    ResultCode GetSource(uint32_t, ComponentBase** out) override {
        source_->AddRef();
        *out = source_;
        return ResultOk;
    }
    ResultCode Upload(SCXRenderLayer*, uint32_t) override { return ResultNotDefined; }
    ResultCode ReleaseUpload(SCXRenderLayer*) override { return ResultNotDefined; }
    ResultCode GetSceneGraph(SceneGraphInterface**) override { return ResultNotDefined; }

private:
    ComponentBase* source_;
};

// A source item that is no block source.
class PlainItem final : public Component<PlainItem, SceneResourceInterface> {
public:
    ResultCode Initialize(SceneGraphInterface*) override { return ResultOk; }
    ResultCode Stamp() override { return ResultOk; }
    ResultCode IsStamped(uint32_t* out) override { return CopyOut(out, 1u); }
    uint32_t GetPriority() override { return 0; }
    void SetPriority(uint32_t, uint32_t, uint32_t) override {}
    uint32_t GetUserValue() override { return 0; }
    void SetUserValue(uint32_t) override {}
};

// The tag and number of a block made by CountingSource.
uint32_t Tagged(const WrittenBlock& block) {
    // Reads the word back low byte first. A block of another size gives 0xFFFFFFFF, which no real
    // tag can equal because two bytes reach 0xFFFF at most.
    return block.bytes.size() == 4 ? uint32_t(block.bytes[0] | block.bytes[1] << 8) : 0xFFFFFFFF;
}

// Sources take turns, one block each, and drop out after their last block. Textures with no
// source, or with one that is no block source, are accepted and contribute nothing.
TEST_F(ResourceWriterTest, TexturesAreServedInTurnUntilEveryLastBlock) {
    MakeWriter(clsid::CSCXWriterTexture);
    Held<CountingSource> first = New<CountingSource>(uint8_t(1), uint8_t(2));
    Held<CountingSource> second = New<CountingSource>(uint8_t(2), uint8_t(3));
    Held<PlainItem> plain = New<PlainItem>();
    Held<FakeTexture> textures[] = {New<FakeTexture>(static_cast<ComponentBase*>(first.get())),
                                    New<FakeTexture>(static_cast<ComponentBase*>(nullptr)),
                                    New<FakeTexture>(static_cast<ComponentBase*>(plain.get())),
                                    New<FakeTexture>(static_cast<ComponentBase*>(second.get()))};
    const char* names[] = {"one", "empty", "plain", "two"};
    for (size_t i = 0; i < std::size(textures); ++i) {
        ASSERT_EQ(Add(textures[i].get(), names[i]), ResultOk) << names[i];
    }
    // Both sources must be prepared by the time the entries are in, before a block is asked for.
    EXPECT_EQ(first->prepared, 1);
    EXPECT_EQ(second->prepared, 1);

    std::vector<uint32_t> order;
    for (;;) {
        Held<DataBlockInterface> block;
        const ResultCode result = writer_->GetNextBlock(block.Out());
        ASSERT_TRUE(Succeeded(result)) << std::hex << result;
        // ResultWriterDone counts as a success code, so the check above lets it through and the
        // loop needs this test to end.
        if (result == ResultWriterDone) {
            EXPECT_EQ(block.get(), nullptr);
            break;
        }
        order.push_back(Tagged(WrittenBlock{0, 0, BytesOf(block.get())}));
        // Five blocks are expected; the limit stops the test if the writer never reports that it
        // is done.
        ASSERT_LT(order.size(), 10u);
    }
    // The first source ends with 0x101 after two rounds, so the second one's remaining blocks
    // 0x201 and 0x202 follow each other directly.
    EXPECT_EQ(order, (std::vector<uint32_t>{0x100, 0x200, 0x101, 0x201, 0x202}));
}

TEST_F(ResourceWriterTest, TextureWriterRefusesBadCallsAndOtherResources) {
    Held<SceneWriterInterface> writer = Create<SceneWriterInterface>(clsid::CSCXWriterTexture);
    Held<PlainItem> plain = New<PlainItem>();
    const TextString name("t");
    DataBlockInterface* block = nullptr;
    EXPECT_EQ(writer->AddEntry(plain.get(), &name), ResultNotInitialized);
    EXPECT_EQ(writer->GetNextBlock(&block), ResultNotInitialized);
    EXPECT_EQ(writer->Initialize(nullptr), ResultInvalidPointer);
    ASSERT_EQ(writer->Initialize(core_.get()), ResultOk);
    EXPECT_EQ(writer->Initialize(core_.get()), ResultAlreadyInitialized);
    EXPECT_EQ(writer->AddEntry(nullptr, &name), ResultInvalidPointer);
    // PlainItem is a scene resource but no texture object, so it is refused on its type once the
    // writer is initialized.
    EXPECT_EQ(writer->AddEntry(plain.get(), &name), ResultUnsupported);
    EXPECT_EQ(writer->GetNextBlock(&block), ResultWriterDone);
}

TEST_F(ResourceWriterTest, MiscWriterTakesEverythingAndNeverHandsOutABlock) {
    MakeWriter(clsid::CSCXWriterMisc);
    auto* material = Make<MaterialResourceInterface>(clsid::CSCXMaterialResource);
    EXPECT_EQ(Add(material, "m"), ResultOk);
    // Starts as a non-null pointer that is never dereferenced, so finding null afterwards proves
    // that the writer cleared it.
    DataBlockInterface* block = reinterpret_cast<DataBlockInterface*>(this);
    // The other writers answer ResultWriterDone when they have nothing left; this one answers
    // ResultOk with a null block.
    EXPECT_EQ(writer_->GetNextBlock(&block), ResultOk);
    EXPECT_EQ(block, nullptr);
}

}  // namespace

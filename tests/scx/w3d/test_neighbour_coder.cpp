// The neighbour fields of an update block's new faces, coded on the taker's thread or ahead on
// one of their own: the same fields either way, every failure answered at the face it stopped,
// and the rings left at the block's last step however far the taking went.

#include <optional>
#include <vector>

#include "scene_write_fixture.h"
#include "scx/w3d/neighbour_coder.h"
#include "writer_models.h"

namespace {

using namespace scx;
using namespace w3d_test;

class NeighbourCoderTest : public SceneWriteTest {
protected:
    // Two meshes, enough new faces for several batches.
    void SetUp() override {
        SceneWriteTest::SetUp();
        reference_.emplace(ModelRecipe{scene_testing::Torus(40, 30), 2, true, 0.0, 9});
        const RenderUpdateSet& set = reference_->model.set;
        for (uint32_t j = 0; j < set.meshCount; ++j) {
            cursors_.push_back({set.resolutionTables[j], set.updateLists[j], 0, 0, 0, 0});
            if (set.updateLists[j])
                for (uint32_t u = 0; u < set.updateLists[j]->stepCount; ++u) faces_ += set.updateLists[j]->steps[u].facesAdded;
        }
    }

    void TearDown() override {
        reference_.reset();
        SceneWriteTest::TearDown();
    }

    NeighbourCoder MakeCoder(bool ahead, uint32_t firstStep = 0) {
        return NeighbourCoder(reference_->model.group.adjacency, reference_->rings, cursors_.data(),
                              uint32_t(cursors_.size()), firstStep, Steps() - firstStep, ahead);
    }
    uint32_t Steps() const { return reference_->model.set.maxResolution; }

    // Takes every face's fields, then one past the last; the bytes the fields write.
    std::vector<uint8_t> TakeAll(NeighbourCoder& coder) {
        SymbolTape tape;
        for (uint32_t f = 0; f < faces_; ++f) EXPECT_EQ(coder.TakeFace(&tape), ResultOk) << "face " << f;
        EXPECT_EQ(coder.TakeFace(&tape), ResultNotDefined);
        EXPECT_EQ(coder.TakeFace(&tape), ResultNotDefined);
        Held<BitStreamInterface> stream = NewStream();
        EXPECT_EQ(tape.Play(*stream.get()), ResultOk);
        return StreamBytes(stream.get());
    }

    std::optional<ReferenceModel> reference_;
    std::vector<MeshEncodingCursor> cursors_;
    uint32_t faces_ = 0;
};

TEST_F(NeighbourCoderTest, CodesTheSameFieldsAheadAsInline) {
    ASSERT_GT(faces_, 4u * 512u);  // more than the batches in flight hold
    std::vector<uint8_t> inline_, ahead;
    {
        NeighbourCoder coder = MakeCoder(false);
        inline_ = TakeAll(coder);
    }
    EXPECT_EQ(reference_->rings->GetResolution(), Steps() - 1);
    {
        NeighbourCoder coder = MakeCoder(true);
        ahead = TakeAll(coder);
    }
    EXPECT_EQ(reference_->rings->GetResolution(), Steps() - 1);
    EXPECT_GT(inline_.size(), 4 * faces_);
    EXPECT_EQ(ahead, inline_);
}

TEST_F(NeighbourCoderTest, LeftEarlyLeavesTheRingsAtTheLastStep) {
    for (const uint32_t taken : {0u, 1u, 700u}) {
        for (const bool ahead : {false, true}) {
            SCOPED_TRACE(testing::Message() << taken << " faces taken, ahead " << ahead);
            reference_->rings->SetResolution(0);
            {
                NeighbourCoder coder = MakeCoder(ahead);
                SymbolTape tape;
                for (uint32_t f = 0; f < taken; ++f) ASSERT_EQ(coder.TakeFace(&tape), ResultOk);
            }
            EXPECT_EQ(reference_->rings->GetResolution(), Steps() - 1);
        }
    }
}

TEST_F(NeighbourCoderTest, AMemoryFailureIsAnsweredAtTheFaceItStopped) {
    ResultCode result = ResultOutOfMemory;
    for (uint64_t n = 1; result == ResultOutOfMemory; ++n) {
        SCOPED_TRACE(n);
        host().FailNthAllocation(n);
        NeighbourCoder coder = MakeCoder(n % 2 == 0);
        SymbolTape tape;
        uint32_t taken = 0;
        for (result = ResultOk; Succeeded(result) && taken < faces_; ++taken) result = coder.TakeFace(&tape);
        host().FailNthAllocation(0);
        EXPECT_TRUE(result == ResultOk || result == ResultOutOfMemory) << result;
    }
}

}  // namespace

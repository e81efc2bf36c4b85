#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "prm_fixture.h"
#include "scx/authoring/corner_walk.h"

namespace {

using namespace scx;
using namespace authoring_test;

bool SameRead(const CornerWalk::Read& a, const CornerWalk::Read& b) {
    return a.face == b.face && a.faceCorner == b.faceCorner && a.result == b.result &&
           (Failed(a.result) || std::memcmp(&a.corner, &b.corner, sizeof(AuthorCorner)) == 0);
}

// A contracted textured torus of two materials as an author mesh and its records.
class CornerWalkTest : public AuthoringTest {
protected:
    void SetUp() override {
        AuthoringTest::SetUp();
        const Contracted contracted(Surface(scene_testing::Torus(60, 40), {2, true, false}));
        const PRMResult* result = contracted.Result();
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(IMESHToAuthorMesh(result->mesh, &meshes_, false), ResultOk);
        ASSERT_EQ(PRMUpdatesToAuthorRecords(result->updateSet, &updates_), ResultOk);
        mesh_ = meshes_->GetMesh(0);
        mesh_->GetLayout(&layout_);
        records_ = updates_->GetUpdateCount();
    }
    void TearDown() override {
        ReleaseAndClear(mesh_);
        ReleaseAndClear(updates_);
        ReleaseAndClear(meshes_);
        AuthoringTest::TearDown();
    }

    struct Walked {
        uint32_t faces;
        std::vector<CornerWalk::Read> reads;
    };
    // Every step of a whole walk, the reads of each copied; the mesh starts at full resolution.
    // Each step the walk lets the caller peek at one or two steps ahead is the step Next gives
    // when it comes. A caller that lingers at the first step lets a walk ahead fill its batches
    // while others wait.
    std::vector<Walked> WalkAll(CornerWalk::Direction direction, bool ahead, bool linger = false) {
        updates_->SetResolution(meshes_, records_);
        const CornerSource source(mesh_, layout_, 2);
        CornerWalk walk(source, meshes_, updates_, records_, direction, ahead);
        std::vector<Walked> steps;
        std::vector<std::pair<uint32_t, Walked>> peeked;  // step index, step
        for (uint32_t i = 0; i < records_; ++i) {
            CornerWalk::Step step;
            EXPECT_EQ(walk.Next(&step), ResultOk);
            steps.push_back({step.faces, {step.reads, step.reads + step.readCount}});
            if (linger && i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (const uint32_t next : {1u, 2u})
                if (walk.Peek(next, &step)) peeked.push_back({i + next, {step.faces, {step.reads, step.reads + step.readCount}}});
        }
        CornerWalk::Step past;
        EXPECT_FALSE(walk.Peek(1, &past));
        EXPECT_EQ(walk.Next(&past), ResultOutOfRange);
        EXPECT_GT(peeked.size(), records_);  // most steps are seen ahead, but not across batches
        EXPECT_LT(peeked.size(), 2u * records_);
        for (const auto& [i, step] : peeked) {
            EXPECT_LT(i, steps.size());
            if (i >= steps.size()) break;
            EXPECT_EQ(step.faces, steps[i].faces) << i;
            EXPECT_EQ(step.reads.size(), steps[i].reads.size()) << i;
            for (uint32_t k = 0; k < std::min(step.reads.size(), steps[i].reads.size()); ++k)
                EXPECT_TRUE(SameRead(step.reads[k], steps[i].reads[k])) << i;
        }
        return steps;
    }

    AuthorMeshGroupInterface* meshes_ = nullptr;
    AuthorUpdateRecordGroupInterface* updates_ = nullptr;
    AuthorMeshInterface* mesh_ = nullptr;
    AuthorMeshLayout layout_;
    uint32_t records_ = 0;
};

// Walked ahead on a thread, both ways, the steps are those of a walk read batch by batch when
// asked for, and their reads are the corners the mesh names at the step's resolution.
TEST_F(CornerWalkTest, WalkingAheadGivesTheStepsOfAWalkReadWhenAskedFor) {
    for (const auto direction : {CornerWalk::Direction::kDownward, CornerWalk::Direction::kUpward}) {
        const bool downward = direction == CornerWalk::Direction::kDownward;
        SCOPED_TRACE(downward ? "downward" : "upward");
        const std::vector<Walked> asked = WalkAll(direction, false);
        for (const bool linger : {false, true}) {
            const std::vector<Walked> ahead = WalkAll(direction, true, linger);
            ASSERT_EQ(ahead.size(), asked.size());
            for (uint32_t i = 0; i < asked.size(); ++i) {
                ASSERT_EQ(ahead[i].faces, asked[i].faces) << i;
                ASSERT_EQ(ahead[i].reads.size(), asked[i].reads.size()) << i;
                for (uint32_t k = 0; k < asked[i].reads.size(); ++k)
                    ASSERT_TRUE(SameRead(ahead[i].reads[k], asked[i].reads[k])) << i;
            }
        }
        uint64_t reads = 0;
        for (const Walked& step : asked) reads += step.reads.size();
        EXPECT_GT(reads, 3u * records_);  // more than one batch holds

        // Spot checks against the mesh itself, set to a step's resolution.
        updates_->SetResolution(meshes_, records_);
        const CornerSource source(mesh_, layout_, 2);
        for (const uint32_t i : {0u, records_ / 3, records_ - 1}) {
            const uint32_t r = downward ? records_ - 1 - i : i;
            updates_->SetResolution(meshes_, r + 1);
            EXPECT_EQ(asked[i].faces, mesh_->GetFaceCount());
            updates_->SetResolution(meshes_, downward ? r : r + 1);
            const UpdateRecord& record = *updates_->GetUpdate(r);
            uint32_t k = 0;
            for (uint32_t u = 0; u < record.faceUpdateCount; ++u) {
                const FaceUpdate& update = record.faceUpdates[u];
                if (!NamesVisibleCorner(update, asked[i].faces)) continue;
                ASSERT_LT(k, asked[i].reads.size()) << i;
                CornerWalk::Read direct{uint32_t(update.face), update.corner, {}, ResultOk};
                direct.result = source.Read(uint32_t(update.face), update.corner, &direct.corner);
                EXPECT_TRUE(SameRead(asked[i].reads[k++], direct)) << i << " " << u;
            }
            EXPECT_EQ(k, asked[i].reads.size()) << i;
        }
    }
}

// A read that fails comes with its step; a walk left halfway ends with its owner.
TEST_F(CornerWalkTest, AFailedReadComesWithItsStepAndAnAbandonedWalkEnds) {
    const uint32_t r = records_ / 2;
    UpdateRecord& record = *updates_->GetUpdate(r);
    FaceUpdate* bad = nullptr;
    for (uint32_t u = 0; u < record.faceUpdateCount && !bad; ++u)
        if (record.faceUpdates[u].kind == face_update_kind::kNormal) bad = &record.faceUpdates[u];
    ASSERT_NE(bad, nullptr);
    bad->indexBelow = 1 << 30;
    for (const bool ahead : {false, true}) {
        updates_->SetResolution(meshes_, records_);
        const CornerSource source(mesh_, layout_, 2);
        CornerWalk walk(source, meshes_, updates_, records_, CornerWalk::Direction::kDownward, ahead);
        CornerWalk::Step step;
        for (uint32_t i = records_; i-- > r;) ASSERT_EQ(walk.Next(&step), ResultOk);
        bool failed = false;
        for (uint32_t k = 0; k < step.readCount; ++k) failed |= step.reads[k].result == ResultOutOfRange;
        EXPECT_TRUE(failed) << ahead;
    }
}

}  // namespace

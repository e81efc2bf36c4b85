/*
 * Checks the resolver that follows author vertices through a chain of vertex maps to render
 * vertices, and lists the way back as well. The fixture supplies two author meshes of 4 and 3
 * vertices and two render meshes of 6 vertices each. A test fills some of the three maps with
 * BuildMap, calls Resolve with the number of maps used, and reads the pairs through RenderOf and
 * AuthorsOf. The targets of one map are the sources of the next, so a vertex without a link in any
 * map of the chain reaches nothing.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "author_fixture.h"
#include "scx/authoring/vertex_resolver.h"
#include "scx/foundation/class_ids.h"
#include "scx/foundation/component_registry.h"
#include "scx/scene/mesh_factory.h"

namespace {

using namespace scx;
using namespace authoring_test;

using Pair = std::pair<uint32_t, uint32_t>;
// One entry of a map; both ends are (mesh, vertex) pairs, `from` on the side nearer the author
// meshes and `to` on the side nearer the render meshes.
struct Link {
    Pair from;
    Pair to;
};

// A map whose meshes have the given vertex counts and whose lists hold the links in order.
void BuildMap(AuthorVertexMap& map, const std::vector<uint32_t>& vertexCounts, const std::vector<Link>& links) {
    ASSERT_EQ(map.Allocate(uint32_t(vertexCounts.size())), ResultOk);
    // Every mesh is sized before the first link is added, as AppendPair needs a list to exist for
    // the source vertex. The counts describe sources only; targets belong to the next map or to
    // the render meshes.
    for (uint32_t m = 0; m < vertexCounts.size(); ++m)
        ASSERT_EQ(AuthorVertexMap::SizeMesh(&map.entries[m], vertexCounts[m]), ResultOk);
    for (const Link& link : links)
        ASSERT_EQ(map.AppendPair(link.from.first, link.from.second, link.to.first, link.to.second), ResultOk);
}

// Builds both ends of the chain and the resolver, and leaves the maps to the tests. The maps are
// freed in TearDown whether or not a test used all three.
class VertexResolverTest : public AuthoringTest {
protected:
    void SetUp() override {
        AuthoringTest::SetUp();
        ASSERT_EQ(CreateComponent(clsid::CSCXAuthorMeshGroup, &authors_), ResultOk);
        ASSERT_EQ(authors_->Allocate(2), ResultOk);
        for (uint32_t a = 0; a < 2; ++a) {
            TestMesh source;
            // Only the number of positions matters here, so their values are left at the default.
            source.positions.resize(a == 0 ? 4 : 3);
            AuthorMeshInterface* mesh = MakeAuthorMesh(source);
            authors_->SetMesh(a, mesh);
            // Gives up the reference from MakeAuthorMesh; the mesh lives on through the group.
            mesh->Release();
        }
        ASSERT_EQ(render_.Allocate(2), ResultOk);
        for (uint32_t r = 0; r < 2; ++r) {
            SCXMesh* mesh = factory_.CreateMesh();
            ASSERT_EQ(mesh->Allocate(mesh_attribute::kPosition, 6, 0), ResultOk);
            render_.SetMesh(r, mesh);
        }
        ASSERT_EQ(CreateComponent(clsid::CSCXAuthorVertexResolver, &resolver_), ResultOk);
    }
    void TearDown() override {
        resolver_->Release();
        authors_->Release();
        render_.Free();
        for (auto& map : maps_) map.Free();
        AuthoringTest::TearDown();
    }

    // The mesh and vertex must be in range. For a bad index the count is an error value such as
    // 0xFFFFFFFF, which would be taken as the size of the vector.
    std::vector<Pair> RenderOf(uint32_t mesh, uint32_t vertex) const {
        std::vector<Pair> pairs(resolver_->GetRenderVertexCount(mesh, vertex));
        for (uint32_t k = 0; k < pairs.size(); ++k)
            EXPECT_EQ(resolver_->GetRenderVertex(mesh, vertex, k, &pairs[k].first, &pairs[k].second), ResultOk);
        return pairs;
    }
    std::vector<Pair> AuthorsOf(uint32_t mesh, uint32_t vertex) const {
        std::vector<Pair> pairs(resolver_->GetAuthorVertexCount(mesh, vertex));
        for (uint32_t k = 0; k < pairs.size(); ++k)
            EXPECT_EQ(resolver_->GetAuthorVertex(mesh, vertex, k, &pairs[k].first, &pairs[k].second), ResultOk);
        return pairs;
    }

    AuthorMeshGroupInterface* authors_ = nullptr;
    MeshFactory factory_;
    SCXMeshGroup render_;
    AuthorVertexResolverInterface* resolver_ = nullptr;
    AuthorVertexMap maps_[3];
};

TEST_F(VertexResolverTest, ChainsMergeReductionAndRenderMaps) {
    // Merge: mesh 0 keeps its numbers, mesh 1 follows at 4; vertex 1 of mesh 1 is dropped.
    BuildMap(maps_[0], {4, 3}, {{{0, 0}, {0, 0}}, {{0, 1}, {0, 1}}, {{0, 2}, {0, 2}}, {{0, 3}, {0, 3}},
                                {{1, 0}, {0, 4}}, {{1, 2}, {0, 6}}});
    // Vertices 6 and 4 of the merged mesh both collapse into 3, with 6 listed first, so the author
    // order expected below cannot come from the order of these links. Vertices 1, 2, 3 and 5 have
    // no link and end here.
    BuildMap(maps_[1], {7}, {{{0, 6}, {0, 3}}, {{0, 4}, {0, 3}}, {{0, 0}, {0, 0}}});
    BuildMap(maps_[2], {7}, {{{0, 3}, {0, 5}}, {{0, 3}, {1, 2}}, {{0, 0}, {0, 1}}});
    ASSERT_EQ(resolver_->Resolve(authors_, &render_, 3, maps_), ResultOk);

    // Author vertex (1, 2) goes to 6, then to 3, and there splits into (0, 5) and (1, 2), in the
    // order the last map lists them.
    EXPECT_EQ(RenderOf(1, 2), (std::vector<Pair>{{0, 5}, {1, 2}}));
    // (1, 1) has no link in the first map, while (0, 1) below passes the first and ends at the
    // second.
    EXPECT_EQ(RenderOf(1, 1), std::vector<Pair>{});
    EXPECT_EQ(RenderOf(0, 1), std::vector<Pair>{});
    EXPECT_EQ(RenderOf(0, 0), (std::vector<Pair>{{0, 1}}));
    // Both author vertices that reach render vertex (1, 2) are listed in author order.
    EXPECT_EQ(AuthorsOf(1, 2), (std::vector<Pair>{{1, 0}, {1, 2}}));
    EXPECT_EQ(AuthorsOf(0, 5), (std::vector<Pair>{{1, 0}, {1, 2}}));
}

TEST_F(VertexResolverTest, GettersCheckTheirArguments) {
    BuildMap(maps_[0], {4, 3}, {{{0, 0}, {1, 4}}});
    ASSERT_EQ(resolver_->Resolve(authors_, &render_, 1, maps_), ResultOk);
    uint32_t mesh = 0, vertex = 0;
    EXPECT_EQ(resolver_->GetRenderVertex(0, 0, 0, &mesh, &vertex), ResultOk);
    EXPECT_EQ(Pair(mesh, vertex), Pair(1, 4));
    // The vertex has a single pair, so index 1 is already one too far. The next two calls go one
    // past the last author mesh and one past the four vertices of mesh 0.
    EXPECT_EQ(resolver_->GetRenderVertex(0, 0, 1, &mesh, &vertex), ResultOutOfRange);
    EXPECT_EQ(resolver_->GetRenderVertex(2, 0, 0, &mesh, &vertex), ResultOutOfRange);
    EXPECT_EQ(resolver_->GetRenderVertex(0, 4, 0, &mesh, &vertex), ResultOutOfRange);
    EXPECT_EQ(resolver_->GetRenderVertex(0, 0, 0, nullptr, &vertex), ResultInvalidPointer);
    EXPECT_EQ(resolver_->GetAuthorVertex(1, 6, 0, &mesh, &vertex), ResultOutOfRange);
    // The counts have no separate result code, so errors come back in the count itself, with
    // different values for a bad mesh and a bad vertex.
    EXPECT_EQ(resolver_->GetRenderVertexCount(2, 0), 0x80000006u);
    EXPECT_EQ(resolver_->GetRenderVertexCount(0, 4), 0xFFFFFFFFu);
    EXPECT_EQ(resolver_->Resolve(nullptr, &render_, 1, maps_), ResultInvalidPointer);
}

TEST_F(VertexResolverTest, FrontierGrowsBeyondItsReserve) {
    // One author vertex fans out into 300 vertices, each of which reaches one render vertex.
    std::vector<Link> fan, render;
    for (uint32_t i = 0; i < 300; ++i) {
        fan.push_back({{0, 0}, {0, i}});
        // The target depends on i % 2 and i % 6, so 300 paths end in only six different render
        // vertices, and repeated pairs are certain.
        render.push_back({{0, i}, {i % 2, i % 6}});
    }
    BuildMap(maps_[0], {4, 3}, fan);
    BuildMap(maps_[1], {300}, render);
    ASSERT_EQ(resolver_->Resolve(authors_, &render_, 2, maps_), ResultOk);
    const std::vector<Pair> reached = RenderOf(0, 0);
    ASSERT_EQ(reached.size(), 300u);
    // The last path has i = 299, with 299 % 2 = 1 and 299 % 6 = 5, which shows that the order of
    // the fan is kept.
    EXPECT_EQ(reached[299], Pair(1, 5));
    // Every sixth i ends in vertex 5, and such an i is odd, so all 300 / 6 = 50 paths lead to mesh
    // 1. The same author vertex is listed 50 times: repeats are not merged.
    EXPECT_EQ(AuthorsOf(1, 5).size(), 50u);
}

TEST_F(VertexResolverTest, AppendFailureIsReported) {
    BuildMap(maps_[0], {4, 3}, {{{0, 0}, {0, 0}}});
    // Two maps, four sized meshes and two frontiers come first; the ninth block is the first pair.
    host().FailNthAllocation(9);
    EXPECT_EQ(resolver_->Resolve(authors_, &render_, 1, maps_), ResultOutOfMemory);
    // After the failure both directions still answer for valid indices, with empty lists rather
    // than with the part resolved so far.
    EXPECT_EQ(resolver_->GetAuthorVertexCount(1, 0), 0u);
    EXPECT_EQ(resolver_->GetRenderVertexCount(0, 0), 0u);
    AuthorVertexMap map;
    ASSERT_EQ(map.Allocate(1), ResultOk);
    ASSERT_EQ(AuthorVertexMap::SizeMesh(&map.entries[0], 1), ResultOk);
    // The count starts again with this call, so the first allocation of AppendPair fails, not one
    // of those that sized the map.
    host().FailNthAllocation(1);
    EXPECT_EQ(map.AppendPair(0, 0, 1, 2), ResultOutOfMemory);
    // A failed append must leave the count as it was, or readers would take an unwritten pair for
    // a real one.
    EXPECT_EQ(map.Find(0, 0)->count, 0u);
}

}  // namespace

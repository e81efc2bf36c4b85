/*
 * Checks that the rings of faces around edges stay right while a progressive mesh group moves
 * between resolutions. A model is built at full resolution, adjacency records are built over it,
 * and a mesh controller and a ring controller then move together through the steps. The tests
 * compare raw record bytes reached from above and from below, compare rings with edges gathered
 * from the face lists, and replay recorded changes into a second adjacency. A small handmade model
 * pins down single changes, and the last tests cover bad arguments and failed allocations.
 */
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "progressive_model.h"
#include "scx/scene/adjacency_resolution_controller.h"
#include "scx/scene/vertex_id_table.h"
#include "support/host_fixture.h"

namespace {

using namespace scx;
using namespace scene_testing;
using AdjacencyResolutionTest = testing_support::HostTest;

// A progressive model with its adjacency and both controllers initialised at full resolution.
class ControlledModel {
public:
    // The order matters: the vertex map comes from BuildProgressive and is needed by Build, and
    // `built` has to be taken before the ring controller is initialised. Passing false for
    // `initialise` leaves that last step to the test, which can then try bad arguments or failing
    // allocations on a fresh controller.
    ControlledModel(const MeshData& surface, const ProgressiveOptions& options, bool initialise = true) {
        BuildProgressive(model, surface, options);
        adjacency = new FaceAdjacency();
        EXPECT_EQ(adjacency->Allocate(&model.group), ResultOk);
        EXPECT_EQ(FaceAdjacency::Build(adjacency, &model.group, &model.map), ResultOk);
        model.group.SetAdjacency(adjacency);
        built = RecordsOf(*adjacency, model.group);
        EXPECT_EQ(meshes->Initialize(&model.group, &model.set), ResultOk);
        if (initialise) {
            EXPECT_EQ(Initialize(), ResultOk);
        }
    }
    ResultCode Initialize() { return rings->Initialize(&model.group, meshes, adjacency, &model.set, &model.map); }
    ~ControlledModel() {
        ResolutionController::Destroy(meshes);
        AdjacencyResolutionController::Destroy(rings);
    }

    // Both controllers have to stand at the same resolution: the group's face counts come from the
    // first and the ring records from the second, and the tests read them together.
    void SetResolution(uint32_t r) {
        meshes->SetResolution(r);
        rings->SetResolution(r);
    }
    uint32_t Top() const { return model.set.maxResolution; }

    ProgressiveModel model;
    FaceAdjacency* adjacency = nullptr;
    std::vector<uint8_t> built;  // the records as built, before the controller marked the faces
    ResolutionController* meshes = ResolutionController::Create();
    AdjacencyResolutionController* rings = AdjacencyResolutionController::Create();
};

// Neighbour fields and corner flags only.
std::vector<uint8_t> WithoutFaceFlags(std::vector<uint8_t> bytes) {
    // Starts at the flag byte of the first record and strides by the record size, clearing one
    // byte per record. The controller marks faces when it is initialised, so its records can match
    // the freshly built ones only with this byte left out. The argument is a copy, so the caller's
    // bytes stay as they were.
    for (size_t i = offsetof(AdjacencyRecord, faceFlags); i < bytes.size(); i += sizeof(AdjacencyRecord)) bytes[i] = 0;
    return bytes;
}

// Every ring through a face in use holds exactly the faces in use on that edge, by vertex ids.
std::string CheckRingMembers(const ControlledModel& controlled) {
    // Gathers the expected members of each edge from the face lists, independently of the
    // neighbour fields, then walks one ring per edge and compares. Returns an empty string if all
    // agree, otherwise a description of the first edge that differs.
    const SCXMeshGroup& group = controlled.model.group;
    VertexIdTable ids;
    ids.BuildFromVertexMap(group, controlled.model.map);
    using Position = std::tuple<uint32_t, uint32_t, uint32_t>;
    std::map<std::pair<uint32_t, uint32_t>, std::set<Position>> edges;
    // An edge is named by the corner opposite to it: in a face with ids (7, 8, 9), corner 0 stands
    // for the edge between 8 and 9. Ids from the vertex map are used because the same point has
    // different vertex numbers in different meshes.
    const auto edgeOf = [&](uint32_t j, uint32_t f, uint32_t c) {
        MeshAttributeIterator faces;
        group.GetMesh(j)->GetFaceIterator(&faces);
        uint32_t a = 0, b = 0;
        ids.Find(j, faces.At<MeshFace>(f)->vertex[NextCorner(c)], &a);
        ids.Find(j, faces.At<MeshFace>(f)->vertex[PreviousCorner(c)], &b);
        // Sorted, because neighbouring faces may run along an edge in opposite directions: (9, 4)
        // and (4, 9) must give one key.
        return std::pair{std::min(a, b), std::max(a, b)};
    };
    // GetFaceCount covers the faces in use at the current resolution, so faces already collapsed
    // away are not expected in any ring.
    for (uint32_t j = 0; j < group.count; ++j)
        for (uint32_t f = 0; f < group.GetMesh(j)->GetFaceCount(); ++f)
            for (uint32_t c = 0; c < 3; ++c) edges[edgeOf(j, f, c)].insert({j, f, c});
    for (const auto& [edge, members] : edges) {
        // One start is enough: a closed ring passes through all its members wherever the walk
        // begins.
        const auto [j, f, c] = *members.begin();
        std::set<Position> ring;
        const bool closed = controlled.adjacency->WalkRing({j, f, c}, [&](const RingPosition& at) {
            ring.insert({at.mesh, at.face, at.corner});
            return true;
        });
        // A walk that does not close is an error even if it met the right faces. The sizes in the
        // message count distinct positions.
        if (!closed || ring != members)
            return "edge (" + std::to_string(edge.first) + ", " + std::to_string(edge.second) + "): ring of " +
                   std::to_string(ring.size()) + " instead of " + std::to_string(members.size());
    }
    return "";
}

// One surface with its collapse options; the name goes into the failure trace.
struct Case {
    const char* name;
    MeshData surface;
    ProgressiveOptions options;
};

// A grid whose first face is doubled with the opposite winding.
MeshData DoubledFace() {
    // The pair shares all three edges, so an edge that also borders another grid face carries
    // three faces instead of two.
    MeshData data = Grid(4);
    const Face first = data.faces[0];
    data.faces.push_back({first[0], first[2], first[1]});
    return data;
}

std::vector<Case> Cases() {
    // The options are mesh count, seed, keepManifold and the share of far collapses: {2, 17,
    // false, 0.35} means two meshes, seed 17, no manifold rule and 35 percent far collapses. The
    // first three cases keep the surface manifold, and they are the ones whose ring members are
    // checked.
    return {{"open grid", Grid(7), {1, 3, true, 0.0}},
            {"closed torus", Torus(9, 7), {1, 5, true, 0.0}},
            {"three meshes", Torus(8, 6), {3, 11, true, 0.0}},
            {"any collapse", Torus(7, 6), {2, 13, false, 0.0}},
            {"far collapses", Grid(6), {2, 17, false, 0.35}},
            {"doubled face", DoubledFace(), {2, 19, false, 0.0}}};
}

// Reaches the same resolutions by a jump, by single steps down and by single steps up, and expects
// the same bytes each time. A change that is not undone exactly shows up as a difference.
TEST_F(AdjacencyResolutionTest, EveryResolutionIsTheSameFromAboveAndFromBelow) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        ControlledModel controlled(c.surface, c.options);
        const SCXMeshGroup& group = controlled.model.group;
        // Initialisation may alter the face flags but not the neighbours or corner flags.
        EXPECT_EQ(WithoutFaceFlags(RecordsOf(*controlled.adjacency, group)), controlled.built);
        // With true, the records of faces not in use are included, so stale data left there is
        // compared as well.
        const std::vector<uint8_t> initialised = RecordsOf(*controlled.adjacency, group, true);
        // The first descent from the top goes straight to 0; later ones walk.
        controlled.SetResolution(0);
        const std::vector<uint8_t> jumpedToZero = RecordsOf(*controlled.adjacency, group, true);
        controlled.SetResolution(controlled.Top());
        // Climbing back has to restore all records byte for byte.
        EXPECT_EQ(RecordsOf(*controlled.adjacency, group, true), initialised);

        std::vector<std::vector<uint8_t>> fromAbove(controlled.Top() + 1);
        std::vector<GroupState> meshesFromAbove(controlled.Top() + 1);
        // The test comes before the decrement, so the body sees Top down to 0 without the unsigned
        // counter wrapping: with Top 3 it runs for 3, 2, 1 and 0.
        for (uint32_t r = controlled.Top() + 1; r-- > 0;) {
            controlled.SetResolution(r);
            fromAbove[r] = RecordsOf(*controlled.adjacency, group);
            meshesFromAbove[r] = StateOf(group);
        }
        // The loop has ended at 0, so this compares the walk down with the earlier direct jump.
        EXPECT_EQ(RecordsOf(*controlled.adjacency, group, true), jumpedToZero);
        for (uint32_t r = 0; r <= controlled.Top(); ++r) {
            controlled.SetResolution(r);
            EXPECT_EQ(RecordsOf(*controlled.adjacency, group), fromAbove[r]) << r;
            EXPECT_EQ(StateOf(group), meshesFromAbove[r]) << r;
        }
        // The climb has ended at the top, where the full set of records must again equal the state
        // after initialisation.
        EXPECT_EQ(RecordsOf(*controlled.adjacency, group, true), initialised);
    }
}

TEST_F(AdjacencyResolutionTest, RingsFollowManifoldCollapses) {
    for (const Case& c : Cases()) {
        // Without the manifold rule, a ring need not hold exactly the faces on its edge, so those
        // cases are left out here.
        if (!c.options.keepManifold) continue;
        SCOPED_TRACE(c.name);
        ControlledModel controlled(c.surface, c.options);
        // Runs down to manifoldDownTo inclusive: with Top 10 and a limit of 4, the body sees 10 to
        // 4.
        for (uint32_t r = controlled.Top() + 1; r-- > controlled.model.manifoldDownTo;) {
            controlled.SetResolution(r);
            ASSERT_EQ(CheckRingMembers(controlled), "") << "resolution " << r;
        }
    }
}

// Shows that the change lists and the records of arriving faces are enough to rebuild the
// adjacency from resolution 0 up, without the vertex map.
TEST_F(AdjacencyResolutionTest, AReaderReplaysTheRecordedChanges) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        ControlledModel writer(c.surface, c.options);
        const SCXMeshGroup& group = writer.model.group;
        std::vector<std::vector<uint32_t>> faceCounts(writer.Top() + 1);
        // Notes each mesh's face count per resolution beforehand; the difference between two
        // neighbouring rows tells which faces a step adds.
        for (uint32_t r = 0; r <= writer.Top(); ++r) {
            writer.SetResolution(r);
            for (uint32_t j = 0; j < group.count; ++j) faceCounts[r].push_back(group.GetMesh(j)->GetFaceCount());
        }

        // The reader gets the change lists and, step by step, the records of the faces it adds as
        // the writer has them just before.
        FaceAdjacency read;
        // Allocated but not built: its records are filled by the copies below and changed by the
        // reader's steps.
        ASSERT_EQ(read.Allocate(&writer.model.group), ResultOk);
        AdjacencyResolutionController* reader = AdjacencyResolutionController::Create();
        ASSERT_EQ(reader->InitializeEmpty(&read, &writer.model.set), ResultOk);
        EXPECT_EQ(reader->GetMaxResolution(), writer.Top());
        for (uint32_t r = 0; r <= writer.Top(); ++r) {
            AdjacencyChange** tail = nullptr;
            AdjacencyChange* head = nullptr;
            // `tail` points at the link to be filled next, so the copied list keeps the writer's
            // order. An empty list leaves `head` null.
            tail = &head;
            for (const AdjacencyChange* change = writer.rings->GetChanges(r); change; change = change->next) {
                *tail = reader->AllocateChange();
                **tail = *change;
                // Copying the change also copied the writer's link; moving on to it lets the next
                // pass, or the null after the loop, overwrite it. Otherwise the reader's list
                // would run on into the writer's nodes.
                tail = &(*tail)->next;
            }
            *tail = nullptr;
            reader->SetChanges(r, head);
        }
        // The order within a step is essential: the arriving faces are copied while the writer is
        // still at r, then the reader steps, then the writer. Copied later, the records would
        // already contain the changes that the reader is about to apply.
        for (uint32_t r = 0; r < writer.Top(); ++r) {
            writer.SetResolution(r);
            // With 4 faces at r and 6 at r + 1, records 4 and 5 are copied.
            for (uint32_t j = 0; j < group.count; ++j)
                for (uint32_t f = faceCounts[r][j]; f < faceCounts[r + 1][j]; ++f) *read.Record(j, f) = *writer.adjacency->Record(j, f);
            reader->StepUp();
            writer.SetResolution(r + 1);
            // The writer's group supplies the face counts for both sides, so it has to be at r + 1
            // before the comparison.
            ASSERT_EQ(RecordsOf(read, group), RecordsOf(*writer.adjacency, group)) << "resolution " << r + 1;
        }
        AdjacencyResolutionController::Destroy(reader);
    }
}

// Mesh 1 holds face (x, d, q), mesh 0 face (x, e, p); they meet only at x. Below resolution 3, e
// merges into d (the update re-points corner 1 of mesh 0's face), so the edges (x, e) and (x, d)
// become one and their rings join at resolution 2. Author vertices: x 0, d 1, q 2, p 3, e 4, and
// 5 for a vertex of mesh 0 that no face uses.
class MergingModel {
public:
    // `upVertex` is the vertex that the update gives to corner 1 of mesh 0's face from resolution
    // 3 up; below that the corner holds vertex 1, which is d. The value 3 is e and agrees with the
    // face as built.
    explicit MergingModel(uint32_t upVertex) {
        FillGroup(group, {{{{0, 0, 0}, {1, 0, 0}, {-1, 1, 0}, {-1, 0, 0}, {0, 5, 0}}, {{0, 3, 2}}},
                          {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}}});
        set.Allocate(2);
        set.maxResolution = set.finalResolution = 3;
        const auto addList = [this](uint32_t mesh, std::vector<ResolutionUpdate> steps, std::vector<uint32_t> table) {
            auto* list = new MeshUpdateList();
            // Mesh 0 has room for the one face update, which is filled in below; mesh 1 has none.
            list->Allocate(uint32_t(steps.size()), mesh == 0 ? 1 : 0);
            std::copy(steps.begin(), steps.end(), list->steps);
            set.updateLists[mesh] = list;
            set.AllocateResolutionTable(mesh, uint32_t(table.size()));
            std::copy(table.begin(), table.end(), set.resolutionTables[mesh]);
        };
        addList(0, {{3, 1, 0}, {1, 0, 1}}, {1, 2});
        addList(1, {{3, 1, 0}}, {0});
        set.updateLists[0]->faceUpdates[0] = {0, 1, upVertex, 1};
    }

    // Mesh 1 uses the author numbers directly. Mesh 0 holds x, d, p, e and the unused vertex in
    // that order, so its vertex 3 becomes 4. The meshes share authors 0 and 1.
    static uint32_t Author(uint32_t mesh, uint32_t vertex) { return mesh == 1 ? vertex : std::array{0u, 1u, 3u, 4u, 5u}[vertex]; }

    // A test can pass another `author` to make render vertices coincide. The map is filled before
    // Build uses it, and the mesh controller is initialised before the ring controller receives
    // it. The answer is that of the ring controller; the 6 covers author vertices 0 to 5.
    ResultCode Initialize(const std::function<uint32_t(uint32_t, uint32_t)>& author = Author) {
        MapVertices(map, group, 6, author);
        adjacency = new FaceAdjacency();
        adjacency->Allocate(&group);
        FaceAdjacency::Build(adjacency, &group, &map);
        group.SetAdjacency(adjacency);
        meshes->Initialize(&group, &set);
        return rings->Initialize(&group, meshes, adjacency, &set, &map);
    }
    void SetResolution(uint32_t r) {
        meshes->SetResolution(r);
        rings->SetResolution(r);
    }
    ~MergingModel() {
        ResolutionController::Destroy(meshes);
        AdjacencyResolutionController::Destroy(rings);
    }

    SCXMeshGroup group;
    RenderUpdateSet set;
    VertexIndexMap map;
    FaceAdjacency* adjacency = nullptr;
    ResolutionController* meshes = ResolutionController::Create();
    AdjacencyResolutionController* rings = AdjacencyResolutionController::Create();
};

TEST_F(AdjacencyResolutionTest, MergedEdgesJoinTheirRings) {
    MergingModel model(3);
    ASSERT_EQ(model.Initialize(), ResultOk);
    // The list at 2 belongs to the step between 2 and 3: going down it joins the two rings, going
    // up it parts them.
    const AdjacencyChange* change = model.rings->GetChanges(2);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->next, nullptr);
    EXPECT_EQ(change->vertex, 0u);
    // A position is mesh, face and corner. Corner 2 lies opposite the edge between corners 0 and
    // 1, which is (x, e) in this face.
    EXPECT_EQ(change->a, (RingPosition{0, 0, 2}));  // owner of (x, e)
    EXPECT_EQ(change->b, (RingPosition{1, 0, 2}));  // owner of (x, d)
    EXPECT_EQ(model.rings->GetChanges(0), nullptr);
    EXPECT_EQ(model.rings->GetChanges(1), nullptr);

    // References into the adjacency, so the later checks read the same two records after each
    // move.
    const AdjacencyRecord& mine = *model.adjacency->Record(0, 0);
    const AdjacencyRecord& other = *model.adjacency->Record(1, 0);
    // A face alone on its edge names itself as neighbour, hence mesh 0 here.
    EXPECT_EQ(mine.neighbourMesh[2], 0u);  // apart at full resolution
    model.SetResolution(2);
    // With two faces in the ring, each names the other's mesh.
    EXPECT_EQ(mine.neighbourMesh[2], 1u);
    EXPECT_EQ(other.neighbourMesh[2], 0u);
    model.SetResolution(3);
    EXPECT_EQ(mine.neighbourMesh[2], 0u);
    EXPECT_EQ(other.neighbourMesh[2], 1u);
}

TEST_F(AdjacencyResolutionTest, UpdatesWithinOnePointRecordNoChange) {
    // e and d are render vertices of one author vertex: the edges are one from the start.
    MergingModel model(3);
    // Vertex 3 of mesh 0 now maps to author 1. Its face becomes (0, 1, 3) beside mesh 1's (0, 1,
    // 2), so they share edge (0, 1), and moving the corner from vertex 3 to vertex 1 changes no
    // id.
    ASSERT_EQ(model.Initialize([](uint32_t mesh, uint32_t v) { return mesh == 0 && v == 3 ? 1 : MergingModel::Author(mesh, v); }),
              ResultOk);
    for (uint32_t r = 0; r <= 3; ++r) EXPECT_EQ(model.rings->GetChanges(r), nullptr);
    EXPECT_EQ(model.adjacency->Record(0, 0)->neighbourMesh[2], 1u);
}

TEST_F(AdjacencyResolutionTest, AnEdgeWithoutOwnerIsNotSpliced) {
    // The update claims vertex 4, which no face uses: (x, 4) has no owner, and no change naming a
    // made-up position may join another ring to mesh 0's edge (d, p).
    MergingModel model(4);
    ASSERT_EQ(model.Initialize(), ResultOk);
    for (uint32_t r = 0; r <= 3; ++r) EXPECT_EQ(model.rings->GetChanges(r), nullptr);
    model.SetResolution(2);
    // Corner 0 lies opposite the edge (d, p), which belongs to this face alone, so it must still
    // name its own mesh after the update. The next line checks the same for mesh 1's edge (x, d).
    EXPECT_EQ(model.adjacency->Record(0, 0)->neighbourMesh[0], 0u);
    EXPECT_EQ(model.adjacency->Record(1, 0)->neighbourMesh[2], 1u);
}

TEST_F(AdjacencyResolutionTest, ABorderOnlyFaceLeavesWithoutTouchingOthers) {
    MeshData surface = Grid(3);
    // The grid has 16 vertices, so the three added ones are 16 to 18 and form a face that shares
    // no edge with it.
    surface.positions.insert(surface.positions.end(), {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}});
    surface.faces.push_back({16, 17, 18});
    ControlledModel controlled(surface, {1, 23, false, 0.0});
    const SCXMeshGroup& group = controlled.model.group;
    SCXMesh& mesh = *group.GetMesh(0);
    MeshAttributeIterator positions, faces;
    mesh.GetPositionIterator(&positions);
    mesh.GetFaceIterator(&faces);
    // The build renumbers the faces, so the separate face is found by position: its x values are 5
    // and 6, beyond the limit of 4. UINT32_MAX means not found.
    uint32_t island = UINT32_MAX;
    for (uint32_t f = 0; f < mesh.GetMaxFaceCount(); ++f)
        if (positions.At<float>(faces.At<MeshFace>(f)->vertex[0])[0] > 4.0f) island = f;
    ASSERT_NE(island, UINT32_MAX);

    bool seen = false;
    for (uint32_t r = 0; r < controlled.Top(); ++r) {
        controlled.SetResolution(r);
        std::vector<uint8_t> before = RecordsOf(*controlled.adjacency, group, true);
        // Faces come into use in index order, so a count equal to `island` means that the separate
        // face is next. With index 7, the wanted step goes from 7 faces to 8; a step that adds
        // more is passed over.
        const bool arrives = mesh.GetFaceCount() == island;
        controlled.SetResolution(r + 1);
        if (!arrives || mesh.GetFaceCount() != island + 1) continue;
        seen = true;
        std::vector<uint8_t> after = RecordsOf(*controlled.adjacency, group, true);
        // Compares the records on both sides of the separate face and leaves out its own. The
        // model has one mesh, so the face index times the record size is the byte offset.
        EXPECT_EQ(std::vector<uint8_t>(before.begin(), before.begin() + island * sizeof(AdjacencyRecord)),
                  std::vector<uint8_t>(after.begin(), after.begin() + island * sizeof(AdjacencyRecord)));
        EXPECT_EQ(std::vector<uint8_t>(before.begin() + (island + 1) * sizeof(AdjacencyRecord), before.end()),
                  std::vector<uint8_t>(after.begin() + (island + 1) * sizeof(AdjacencyRecord), after.end()));
    }
    // Without this the test would pass even if no step had been compared.
    EXPECT_TRUE(seen);
}

// Two coincident faces of opposite turn on the spine of a book of `pages` other faces.
MeshData CoincidentPairInBook(uint32_t pages) {
    // Vertices 0 and 1 form the spine, and page k has its tip at vertex 3 + k. Three pages stand
    // at angles of about 0.5, 2.17 and 3.83; the angles stay above 0 and below a full turn, so no
    // page lies on the pair. With no pages the loop, and with it the division, is skipped.
    MeshData book{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}}};
    for (uint32_t k = 0; k < pages; ++k) {
        const float angle = 0.5f + 5.0f * float(k) / float(pages);
        book.positions.push_back({0.5f, std::cos(angle), std::sin(angle)});
        book.faces.push_back({0, 1, 3 + k});
    }
    return book;
}

TEST_F(AdjacencyResolutionTest, CoincidentOppositeFacesMarkOneDuplicate) {
    // Without pages, with a few, and with more than a short ring holds on the shared edge; the
    // seeds remove the pair together.
    struct Book {
        uint32_t pages;
        uint32_t seed;
    };
    for (const Book book : {Book{0, 3}, Book{3, 3}, Book{12, 2}}) {
        SCOPED_TRACE(book.pages);
        ControlledModel controlled(CoincidentPairInBook(book.pages), {1, book.seed, false, 0.0});
        // Records 0 and 1 are taken to be the pair, which depends on the numbering that the seed
        // produces.
        const uint8_t first = controlled.adjacency->Record(0, 0)->faceFlags;
        const uint8_t second = controlled.adjacency->Record(0, 1)->faceFlags;
        // The sum equals the flag when exactly one face carries it: none would give 0, both twice
        // the value.
        EXPECT_EQ((first & face_flag::kDuplicate) + (second & face_flag::kDuplicate), face_flag::kDuplicate);
        EXPECT_NE(first & face_flag::kAttachmentMask, face_flag::kNoAttachment);
        EXPECT_NE(second & face_flag::kAttachmentMask, face_flag::kNoAttachment);
        // The trip to 0 and back must also bring back the duplicate mark on the same face.
        const std::vector<uint8_t> full = RecordsOf(*controlled.adjacency, controlled.model.group, true);
        controlled.SetResolution(0);
        controlled.SetResolution(controlled.Top());
        EXPECT_EQ(RecordsOf(*controlled.adjacency, controlled.model.group, true), full);
    }
}

TEST_F(AdjacencyResolutionTest, ChangeListsAndBadArguments) {
    // The ring controller is left uninitialised, so the refused calls come first and the valid one
    // further down shows that it is still usable.
    ControlledModel controlled(Grid(2), {1, 1, true, 0.0}, false);
    AdjacencyResolutionController* rings = controlled.rings;
    ProgressiveModel& model = controlled.model;
    EXPECT_EQ(rings->Initialize(&model.group, controlled.meshes, controlled.adjacency, &model.set, nullptr),
              ResultInvalidPointer);
    EXPECT_EQ(rings->InitializeEmpty(nullptr, &model.set), ResultInvalidPointer);
    // A mesh controller that was not initialised for this group is refused.
    ResolutionController* elsewhere = ResolutionController::Create();
    EXPECT_EQ(rings->Initialize(&model.group, elsewhere, controlled.adjacency, &model.set, &model.map), ResultNotDefined);
    ResolutionController::Destroy(elsewhere);
    SCXMeshGroup other;
    // Two meshes against the single one in the update set: the counts do not match.
    FillGroup(other, {Grid(1), Grid(1)});
    FaceAdjacency otherAdjacency;
    ASSERT_EQ(otherAdjacency.Allocate(&other), ResultOk);
    EXPECT_EQ(rings->InitializeEmpty(&otherAdjacency, &model.set), ResultNotDefined);

    ASSERT_EQ(rings->InitializeEmpty(controlled.adjacency, &model.set), ResultOk);
    EXPECT_EQ(rings->GetResolution(), 0u);
    AdjacencyChange* change = rings->AllocateChange();
    *change = {7, {0, 0, 0}, {0, 1, 0}, nullptr};
    rings->SetChanges(2, change);
    EXPECT_EQ(rings->GetChanges(2), change);
    // Setting a list in its own place must not free it.
    rings->SetChanges(2, change);  // the same list stays
    AdjacencyChange* beyond = rings->AllocateChange();
    beyond->next = nullptr;
    rings->SetChanges(model.set.finalResolution + 1, beyond);  // nowhere to keep it: freed
    EXPECT_EQ(rings->GetChanges(model.set.finalResolution + 1), nullptr);
    // A resolution beyond the range is clamped to the final one.
    rings->SetResolution(99);
    EXPECT_EQ(rings->GetResolution(), model.set.finalResolution);
}

TEST_F(AdjacencyResolutionTest, MemoryShortageIsReported) {
    ResultCode result = ResultOutOfMemory;
    // Fails the first allocation, then the second and so on, with a new model each time. If
    // Initialize makes five allocations, n = 6 reaches none of them and the loop ends with
    // ResultOk; any other code also ends it and is caught below.
    for (uint64_t n = 1; result == ResultOutOfMemory; ++n) {
        ControlledModel controlled(Torus(6, 5), {2, 29, false, 0.2}, false);
        // Armed after the model is built and disarmed right after Initialize, so the shortage hits
        // that call alone and not the setup or the destructor.
        host().FailNthAllocation(n);
        result = controlled.Initialize();
        host().FailNthAllocation(0);
    }
    EXPECT_EQ(result, ResultOk);
}

}  // namespace

// Whole mirror runs in a document: a chain of bones over a symmetric mesh (the copies, their rest
// values and one mirrored weight tag per bone), and a symmetric mesh with a vertex map, a point
// selection and a polygon selection. Each iteration is one run; the document is put back by undo
// outside the timing.

#include <benchmark/benchmark.h>

#include <set>
#include <vector>

#include "document.h"
#include "host.h"
#include "hvx_basecontainer.h"
#include "hvx_elements.h"
#include "mirror_Hierarchy.h"
#include "mirror_Settings.h"
#include "scene_geometry.h"
#include "symmetric_sheet.h"
#include "halvex/scene_ids.h"
#include "scx/foundation/hvx_tables.h"

namespace {

using halvex::Element;

constexpr int32_t kLinkTag = 100001308;
constexpr int32_t kMapNamesTag = 5683;

void WriteLink(Element& element, int32_t id, Element* target) {
    hvx::BaseContainer settings = hvx::BaseList::ReadSettings(halvex::AsHandle(&element));
    settings.WriteLink(id, halvex::AsHandle(target));
    hvx::BaseList::WriteSettings(halvex::AsHandle(&element), settings, 1);
}

// A sheet of 32 x 32 points about x = 0 with a chain of bones along its right half, each bone
// weighting the points nearest to it. Linked, every bone also carries a tag linking a pole object
// of its own outside the chain and the bone above it, and each weight tag names the next one.
Element* RiggedSheet(int bones, bool linked) {
    Element* document = halvex::NewDocument();
    Element* sheet = halvex::NewObject(halvex::kTypePolygonObject, u"Sheet");
    halvex::InsertObject(*document, *sheet);
    std::vector<halvex::Vector3Value> points;
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 32; ++column) points.push_back({(column - 15.5f) * 0.5f, row * 0.5f, 0});
    }
    halvex::SetMesh(*sheet, points, {});
    Element* parent = sheet;
    Element* previousWeights = nullptr;
    for (int i = 0; i < bones; ++i) {
        Element* bone = halvex::NewObject(halvex::kTypeBone, u"Bone_L");
        bone->EditLocal().offset = i == 0 ? halvex::Vector3Value{1, 0, 0} : halvex::Vector3Value{0, 16.0f / bones, 0};
        halvex::WriteVector(*bone, halvex::kBonePosition, bone->Local().offset);
        halvex::WriteVector(*bone, halvex::kBoneScale, {1, 1, 1});
        halvex::InsertObject(*document, *bone, parent);
        Element* weights = halvex::NewTag(halvex::kTypeWeightTag, static_cast<int32_t>(points.size()));
        weights->name = u"Weights_L";
        for (size_t p = 0; p < points.size(); ++p)
            weights->values[p] = points[p].x > 0 && static_cast<int>(points[p].y * bones / 16) == i ? 1.0f : 0.0f;
        halvex::AttachTag(*sheet, *weights);
        WriteLink(*weights, 1000, bone);
        if (linked) {
            if (previousWeights) WriteLink(*previousWeights, 1001, weights);
            Element* pole = halvex::NewObject(halvex::kTypeNullObject, u"Pole_L");
            pole->EditLocal().offset = {2, 16.0f * i / bones, 1};
            halvex::InsertObject(*document, *pole);
            Element* tag = halvex::NewTag(kLinkTag);
            halvex::AttachTag(*bone, *tag);
            WriteLink(*tag, 10013, pole);
            if (i > 0) WriteLink(*tag, 10022, parent);
        }
        previousWeights = weights;
        parent = bone;
    }
    return document;
}

// A sheet of side x side points about x = 0 carrying a vertex map on its right half, a selection of
// the right half of every row, one of the polygons there, and a tag naming the three.
Element* MappedSheet(int side) {
    Element* document = halvex::NewDocument();
    Element* sheet = halvex::NewObject(halvex::kTypePolygonObject, u"Sheet");
    halvex::InsertObject(*document, *sheet);
    bench_rigflip::Sheet mesh = bench_rigflip::SymmetricSheet(side);
    Element* map = halvex::NewTag(halvex::kTypeVertexMapTag, static_cast<int32_t>(mesh.points.size()));
    map->name = u"Map_L";
    Element* points = halvex::NewTag(halvex::kTypePointSelectionTag);
    points->name = u"Points_L";
    Element* polygons = halvex::NewTag(halvex::kTypePolygonSelectionTag);
    polygons->name = u"Polygons_L";
    std::set<int32_t> rightPoints, rightPolygons;
    for (int row = 0; row < side; ++row) {
        for (int column = side / 2; column < side; ++column) {
            map->values[static_cast<size_t>(row * side + column)] = 0.5f;
            rightPoints.insert(rightPoints.end(), row * side + column);
            if (row + 1 < side && column + 1 < side)
                rightPolygons.insert(rightPolygons.end(), row * (side - 1) + column);
        }
    }
    points->selection.EditIndices() = std::move(rightPoints);
    polygons->selection.EditIndices() = std::move(rightPolygons);
    halvex::SetMesh(*sheet, std::move(mesh.points), std::move(mesh.polygons));
    Element* names = halvex::NewTag(kMapNamesTag);
    halvex::WriteText(names->settings, 1100, "Map_L");
    halvex::WriteText(names->settings, 1101, "Points_L");
    halvex::WriteText(names->settings, 1102, "Polygons_L");
    for (Element* tag : {map, points, polygons, names}) halvex::AttachTag(*sheet, *tag);
    return document;
}

// Mirrors the document's first object (`below` levels down) once per iteration.
void MirrorRuns(benchmark::State& state, Element* document, int below) {
    rigflip::MirrorSettings settings;
    settings.originMode = 3;
    settings.keepTags = settings.children = settings.relink = settings.maps = true;
    settings.naming = {"_L", "_R", "", ""};
    rigflip::StoreMirrorSettings(halvex::AsHandle(document), settings);
    const auto source = [&] {
        Element* element = halvex::FirstObject(*document);
        for (int level = 0; level < below; ++level) element = element->firstChild;
        return element;
    };
    rigflip::MirrorPlane plane;
    for (auto _ : state) {
        state.PauseTiming();
        halvex::BeginUndo(*document);
        Element* mirrored = source();
        state.ResumeTiming();
        rigflip::MirrorHierarchy(plane, halvex::AsHandle(document), halvex::AsHandle(mirrored));
        state.PauseTiming();
        halvex::EndUndo(*document);
        halvex::Undo(*document);
        state.ResumeTiming();
    }
    halvex::FreeElement(document);
}

void StartHost() {
    halvex::Host::Instance().Reset();
    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
}

void BM_MirrorBoneChain(benchmark::State& state) {
    StartHost();
    MirrorRuns(state, RiggedSheet(static_cast<int>(state.range(0)), false), 1);
}
void BM_MirrorLinkedBoneChain(benchmark::State& state) {
    StartHost();
    MirrorRuns(state, RiggedSheet(static_cast<int>(state.range(0)), true), 1);
}
BENCHMARK(BM_MirrorBoneChain)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorLinkedBoneChain)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_MirrorMappedSheet(benchmark::State& state) {
    StartHost();
    const int side = static_cast<int>(state.range(0));
    MirrorRuns(state, MappedSheet(side), 0);
    state.SetItemsProcessed(state.iterations() * side * side);
}
// Sides of 10,000, 100,000 and 1,000,000 points.
BENCHMARK(BM_MirrorMappedSheet)->Arg(100)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

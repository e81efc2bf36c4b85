// Mirroring a chain of bones over a symmetric mesh in a document: the copies, their rest values and
// one mirrored weight tag per bone. Each iteration is one run; the document is put back by undo
// outside the timing.

#include <benchmark/benchmark.h>

#include <vector>

#include "document.h"
#include "host.h"
#include "hvx_basecontainer.h"
#include "hvx_elements.h"
#include "mirror_Hierarchy.h"
#include "mirror_Settings.h"
#include "scene_geometry.h"
#include "halvex/scene_ids.h"
#include "scx/foundation/hvx_tables.h"

namespace {

using halvex::Element;

constexpr int32_t kLinkTag = 100001308;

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

void MirrorBoneChain(benchmark::State& state, bool linked) {
    halvex::Host::Instance().Reset();
    hvx::StoreHostTables(halvex::Host::Instance().Block7950());
    Element* document = RiggedSheet(static_cast<int>(state.range(0)), linked);
    rigflip::MirrorSettings settings;
    settings.originMode = 3;
    settings.keepTags = settings.children = settings.relink = settings.maps = true;
    settings.naming = {"_L", "_R", "", ""};
    rigflip::StoreMirrorSettings(halvex::AsHandle(document), settings);
    Element* chain = halvex::FirstObject(*document)->firstChild;
    rigflip::MirrorPlane plane;
    for (auto _ : state) {
        state.PauseTiming();
        halvex::BeginUndo(*document);
        state.ResumeTiming();
        rigflip::MirrorHierarchy(plane, halvex::AsHandle(document), halvex::AsHandle(chain));
        state.PauseTiming();
        halvex::EndUndo(*document);
        halvex::Undo(*document);
        chain = halvex::FirstObject(*document)->firstChild;
        state.ResumeTiming();
    }
    halvex::FreeElement(document);
}
void BM_MirrorBoneChain(benchmark::State& state) { MirrorBoneChain(state, false); }
void BM_MirrorLinkedBoneChain(benchmark::State& state) { MirrorBoneChain(state, true); }
BENCHMARK(BM_MirrorBoneChain)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorLinkedBoneChain)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

#pragma once
// Small scenes built in code for tests: a document that frees itself, and helpers that add
// objects, materials, bones, weights and tracks to it.

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "document.h"
#include "support/host_fixture.h"

namespace testing_support {

using halvex::Element;

class SceneBuilder {
public:
    // A document of 30 frames per second from 0 to 1 s.
    SceneBuilder();
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    Element& Document() { return *document_; }
    halvex::HostElement* Handle() { return halvex::AsHandle(document_); }

    // An object of the type at the offset, under `parent` or at the top level.
    Element& Add(int32_t type, const std::u16string& name, Element* parent = nullptr,
                 halvex::Vector3Value offset = {});
    // A polygon object holding the points and polygons.
    Element& AddMesh(const std::u16string& name, std::vector<halvex::Vector3Value> points,
                     std::vector<halvex::PolygonRecord> polygons, Element* parent = nullptr);
    // A cube of edge 2 about the origin: 8 points, 6 quads.
    Element& AddCube(const std::u16string& name, Element* parent = nullptr);
    Element& AddMaterial(const std::u16string& name, halvex::Vector3Value color);
    // A texture tag on the object for the material.
    Element& AddTextureTag(Element& object, Element& material);
    // A bone at the offset along its parent, pointing along z.
    Element& AddBone(const std::u16string& name, Element& parent, halvex::Vector3Value offset, float length);
    void SetWeights(Element& object, Element& bone, std::vector<float> weights);
    // Makes the object a generator: the object of the type returned here (add children below it)
    // takes its place when the host turns it into its current state.
    Element& SetGenerated(Element& generator, int32_t type, const std::u16string& name);
    // Keys of the object's track at the times, moving it to the offsets.
    void AddTrack(Element& object, std::initializer_list<std::pair<float, halvex::Vector3Value>> keys);

private:
    Element* document_;
};

// A host test with a scene that is freed before the host is checked.
class SceneTest : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;
    SceneBuilder& scene() { return *scene_; }

private:
    std::optional<SceneBuilder> scene_;
};

}  // namespace testing_support

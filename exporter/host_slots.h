#pragma once
// Host services the exporter calls directly, one slot each, with the element first.

#include <cstdint>

#include "halvex/scene.h"
#include "hvx_basecontainer.h"
#include "hvx_matrix.h"
#include "hvx_string.h"

using halvex::HostElement;

// List-node slot 8.
int32_t ElementType(const HostElement* element);
// List-node slot 48: null at the top level.
HostElement* ParentElement(const HostElement* element);
// List-node slot 84: the document the element belongs to.
HostElement* ElementDocument(const HostElement* element);
// List-node slot 120.
hvx::String ElementName(const HostElement* element);
// Base-list slot 96: a copy of the element's settings.
hvx::BaseContainer ElementSettings(const HostElement* element);

// Object slot 64.
hvx::Matrix3x4 LocalMatrix(const HostElement* object);
// Object slot 68.
void SetLocalMatrix(HostElement* object, const hvx::Matrix3x4& matrix);
// Object slot 72.
hvx::Matrix3x4 GlobalMatrix(const HostElement* object);
// Object slot 120: the index-th tag of the type, null past the last.
HostElement* FindObjectTag(const HostElement* object, int32_t type, int32_t index);
// Object slot 124: the data of the object's first tag of the type.
void* ObjectTagData(const HostElement* object, int32_t type);
// Object slot 128: the element count of the object's first tag of the type.
int32_t ObjectTagCount(const HostElement* object, int32_t type);

// The camera the view looks through: view slot 128 (the scene camera), else slot 12 (its editor
// camera); null when the view has neither.
HostElement* ViewCamera(const HostElement* view, const HostElement* document);

// Tag slot 60: the coordinates of the polygon's four corners; zero when the tag holds none.
halvex::UvwPolygon PolygonCorners(const HostElement* coordinateTag, int32_t polygon);

// Material slot 44: the material's channel object of the number, or null.
halvex::HostChannel* MaterialChannel(const HostElement* material, int32_t channel);
// Material slot 48.
bool MaterialChannelEnabled(const HostElement* material, int32_t channel);
// Channel slot 24: the channel's colour at the texture point, sampled over `delta` and looking
// along `direction`.
halvex::Vector3Value SampleChannel(halvex::HostChannel* channel, const halvex::Vector3Value& point,
                                   const halvex::Vector3Value& delta, const halvex::Vector3Value& direction);

/*
 * Forwards each request to a function in the host's tables: the table is fetched, the entry picked
 * by its slot type and called with the arguments handed in. Nothing is cached between calls, so
 * the tables must be in place before the first one. Element and table pointers go through without
 * a null check, which leaves valid arguments to the caller. Results that come back through a
 * pointer land in a local variable, which is then returned by value.
 */
#include "exporter/host_slots.h"

#include "scx/foundation/hvx_tables.h"

namespace {

const halvex::ListNodeFunctions& ListNodes() { return *hvx::HostTables()->ListNode(); }
const halvex::ObjectFunctions& Objects() { return *hvx::HostTables()->Object(); }

}  // namespace

int32_t ElementType(const HostElement* element) { return ListNodes().Get<halvex::listnode::Type>()(element); }

HostElement* ParentElement(const HostElement* element) {
    return ListNodes().Get<halvex::listnode::Parent>()(element);
}

HostElement* ElementDocument(const HostElement* element) {
    return ListNodes().Get<halvex::listnode::Document>()(element);
}

hvx::String ElementName(const HostElement* element) {
    return hvx::String::FromHandle(ListNodes().Get<halvex::listnode::Name>()(element));
}

hvx::BaseContainer ElementSettings(const HostElement* element) {
    hvx::BaseContainer settings;
    // The slot fills the container through its storage, so the caller gets settings of its own.
    hvx::HostTables()->BaseList()->Get<halvex::baselist::ReadSettings>()(element, settings.Storage());
    return settings;
}

hvx::Matrix3x4 LocalMatrix(const HostElement* object) {
    hvx::Matrix3x4 matrix;
    // Identity first: the matrix has a defined value even if the slot writes nothing to it.
    hvx::Matrix3x4::SetIdentity(&matrix);
    Objects().Get<halvex::object::LocalMatrix>()(&matrix, object);
    return matrix;
}

void SetLocalMatrix(HostElement* object, const hvx::Matrix3x4& matrix) {
    Objects().Get<halvex::object::SetLocalMatrix>()(object, &matrix);
}

hvx::Matrix3x4 GlobalMatrix(const HostElement* object) {
    hvx::Matrix3x4 matrix;
    hvx::Matrix3x4::SetIdentity(&matrix);
    Objects().Get<halvex::object::GlobalMatrix>()(&matrix, object);
    return matrix;
}

HostElement* FindObjectTag(const HostElement* object, int32_t type, int32_t index) {
    return Objects().Get<halvex::object::FindTag>()(object, type, index);
}

void* ObjectTagData(const HostElement* object, int32_t type) {
    // The fixed index 0 picks the first tag; FindObjectTag is the way to later ones.
    return Objects().Get<halvex::object::TagData>()(object, type, 0);
}

int32_t ObjectTagCount(const HostElement* object, int32_t type) {
    return Objects().Get<halvex::object::TagDataCount>()(object, type);
}

halvex::UvwPolygon PolygonCorners(const HostElement* coordinateTag, int32_t polygon) {
    // Zeroed beforehand, since the slot's result is not checked: corners it does not write read as
    // zero.
    halvex::UvwPolygon corners{};
    hvx::HostTables()->Tag()->Get<halvex::tag::ReadPolygonUvw>()(&corners, coordinateTag, polygon);
    return corners;
}

HostElement* ViewCamera(const HostElement* view, const HostElement* document) {
    const halvex::ViewFunctions& views = *hvx::HostTables()->View();
    // The scene camera is looked up with the document, the editor camera from the view alone, and
    // only when the first lookup gives null.
    HostElement* camera = views.Get<halvex::view::SceneCamera>()(view, document);
    return camera ? camera : views.Get<halvex::view::EditorCamera>()(view);
}

halvex::HostChannel* MaterialChannel(const HostElement* material, int32_t channel) {
    return hvx::HostTables()->Material()->Get<halvex::material::Channel>()(material, channel);
}

bool MaterialChannelEnabled(const HostElement* material, int32_t channel) {
    // The host answers with a number; any value but zero counts as enabled.
    return hvx::HostTables()->Material()->Get<halvex::material::ChannelEnabled>()(material, channel) != 0;
}

halvex::Vector3Value SampleChannel(halvex::HostChannel* channel, const halvex::Vector3Value& point,
                                   const halvex::Vector3Value& delta, const halvex::Vector3Value& direction) {
    // Starts at zero, so a channel that writes no colour yields black.
    halvex::Vector3Value colour{};
    hvx::HostTables()->Channel()->Get<halvex::channel::Sample>()(&colour, channel, 0, &point, &delta, &direction, 0,
                                                                  1, 0, 1.0f);
    return colour;
}

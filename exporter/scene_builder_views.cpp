// View nodes and the list of views the builder made.

#include <strings.h>

#include "exporter/builder_entries.h"
#include "scx/foundation/class_ids.h"
#include "scx/scene/view_interface.h"

using scx::ResultCode;

namespace {

// Room of a view name read back from the node palette, terminator included.
constexpr uint32_t kViewNameCapacity = 255;

}  // namespace

// One link of a singly linked list, newest view first. Each link owns a reference to its view,
// taken in AddView and given back in ReleaseViews.
struct ExportSceneContext::ViewListElement : scx::HostAllocated {
    ViewListElement* next;
    scx::SCXView* view;
};

ResultCode ExportSceneContext::CreateView(const char* name, scx::NodeInterface* parent, scx::SCXView** outView,
                                          uint32_t* outIndex, bool unique) {
    EntryName entryName;
    ResultCode result = entryName.Prepare(nodePalette_, name, unique, &suffixNumbers_);
    if (scx::Failed(result)) return result;
    scx::SCXView* view = nullptr;
    result = scx::CreateComponent(scx::clsid::CSCXView, &view);
    if (scx::Failed(result)) return result;
    // Listed before Initialize, so a view that fails later stays on the list until ReleaseViews.
    // FindDefaultView passes over it if it has no palette entry.
    AddView(view);
    result = view->Initialize(sceneGraph_);
    uint32_t index = 0;
    if (scx::Succeeded(result)) result = EnterIntoPalette(nodePalette_, entryName.Chars(), view, &index, nullptr);
    if (scx::Succeeded(result)) {
        if (parent) result = view->SetParent(parent);
        // The root node is set even if SetParent failed; that failure is still returned below.
        view->SetRootNode(world_);
    }
    if (scx::Failed(result)) {
        // Gives back the creation reference. The list still holds its own.
        view->Release();
        return result;
    }
    if (outIndex) *outIndex = index;
    HandOut(view, outView);
    return result;
}

ResultCode ExportSceneContext::CreateView(const hvx::String& name, scx::NodeInterface* parent,
                                          scx::SCXView** outView, uint32_t* outIndex, bool unique) {
    return CreateView(HostNameChars(name).Chars(), parent, outView, outIndex, unique);
}

void ExportSceneContext::AddView(scx::SCXView* view) {
    auto* element = new ViewListElement{{}, viewList_, view};
    // Without memory for the link the view is left off the list and FindDefaultView cannot find
    // it.
    if (!element) return;
    view->AddRef();
    viewList_ = element;
}

void ExportSceneContext::ReleaseViews() {
    while (viewList_) {
        ViewListElement* element = viewList_;
        // The head moves on before the link is deleted. At the end it is null, so a second call
        // does nothing.
        viewList_ = element->next;
        element->view->Release();
        delete element;
    }
}

// Looks up each view's name in the node palette and compares it without regard to case, so
// "DefaultView" matches. If several match, the newest wins. The view is returned without a new
// reference.
scx::SCXView* ExportSceneContext::FindDefaultView() const {
    for (const ViewListElement* element = viewList_; element; element = element->next) {
        uint32_t index = 0;
        if (scx::Failed(nodePalette_->FindByResourcePtr(element->view, &index))) continue;
        char name[kViewNameCapacity];
        uint32_t size = sizeof name;
        if (scx::Failed(nodePalette_->GetName(index, &size, name))) continue;
        if (strcasecmp(name, "defaultView") == 0) return element->view;
    }
    return nullptr;
}

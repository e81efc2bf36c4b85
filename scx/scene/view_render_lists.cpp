/*
 * Keeps the transparent models of a pass in drawing order and owns the one set of lists that all
 * views share. Records are only appended; their order lives in the links, so an insertion moves
 * nothing. Each search starts at the record added last, which keeps it short when neighbouring
 * models arrive together.
 */
#include "scx/scene/view_render_lists.h"

namespace scx {

bool TransparentChain::Insert(ModelNodeInterface* node, float key) {
    const uint32_t added = records_.Count();
    if (!records_.Append({node, key, kNoRecord, kNoRecord})) return false;
    TransparentRecord& record = records_[added];
    if (head_ == kNoRecord) {
        head_ = cursor_ = added;
        return true;
    }
    uint32_t at = cursor_;
    // With -100 and -4 chained and the cursor on -4, key -50 takes the other branch, stops at once
    // because -100 is smaller, and is linked between the two.
    if (key >= records_[at].key) {
        while (records_[at].next != kNoRecord && records_[records_[at].next].key <= key) at = records_[at].next;
        record.previous = at;
        record.next = records_[at].next;
        if (record.next != kNoRecord) records_[record.next].previous = added;
        records_[at].next = added;
    } else {
        while (records_[at].previous != kNoRecord && records_[records_[at].previous].key >= key)
            at = records_[at].previous;
        record.next = at;
        record.previous = records_[at].previous;
        if (record.previous != kNoRecord) records_[record.previous].next = added;
        else head_ = added;
        records_[at].previous = added;
    }
    cursor_ = added;
    return true;
}

void TransparentChain::Empty() {
    records_.Empty();
    head_ = cursor_ = kNoRecord;
}

RenderLists& SharedRenderLists() {
    static RenderLists lists;
    return lists;
}

void ForgetPreparedRoot() { SharedRenderLists().preparedRoot = nullptr; }

void FreeRenderLists() {
    RenderLists& lists = SharedRenderLists();
    lists.drawList.Free();
    lists.opaque.Free();
    lists.transparent.Free();
    lists.sceneLights.Free();
    lists.drawLights.Free();
}

}  // namespace scx

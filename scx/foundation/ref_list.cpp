/*
 * A doubly linked list whose nodes are reference counted, so that a cursor stays usable when the
 * node it stands on is removed. The list holds one reference to each linked node, each cursor one
 * to its node, and a removed node one to its successor. Cursor operations that depend on the
 * position first call Revalidate, which follows successors to a live node.
 */
#include "scx/foundation/ref_list.h"

namespace scx {

void RefListNode::Release() {
    // A removed node may head a long chain of removed successors: release it without recursion.
    for (RefListNode* node = this; node && --node->refCount == 0;) {
        // Read before the node is freed; the loop then drops the reference the freed node held on
        // its successor.
        RefListNode* successor = node->successor;
        MemFree(node);
        node = successor;
    }
}

void RefListCursor::SetNode(RefListNode* node) {
    // The new node is counted first, because releasing the old one may free it and pass down its
    // successor chain to the new node.
    if (node) ++node->refCount;
    if (node_) node_->Release();
    node_ = node;
}

void RefListCursor::Revalidate() {
    if (!node_ || node_->live) return;
    RefListNode* live = node_->successor;
    while (live && !live->live) live = live->successor;
    // If no live node is found, the cursor ends up without a node and stands before the first.
    SetNode(live);
    pastEnd_ = false;
}

void RefListCursor::Detach() {
    SetNode(nullptr);
    pastEnd_ = false;
}

void** RefList::Insert(bool before, RefListCursor& cursor, void* data) {
    // Allocated before the cursor is touched, so a failure leaves both list and cursor unchanged.
    auto* node = static_cast<RefListNode*>(MemAlloc(sizeof(RefListNode)));
    if (!node) return nullptr;
    *node = {1, 1, data, nullptr, nullptr, nullptr};
    cursor.Revalidate();

    RefListNode* prev;
    RefListNode* next;
    // Without a node the cursor's end decides the place and the before argument has no effect:
    // past the end appends, otherwise the node goes in front.
    if (cursor.node_) {
        prev = before ? cursor.node_->prev : cursor.node_;
        next = before ? cursor.node_ : cursor.node_->next;
    } else if (cursor.pastEnd_) {
        prev = tail_;
        next = nullptr;
    } else {
        prev = nullptr;
        next = head_;
    }
    node->prev = prev;
    node->next = next;
    (prev ? prev->next : head_) = node;
    (next ? next->prev : tail_) = node;
    ++count_;
    return &node->data;
}

bool RefList::RemoveNode(RefListNode* node) {
    if (!node || !node->live) return false;
    (node->prev ? node->prev->next : head_) = node->next;
    (node->next ? node->next->prev : tail_) = node->prev;
    --count_;
    // A count above 1 means something besides the list still holds the node. It gets a counted
    // successor, the next node or else the previous one, chosen before the links are cleared
    // below.
    if (node->refCount > 1) {
        node->successor = node->next ? node->next : node->prev;
        if (node->successor) ++node->successor->refCount;
    }
    node->live = 0;
    node->prev = node->next = nullptr;
    node->Release();
    return true;
}

bool RefList::RemoveData(const void* data) {
    for (RefListNode* node = head_; node; node = node->next)
        if (node->data == data) return RemoveNode(node);
    return false;
}

void RefList::RemoveAll() {
    while (head_) {
        // Read first, as RemoveNode may free the node. The data is disposed of only once it is no
        // longer in the list.
        void* data = head_->data;
        RemoveNode(head_);
        if (ownsData_ && data) dispose_(data);
    }
}

void* RefList::GetAt(uint32_t index) const {
    RefListNode* node = head_;
    for (; node && index > 0; --index) node = node->next;
    return node ? node->data : nullptr;
}

void* RefList::First(RefListCursor& cursor) const {
    cursor.SetNode(head_);
    cursor.pastEnd_ = false;
    return head_ ? head_->data : nullptr;
}

void* RefList::Next(RefListCursor& cursor) const { return Step(cursor, true); }

void* RefList::Last(RefListCursor& cursor) const {
    cursor.SetNode(tail_);
    cursor.pastEnd_ = true;
    return tail_ ? tail_->data : nullptr;
}

void* RefList::Prev(RefListCursor& cursor) const { return Step(cursor, false); }

void* RefList::Current(RefListCursor& cursor) const {
    cursor.Revalidate();
    return cursor.node_ ? cursor.node_->data : nullptr;
}

// Returns the data under the cursor and then moves. In a list of A and B, First gives A and stays
// there, so the following calls to Next give A, B and then null.
void* RefList::Step(RefListCursor& cursor, bool forward) const {
    cursor.Revalidate();
    RefListNode* node = cursor.node_;
    if (!node) {
        // Before the first node going forward, or past the last going back: onto that end's node.
        if (cursor.pastEnd_ != forward) {
            cursor.SetNode(forward ? head_ : tail_);
            cursor.pastEnd_ = false;
        }
        return nullptr;
    }
    void* data = node->data;
    RefListNode* to = forward ? node->next : node->prev;
    cursor.SetNode(to);
    // Stepping off the tail sets the flag and stepping off the head clears it, so a cursor without
    // a node still knows which end it left.
    cursor.pastEnd_ = forward && !to;
    return data;
}

}  // namespace scx

#pragma once
// RefList: a doubly linked list whose nodes are reference-counted, so that a cursor stays usable
// while the node under it is removed: it moves on to the next live node when it is used again.

#include <cstdint>
#include <memory>
#include <new>

#include "scx/foundation/memory.h"

namespace scx {

// A list node (host memory). Counted once for the list's link, once for each cursor on it and once
// for each removed node whose successor it is.
struct RefListNode {
    int32_t refCount;
    uint8_t live;
    void* data;
    RefListNode* prev;
    RefListNode* next;
    // Set when the node is removed while still referred to: the node that followed it (or preceded
    // it, when it was last), with a reference taken.
    RefListNode* successor;

    // Drops one reference; the last one frees the node and releases its successor in turn.
    void Release();
};

// A position in a RefList: on a node (holding a reference), before the first node (no node,
// pastEnd false) or after the last one (no node, pastEnd true).
class RefListCursor {
public:
    RefListCursor() = default;
    RefListCursor(const RefListCursor&) = delete;
    RefListCursor& operator=(const RefListCursor&) = delete;
    ~RefListCursor() { Detach(); }

    // Stands on `node`, releasing the old node and taking a reference on the new one.
    void SetNode(RefListNode* node);
    // On a removed node: follows the successors to the first live node, or to none. pastEnd is then
    // false.
    void Revalidate();
    // Releases the node; the cursor then stands before the first node.
    void Detach();

    RefListNode* Node() const { return node_; }
    bool PastEnd() const { return pastEnd_; }

private:
    friend class RefList;

    RefListNode* node_ = nullptr;
    bool pastEnd_ = false;
};

// The list of untyped elements. Elements are not touched unless the list owns them: then clearing
// or destroying the list frees each one after its node is unlinked.
class RefList {
public:
    using ElementDisposer = void (*)(void* element);

    // `dispose` frees an owned element; MemFree by default.
    explicit RefList(ElementDisposer dispose = &MemFree) : dispose_(dispose) {}
    RefList(const RefList&) = delete;
    RefList& operator=(const RefList&) = delete;
    ~RefList() { RemoveAll(); }

    // Links a new node holding `data` before (when `before`) or after the cursor's node; with a cursor
    // past the end at the tail, with a cursor before the first node at the head. The cursor stays.
    // Answers the address of the node's element slot, or null when the node cannot be allocated.
    void** Insert(bool before, RefListCursor& cursor, void* data);
    // Unlinks a live node of this list and releases it; false for null or a node already removed.
    bool RemoveNode(RefListNode* node);
    // Unlinks the first node, from the head, whose element is `data`; false when there is none.
    bool RemoveData(const void* data);
    // Unlinks every node from the head on, freeing the elements when the list owns them.
    void RemoveAll();

    // The element `index` live nodes from the head; null past the end.
    void* GetAt(uint32_t index) const;

    // Puts the cursor on the head and answers its element (null on an empty list).
    void* First(RefListCursor& cursor) const;
    // Answers the element under the cursor and moves it to the next node (past the end after the
    // last). A cursor before the first node moves to the head and answers null; past the end, null.
    void* Next(RefListCursor& cursor) const;
    // Puts the cursor on the tail and answers its element; on an empty list the cursor ends past the
    // end and the answer is null.
    void* Last(RefListCursor& cursor) const;
    // Answers the element under the cursor and moves it to the previous node (before the first one
    // at the head). A cursor past the end moves to the tail and answers null; before the first, null.
    void* Prev(RefListCursor& cursor) const;
    // The element under the cursor, after revalidating it; null when it stands on no node.
    void* Current(RefListCursor& cursor) const;

    int32_t Count() const { return count_; }
    RefListNode* Head() const { return head_; }
    RefListNode* Tail() const { return tail_; }
    bool OwnsData() const { return ownsData_; }
    void SetOwnsData(bool owns) { ownsData_ = owns; }

private:
    // Answers the element under the cursor and moves it one node forward or back.
    void* Step(RefListCursor& cursor, bool forward) const;

    RefListNode* head_ = nullptr;
    RefListNode* tail_ = nullptr;
    int32_t count_ = 0;
    bool ownsData_ = false;
    ElementDisposer dispose_;
};

// A RefList of T. Elements made by AppendNew are T objects in host memory; an owning list
// destroys and frees them.
template <typename T>
class RefListOf : public RefList {
public:
    explicit RefListOf(bool ownsData = false) : RefList(&DestroyElement) { SetOwnsData(ownsData); }

    // Appends a default T and answers it; null when memory is short.
    T* AppendNew() {
        RefListCursor tail;
        Last(tail);
        return InsertNew(false, tail);
    }

    // Links a default T before or after the cursor as Insert does and answers it; null when memory
    // is short (the list unchanged).
    T* InsertNew(bool before, RefListCursor& cursor) {
        void* memory = MemAlloc(sizeof(T));
        if (!memory) return nullptr;
        T* element = new (memory) T();
        if (!Insert(before, cursor, element)) {
            DestroyElement(element);
            return nullptr;
        }
        return element;
    }

    // The element at `index`; null past the end.
    T* GetRef(uint32_t index) const { return static_cast<T*>(GetAt(index)); }

    T* First(RefListCursor& cursor) const { return static_cast<T*>(RefList::First(cursor)); }
    T* Next(RefListCursor& cursor) const { return static_cast<T*>(RefList::Next(cursor)); }
    T* Last(RefListCursor& cursor) const { return static_cast<T*>(RefList::Last(cursor)); }
    T* Prev(RefListCursor& cursor) const { return static_cast<T*>(RefList::Prev(cursor)); }
    T* Current(RefListCursor& cursor) const { return static_cast<T*>(RefList::Current(cursor)); }

    // Destroys an element made by AppendNew and frees its memory.
    static void DestroyElement(void* element) {
        std::destroy_at(static_cast<T*>(element));
        MemFree(element);
    }
};

}  // namespace scx

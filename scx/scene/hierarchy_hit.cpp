/*
 * Lends hit records and takes back whole lists.
 */
#include "scx/scene/hierarchy_hit.h"

namespace scx {

ResultCode HitPool::Acquire(HierarchyHit** out) {
    if (!out) return ResultInvalidPointer;
    *out = static_cast<HierarchyHit*>(units_.TakeUnit());
    if (*out) (*out)->Init();
    return ResultOk;
}

void HitPool::ReturnList(HierarchyHit* head) {
    while (head) {
        // The link is read first, because a returned record belongs to the pool again.
        HierarchyHit* next = head->next;
        units_.ReturnUnit(head);
        head = next;
    }
}

}  // namespace scx

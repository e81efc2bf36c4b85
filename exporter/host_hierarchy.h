#pragma once
// WalkHostHierarchy: a walk over host objects, `first`, its following siblings and everything
// below them, each object before its children and its children before its next sibling. The next
// siblings to come back to wait on a list of the walk's own, so that no depth of hierarchy nests
// calls. `visit`(object, context, below) sees the object with what its parent passed down and sets
// what its own children get (`below` starts as `context`); answering false ends the walk.

#include "halvex/scene.h"
#include "hvx_elements.h"
#include "scx/scene/host_array.h"

// False when `visit` ended the walk or the list of siblings to come back to could not grow.
template <typename Context, typename Visit>
bool WalkHostHierarchy(halvex::HostElement* first, Context context, Visit visit) {
    struct Resume {
        halvex::HostElement* object;
        Context context;
    };
    scx::HostList<Resume> resume;
    halvex::HostElement* object = first;
    while (object) {
        Context below = context;
        if (!visit(object, context, below)) return false;
        halvex::HostElement* child = hvx::ListNode::FirstChild(object);
        halvex::HostElement* next = hvx::ListNode::Next(object);
        if (child) {
            if (next && !resume.Push({next, context})) return false;
            object = child;
            context = below;
        } else if (next) {
            object = next;
        } else if (resume.Size() > 0) {
            object = resume.Back().object;
            context = resume.Back().context;
            resume.Pop();
        } else {
            object = nullptr;
        }
    }
    return true;
}

// The walk for visits that need no context: `visit`(object) answers whether to go on.
template <typename Visit>
bool WalkHostHierarchy(halvex::HostElement* first, Visit visit) {
    return WalkHostHierarchy(first, false, [&](halvex::HostElement* object, bool, bool&) { return visit(object); });
}

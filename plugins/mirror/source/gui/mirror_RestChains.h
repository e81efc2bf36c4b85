#pragma once
// The rest matrices of the ancestors a run meets, each read from the host once, linked parent to
// child, so that the product over an object's ancestors needs no walk through the host.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "halvex/scene.h"
#include "mirror_Matrix.h"

namespace rigflip {

// One chain per kind of rest matrix: every call names the same.
class RestChains {
public:
    using RestMatrix = Matrix3x4 (*)(halvex::HostElement* object);

    // The product of the rest matrices of the object's ancestors, nearest first. An element's
    // matrix and parent are read when it is first met as an ancestor and kept: the rest values of
    // the source side never change, a copy's are written before any copy below it asks for them,
    // and no element met as an ancestor moves during a run.
    Matrix3x4 AncestorsRest(halvex::HostElement* object, RestMatrix rest);

private:
    static constexpr int32_t kTop = -1;
    struct Link {
        Matrix3x4 rest;
        int32_t parent;  // the parent's link, kTop for none
    };
    // The link of the element, made with those of its ancestors not met before.
    int32_t LinkOf(halvex::HostElement* element, RestMatrix rest);

    std::vector<Link> links_;
    std::unordered_map<const halvex::HostElement*, int32_t> linkOf_;
};

}  // namespace rigflip

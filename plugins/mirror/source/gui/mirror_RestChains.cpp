#include "mirror_RestChains.h"

#include "hvx_elements.h"

namespace rigflip {

Matrix3x4 RestChains::AncestorsRest(halvex::HostElement* object, RestMatrix rest) {
    // P = A·P for each ancestor A, nearest first.
    Matrix3x4 product = kIdentityMatrix;
    for (int32_t link = LinkOf(hvx::ListNode::Parent(object), rest); link != kTop; link = links_[link].parent)
        product = MultiplyMatrices(links_[link].rest, product);
    return product;
}

int32_t RestChains::LinkOf(halvex::HostElement* element, RestMatrix rest) {
    // Nearest first, as far as the first element met before; each new link's parent is the next.
    const size_t first = links_.size();
    int32_t above = kTop;
    for (halvex::HostElement* e = element; e; e = hvx::ListNode::Parent(e)) {
        if (const auto known = linkOf_.find(e); known != linkOf_.end()) {
            above = known->second;
            break;
        }
        linkOf_.emplace(e, static_cast<int32_t>(links_.size()));
        links_.push_back({rest(e), static_cast<int32_t>(links_.size()) + 1});
    }
    if (links_.size() > first) links_.back().parent = above;
    return links_.size() > first ? static_cast<int32_t>(first) : above;
}

}  // namespace rigflip

#include "tree/nodes/ZKNodeLinkLog.h"

#include <atomic>

#include "tree/nodes/ZKNode.h"

namespace {

// Nodes may be made on a loading thread while a view reads the count.
std::atomic<uint64_t> sLinkChanges{0};
// The parent of change n, and its node with the kind in the two lowest bits (nodes are aligned),
// are at n modulo the size.
static_assert(alignof(ZKNode) >= 4);
std::atomic<const ZKNode*> sLinkLogParents[kZKNodeLinkLogSize];
std::atomic<uintptr_t> sLinkLogNodes[kZKNodeLinkLogSize];

}  // namespace

uint64_t ZKNodeGetLinkChangeCount() {
    return sLinkChanges.load(std::memory_order_relaxed);
}

bool ZKNodeGetLinkChanges(uint64_t first, uint64_t last, std::vector<ZKNodeLinkChange>* changes) {
    // Change n's entry holds until change n + kZKNodeLinkLogSize is logged over it.
    const uint64_t now = ZKNodeGetLinkChangeCount();
    if (first > last || last > now || now - first > kZKNodeLinkLogSize) return false;
    for (uint64_t change = first; change < last; ++change) {
        const size_t at = change % kZKNodeLinkLogSize;
        const uintptr_t entry = sLinkLogNodes[at].load(std::memory_order_relaxed);
        changes->push_back(ZKNodeLinkChange{sLinkLogParents[at].load(std::memory_order_relaxed),
                                            reinterpret_cast<const ZKNode*>(entry & ~uintptr_t{3}),
                                            static_cast<ZKNodeLinkKind>(entry & 3u)});
    }
    return true;
}

void ZKNodeLogLinkChange(const ZKNode* parent, const ZKNode* node, ZKNodeLinkKind kind) {
    const uint64_t change = sLinkChanges.fetch_add(1, std::memory_order_relaxed);
    const size_t at = change % kZKNodeLinkLogSize;
    sLinkLogParents[at].store(parent, std::memory_order_relaxed);
    sLinkLogNodes[at].store(reinterpret_cast<uintptr_t>(node) | static_cast<uintptr_t>(kind),
                            std::memory_order_relaxed);
}

#include "tree/nodes/ZKNodeLinkLog.h"

bool ZKNodeLinkLog::GetChanges(uint64_t first, uint64_t last,
                               std::vector<ZKNodeLinkChange>* changes) const {
    // Change n's entry holds until change n + kZKNodeLinkLogSize is logged over it.
    if (first > last || last > fCount || fCount - first > kZKNodeLinkLogSize) return false;
    for (uint64_t change = first; change < last; ++change)
        changes->push_back(fChanges[change % kZKNodeLinkLogSize]);
    return true;
}

void ZKNodeLinkLog::Log(const ZKNode* parent, const ZKNode* node, ZKNodeLinkKind kind) {
    const ZKNodeLinkChange change{parent, node, kind};
    if (fChanges.size() < kZKNodeLinkLogSize) {
        // Until the ring is full, change n is its n-th entry.
        fChanges.push_back(change);
    } else {
        fChanges[fCount % kZKNodeLinkLogSize] = change;
    }
    ++fCount;
}

#include "tree/nodes/ZKNodeIDArray.h"

#include <algorithm>

#include "tree/nodes/ZKTreeRenum.h"
#include "tree/nodes/ZKTreeStatus.h"

bool ZKNodeIDArray::IsStrictlySortedByID() const {
    return std::adjacent_find(begin(), end(), [](ZKNodeID a, ZKNodeID b) { return a >= b; }) ==
           end();
}

void ZKNodeIDArray::SortByID() {
    std::sort(begin(), end());
}

bool ZKNodeIDArray::BSearchID(ZKNodeID id, unsigned int* index) const {
    if (id == kZKNullNodeID) return false;
    return BinarySearch(id, index);
}

ZKNodeID ZKNodeIDArray::GetNextAvailableNodeID() const {
    return empty() ? kZKRootNodeID + 1 : back() + 1;
}

void ZKNodeIDArray::GrabRawNodeIDs(ZTNumberArray<int, int, 32>* raw) const {
    raw->assign(begin(), end());
}

void ZKNodeIDArray::FillWithRawNodeIDs(const ZTNumberArray<int, int, 32>& raw) {
    assign(raw.begin(), raw.end());
}

void ZKNodeIDArray::FillWithRawNodeIDs(const int* raw, int count) {
    clear();
    if (raw == nullptr || count <= 0) return;
    assign(raw, raw + count);
}

int ZKNodeIDArray::RenumberIDs(const ZKTreeRenum& renum, bool allowNonPositive) {
    for (ZKNodeID& id : *this) {
        if (!renum.MatchID(&id, allowNonPositive)) return kZKErrTreeBadNodeID;
    }
    return 0;
}

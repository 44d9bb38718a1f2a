/*
 * Sorts, searches and renumbers a list of node identifiers, and converts it to and from plain
 * integers and an array value. BSearchID and GetNextAvailableNodeID rely on ascending order, which
 * the caller establishes, for instance with SortByID. Renumbering leaves the mapping itself to
 * ZKTreeRenum and works in place.
 */
#include "tree/nodes/ZKNodeIDArray.h"

#include <algorithm>
#include <utility>

#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "tree/nodes/ZKTreeRenum.h"
#include "tree/nodes/ZKTreeStatus.h"

bool ZKNodeIDArray::IsStrictlySortedByID() const {
    // Looks for a neighbouring pair that does not ascend; equal neighbours count, so 3, 5, 5 gives
    // false.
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
    // Reads only the last element, so the order matters: 2, 4, 9 gives 10, and the gaps are not
    // reused.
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
        // Nothing is rolled back here, so after a failure the array mixes new and old identifiers.
        if (!renum.MatchID(&id, allowNonPositive)) return kZKErrTreeBadNodeID;
    }
    return 0;
}

ZKValue& ZKValueSetasZKNodeIDArray(ZKValue* value, const ZKNodeIDArray& ids) {
    ZKValueArray elements;
    elements.reserve(ids.size());
    for (ZKNodeID id : ids) elements.push_back(ZKValueSetasZKNodeID(id));
    value->SetasZKValueArray(std::move(elements));
    return *value;
}

ZKValue ZKValueSetasZKNodeIDArray(const ZKNodeIDArray& ids) {
    ZKValue value;
    return ZKValueSetasZKNodeIDArray(&value, ids);
}

bool ZKValueGetasZKNodeIDArray(const ZKValue& value, ZKNodeIDArray* ids) {
    // Must come before the clear: an empty value leaves the caller's identifiers in place, while
    // later failures empty them.
    if (value.IsEmpty()) return false;
    ids->clear();
    const ZKValueArray* elements = value.GetasZKValueArray();
    if (elements == nullptr) return false;
    ids->reserve(elements->size());
    for (const ZKValue& element : *elements) {
        ZKNodeID id;
        if (!ZKValueGetasZKNodeID(element, &id)) {
            // Drops the elements already read, so that a partial list is never returned.
            ids->clear();
            return false;
        }
        ids->push_back(id);
    }
    return true;
}

ZKNodeIDArray ZKValueGetasZKNodeIDArray(const ZKValue& value) {
    ZKNodeIDArray ids;
    ZKValueGetasZKNodeIDArray(value, &ids);
    return ids;
}

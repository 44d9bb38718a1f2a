/*
 * Maps old node identifiers to new ones by their rank in a sorted copy. Setup makes that copy and
 * finds out whether the mapping changes nothing; MatchID then needs only a range test for an
 * identity, and a binary search otherwise. The outside test is separate state: Setup and Assign
 * leave it alone, Clear drops it.
 */
#include "tree/nodes/ZKTreeRenum.h"

#include <limits>
#include <utility>

ZKTreeRenum::ZKTreeRenum(const ZKNodeIDArray& ids, bool alreadySorted, ZKNodeID base) {
    Setup(ids, alreadySorted, base);
}

void ZKTreeRenum::Setup(const ZKNodeIDArray& ids, bool alreadySorted, ZKNodeID base) {
    fOldIDs = ids;
    if (!alreadySorted) fOldIDs.SortByID();
    fBase = base < 1 ? 1 : base;
    fIdentity = !fOldIDs.empty();
    for (size_t i = 0; fIdentity && i < fOldIDs.size(); ++i) {
        // Compared in 64 bits, since base + i may exceed 32. A gap or a duplicate ends the
        // identity: with base 1, 1, 2, 2 fails at i = 2.
        fIdentity = static_cast<long long>(fOldIDs[i]) ==
                    static_cast<long long>(fBase) + static_cast<long long>(i);
    }
}

void ZKTreeRenum::Assign(const ZKTreeRenum& other) {
    if (this == &other) return;
    fOldIDs = other.fOldIDs;
    fBase = other.fBase;
    fIdentity = other.fIdentity;
}

void ZKTreeRenum::Clear() {
    fOldIDs.clear();
    fBase = 1;
    fIdentity = false;
    fOutside = nullptr;
}

bool ZKTreeRenum::MatchID(ZKNodeID* id, bool allowNonPositive) const {
    if (*id == kZKNullNodeID) return true;
    if (*id < 0) {
        if (allowNonPositive) return true;
        *id = kZKNullNodeID;
        return false;
    }
    if (fIdentity) {
        const long long end =
            static_cast<long long>(fBase) + static_cast<long long>(fOldIDs.size());
        if (*id >= fBase && *id < end) return true;
        // Without an outside test the identifier is refused but keeps its value, unlike the
        // failures below, which set it to null.
        return fOutside ? KeepOutside(id) : false;
    }
    unsigned int rank;
    // With old identifiers 3, 7, 12 and base 10, 7 has rank 1 and becomes 11.
    if (!fOldIDs.BSearchID(*id, &rank)) {
        if (fOutside) return KeepOutside(id);
        *id = kZKNullNodeID;
        return false;
    }
    // A base so high that the new number does not fit is as bad as an unknown identifier.
    if (static_cast<long long>(fBase) + rank > std::numeric_limits<ZKNodeID>::max()) {
        *id = kZKNullNodeID;
        return false;
    }
    *id = fBase + static_cast<ZKNodeID>(rank);
    return true;
}

bool ZKTreeRenum::KeepOutside(ZKNodeID* id) const {
    if (fOutside(*id)) return true;
    *id = kZKNullNodeID;
    return false;
}

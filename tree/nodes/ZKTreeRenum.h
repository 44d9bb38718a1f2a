#pragma once

#include "tree/nodes/ZKNodeIDArray.h"

// The mapping from old node identifiers to new ones, made when nodes are loaded or pasted: a
// loaded document is compacted to 1 … n, pasted nodes take identifiers above those in use. The
// new identifier of an old one is the base plus the old one's rank among the old identifiers.
class ZKTreeRenum {
public:
    // The empty mapping: no identifiers, base 1, not an identity.
    ZKTreeRenum() = default;
    // Set up from the identifiers of the nodes read, in the nodes' order (see Setup).
    ZKTreeRenum(const ZKNodeIDArray& ids, bool alreadySorted, ZKNodeID base);

    // Takes the identifiers, sorts them ascending unless alreadySorted (callers pass true only
    // for identifiers they sorted), takes the base (1 when below 1), and marks the mapping an
    // identity when there is at least one identifier and the one at rank i is base + i for all i.
    void Setup(const ZKNodeIDArray& ids, bool alreadySorted, ZKNodeID base);
    // Copies identifiers, base and identity flag.
    void Assign(const ZKTreeRenum& other);
    // Back to the empty mapping.
    void Clear();

    // Maps one identifier in place and tells whether it is valid for the mapping. A positive
    // identifier: in an identity it stays, valid when base <= id < base + count; otherwise it
    // becomes base + rank when found (true), or 0 (false). 0 stays 0 (true). A negative
    // identifier stays (true) when allowNonPositive, else becomes 0 (false).
    bool MatchID(ZKNodeID* id, bool allowNonPositive) const;

    const ZKNodeIDArray& OldIDs() const { return fOldIDs; }
    ZKNodeID Base() const { return fBase; }
    bool IsIdentity() const { return fIdentity; }

private:
    ZKNodeIDArray fOldIDs;
    ZKNodeID fBase = 1;
    bool fIdentity = false;
};

#pragma once

#include <functional>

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

    // Decides, for identifiers outside the mapping, which still name a node where the mapped
    // nodes go: a paste keeps a reference to a node that stays where it was.
    using OutsideTest = std::function<bool(ZKNodeID id)>;

    // Takes the identifiers, sorts them ascending unless alreadySorted (callers pass true only
    // for identifiers they sorted), takes the base (1 when below 1), and marks the mapping an
    // identity when there is at least one identifier and the one at rank i is base + i for all i.
    void Setup(const ZKNodeIDArray& ids, bool alreadySorted, ZKNodeID base);
    // Copies identifiers, base and identity flag (not the outside test).
    void Assign(const ZKTreeRenum& other);
    // Back to the empty mapping, without an outside test.
    void Clear();
    // With a test, a positive identifier outside the mapping stays as it is and is valid when
    // the test accepts it, and becomes 0 (not valid) otherwise, identity or not. A null test
    // goes back to the plain rule below.
    void SetOutsideTest(OutsideTest test) { fOutside = std::move(test); }

    // Maps one identifier in place and tells whether it is valid for the mapping. A positive
    // identifier: in an identity it stays, valid when base <= id < base + count; otherwise it
    // becomes base + rank when found (true), or 0 (false); outside the mapping the outside test
    // decides when there is one. 0 stays 0 (true). A negative identifier stays (true) when
    // allowNonPositive, else becomes 0 (false).
    bool MatchID(ZKNodeID* id, bool allowNonPositive) const;

    const ZKNodeIDArray& OldIDs() const { return fOldIDs; }
    ZKNodeID Base() const { return fBase; }
    bool IsIdentity() const { return fIdentity; }

private:
    // An identifier outside the mapping, with an outside test: kept when it accepts it, else 0.
    bool KeepOutside(ZKNodeID* id) const;

    ZKNodeIDArray fOldIDs;
    ZKNodeID fBase = 1;
    bool fIdentity = false;
    OutsideTest fOutside;
};

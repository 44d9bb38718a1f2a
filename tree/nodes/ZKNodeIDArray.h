#pragma once

#include "kernel/containers/ZTNumberArray.h"
#include "tree/nodes/ZKNodeID.h"

class ZKTreeRenum;
class ZKValue;

// An ordered list of node identifiers: the form in which selections, histories and caches name
// nodes. The searches assume ascending order without duplicates; every other operation keeps
// the order the caller gives.
class ZKNodeIDArray : public ZTNumberArray<ZKNodeID, int, 32> {
public:
    using ZTNumberArray<ZKNodeID, int, 32>::ZTNumberArray;

    // Every identifier is smaller than the next; true for 0 or 1 identifier.
    bool IsStrictlySortedByID() const;
    // Ascending; equal identifiers all stay.
    void SortByID();
    // Binary search in a strictly sorted array. The null identifier is never found and leaves
    // *index untouched; otherwise *index (when given) is the position, or 0xFFFFFFFF.
    bool BSearchID(ZKNodeID id, unsigned int* index) const;
    // For a sorted array, the last identifier plus 1; 2 (the first after the root) when empty.
    ZKNodeID GetNextAvailableNodeID() const;

    // Copies the identifiers into a plain array of 32-bit integers.
    void GrabRawNodeIDs(ZTNumberArray<int, int, 32>* raw) const;
    // Replaces the content with the integers; a null pointer or a count of 0 or less empties it.
    void FillWithRawNodeIDs(const ZTNumberArray<int, int, 32>& raw);
    void FillWithRawNodeIDs(const int* raw, int count);

    // Maps every identifier in order through the renumbering (its MatchID with the flag that
    // lets non-positive identifiers pass) and stops at the first that does not map: those before
    // it are replaced, it is left as MatchID left it, those after it are untouched. 0, or −694
    // (not logged) on that failure, which callers take as a failure of the whole array.
    int RenumberIDs(const ZKTreeRenum& renum, bool allowNonPositive);
};

// Value form: an array value ('arry') of integer values, one per identifier, in order.
ZKValue& ZKValueSetasZKNodeIDArray(ZKValue* value, const ZKNodeIDArray& ids);
ZKValue ZKValueSetasZKNodeIDArray(const ZKNodeIDArray& ids);
// An empty value gives false and leaves *ids as it was. Otherwise *ids is emptied; a value that
// is not an array, or an element that is not an integer value, gives false with *ids empty;
// else true with the identifiers in element order.
bool ZKValueGetasZKNodeIDArray(const ZKValue& value, ZKNodeIDArray* ids);
// The identifiers read that way; empty on failure.
ZKNodeIDArray ZKValueGetasZKNodeIDArray(const ZKValue& value);

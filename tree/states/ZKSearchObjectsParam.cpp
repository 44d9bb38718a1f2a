/*
 * Decides whether a search is usable and whether an object meets it. SetChildrenSelectionSearch
 * calls CanSearch first, because ObjectMatch does not check the settings and, with both criteria
 * off, accepts every object that is not null.
 */
#include "tree/states/ZKSearchObjectsParam.h"

#include "objects/plugin/ZKObject.h"
#include "tree/nodes/ZKNode.h"

bool ZKSearchObjectsParam::CanSearch() const {
    if (mode > kModeWithin || (!byType && !byName)) return false;
    if (byType && classID == kZKNullClassID) return false;
    if (byName && (text.IsEmpty() || compare > kCompareContains)) return false;
    return true;
}

bool ZKSearchObjectsParam::ObjectMatch(const ZKObject* object) const {
    if (object == nullptr) return false;
    if (byType && !object->IsKindOf(ZKClassOfID(classID))) return false;
    if (byName) {
        const ZKString& name = object->kallGetName();
        // Any value other than kCompareContains compares for equality here; CanSearch is what
        // refuses unknown ones.
        const bool found = compare == kCompareContains ? name.Contains(text, caseSensitive)
                                                       : name.IsEqual(text, caseSensitive);
        if (!found) return false;
    }
    return true;
}

bool ZKSearchObjectsParam::ObjectMatch(const ZKNode* node) const {
    return node != nullptr && ObjectMatch(node->Object());
}

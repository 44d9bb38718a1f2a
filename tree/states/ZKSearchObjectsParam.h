#pragma once

#include <cstdint>

#include "kernel/text/ZKString.h"
#include "objects/plugin/ZKClassID.h"

class ZKNode;
class ZKObject;

// The criteria of a search among a node's children (ZKNodeNState::SetChildrenSelectionSearch):
// by the object's class, by its name, or both.
struct ZKSearchObjectsParam {
    // How the result meets the selection.
    static constexpr uint32_t kModeReplace = 0;
    static constexpr uint32_t kModeAdd = 1;
    static constexpr uint32_t kModeWithin = 2;
    // How the name meets the text.
    static constexpr uint32_t kCompareEquals = 0;
    static constexpr uint32_t kCompareContains = 1;

    uint32_t mode = kModeReplace;
    // Match on the object's class: objects of the class of classID or of a subclass.
    bool byType = true;
    ZKClassID classID = kZKNullClassID;
    // Match on the object's name (its method slot 6) against the text.
    bool byName = true;
    uint32_t compare = kCompareEquals;
    ZKString text;
    bool caseSensitive = true;

    // A known mode and at least one criterion on; the class criterion needs a class
    // identifier, the name criterion a text and a known comparison.
    bool CanSearch() const;
    // Whether the object meets every criterion that is on; a null object, or a class
    // identifier of no registered class, does not match.
    bool ObjectMatch(const ZKObject* object) const;
    // The same for the node's object; a null node does not match.
    bool ObjectMatch(const ZKNode* node) const;
};

/*
 * Keeps one node's state for each view client in 32-bit masks, where a client owns the same bit
 * position in every mask. Calls turn the client into its bit, do nothing for an invalid one, and
 * then change this node or walk the tree links to its children, descendants or ancestors. Most
 * changes to a node's own state go through ChangeMarkingDirty, while the deep walks and the
 * ancestor walks write the masks directly. Selection depends on the opened state: SetSelected
 * needs opened ancestors, and SetOpened deselects what lies below a node it closes. Channel
 * numbers live apart, in a table supplied by the node's object.
 */
#include "tree/states/ZKNodeNState.h"

#include "objects/plugin/ZKMethodSlots.h"
#include "objects/plugin/ZKObject.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKSearchObjectsParam.h"

namespace {

// Whether a class filter lets the node pass: no filter, or an object of the class.
bool Passes(const ZKNode* node, const ZKClass* cls) {
    // With a filter, a node without an object fails, and the null test has to come before IsKindOf
    // is called through the pointer.
    return cls == nullptr || (node->Object() != nullptr && node->Object()->IsKindOf(cls));
}

}  // namespace

bool ZKNodeNState::Change(uint32_t* mask, ZKNSClientFG bit, bool on) {
    // The old value is kept to detect a real change. Setting bit 0x2 in mask 0x5 gives 0x7 and
    // true; setting it again leaves 0x7 and gives false.
    const uint32_t before = *mask;
    *mask = on ? (before | bit) : (before & ~bit);
    return *mask != before;
}

bool ZKNodeNState::ChangeMarkingDirty(uint32_t ZKNodeNState::*field, ZKNSClientFG bit, bool on) {
    // The early return keeps a repeated call from asking for another redraw: once ResetDirty has
    // cleared the dirty bit, setting the same state again does not bring it back.
    if (!Change(&(this->*field), bit, on)) return false;
    fDirty |= bit;
    return true;
}

void ZKNodeNState::SetDirty(ZKNSClientID client) {
    // An invalid client yields the null bit, so the OR changes nothing and needs no test.
    fDirty |= ZKNSClientBit(client);
}

void ZKNodeNState::ResetDirty(ZKNSClientID client) {
    fDirty &= ~ZKNSClientBit(client);
}

void ZKNodeNState::SetOpened(ZKNSClientID client, bool open) {
    const ZKNSClientFG bit = ZKNSClientBit(client);
    if (bit == kZKNullNSClientFG) return;
    // Opening returns before the top-node test and leaves the descendants alone; selections
    // dropped by an earlier close do not come back.
    if (open) {
        ChangeMarkingDirty(&ZKNodeNState::fOpened, bit, true);
        return;
    }
    // A top node has nothing to be shown in, so it stays opened.
    if (fNode->Sup() == nullptr && fNode->Prev() == nullptr) return;
    ChangeMarkingDirty(&ZKNodeNState::fOpened, bit, false);
    // Runs even when the node was already closed, as the result of the change is not looked at.
    // Without it, nodes hidden below a closed one could stay selected, a state SetSelected refuses
    // to create.
    SetRChildrenSelectedNot(client);
}

bool ZKNodeNState::ToggleOpened(ZKNSClientID client) {
    if (!ZKNSClientIsValid(client)) return false;
    SetOpened(client, !IsOpened(client));
    // The bit is read back rather than assumed, because SetOpened refuses to close a top node:
    // toggling an opened one changes nothing and returns true.
    return IsOpened(client);
}

void ZKNodeNState::SetSelected(ZKNSClientID client, bool select, bool deselectDescendants) {
    const ZKNSClientFG bit = ZKNSClientBit(client);
    if (bit == kZKNullNSClientFG) return;
    // Deselecting skips the ancestor test, so it also works on a hidden node, and it ignores
    // deselectDescendants.
    if (!select) {
        ChangeMarkingDirty(&ZKNodeNState::fSelected, bit, false);
        return;
    }
    // A node hidden in a closed ancestor cannot be selected.
    if (!IsParentsOpened(client, nullptr)) return;
    ChangeMarkingDirty(&ZKNodeNState::fSelected, bit, true);
    if (deselectDescendants) SetRChildrenSelectedNot(client);
}

bool ZKNodeNState::ToggleSelected(ZKNSClientID client, bool deselectDescendants) {
    if (!ZKNSClientIsValid(client)) return false;
    SetSelected(client, !IsSelected(client), deselectDescendants);
    // This can be false although selection was asked for: under a closed ancestor SetSelected
    // returns without touching the bit.
    return IsSelected(client);
}

void ZKNodeNState::SetChildrenSelected(ZKNSClientID client, bool select) {
    const ZKNSClientFG bit = ZKNSClientBit(client);
    if (bit == kZKNullNSClientFG) return;
    if (select && !(IsOpened(client) && IsParentsOpened(client, nullptr))) return;
    for (ZKNode* child = fNode->Sub(); child != nullptr; child = child->Next()) {
        child->NState().ChangeMarkingDirty(&ZKNodeNState::fSelected, bit, select);
    }
}

void ZKNodeNState::SetRChildrenSelectedNot(ZKNSClientID client) {
    const ZKNSClientFG bit = ZKNSClientBit(client);
    if (bit == kZKNullNSClientFG) return;
    // Passing fNode on every step bounds the walk to this node's sub-tree. The next step starts
    // from the node just handled, so the links must not change during the loop.
    for (ZKNode* node = fNode->NextInRChildren(fNode); node != nullptr;
         node = node->NextInRChildren(fNode)) {
        node->NState().fSelected &= ~bit;
        // This also drops a redraw request made for another reason, so a descendant that must
        // still be redrawn has to be marked dirty after this call, not before it.
        node->NState().fDirty &= ~bit;
    }
}

void ZKNodeNState::SetChildrenSelectionInvert(ZKNSClientID client) {
    const ZKNSClientFG bit = ZKNSClientBit(client);
    if (bit == kZKNullNSClientFG || !IsOpened(client) || !IsParentsOpened(client, nullptr)) {
        return;
    }
    for (ZKNode* child = fNode->Sub(); child != nullptr; child = child->Next()) {
        // XOR changes the bit in every case, so the dirty bit can be set without comparing:
        // children selected as 1, 0, 1 become 0, 1, 0, and all three are dirty.
        child->NState().fSelected ^= bit;
        child->NState().fDirty |= bit;
    }
}

namespace {

// Sets or clears the bit of the mask selected by field on the children that pass the filter,
// and below them, depth levels down.
void rSetRChildren(uint32_t* (*mask)(ZKNode*), const ZKNode* node, ZKNSClientFG bit, bool on,
                   unsigned int depth, const ZKClass* cls) {
    // Ends the recursion. Depth 1 reaches the children only and depth 2 adds the grandchildren; a
    // depth beyond the tree's height simply covers the whole sub-tree that the filter admits.
    if (depth == 0) return;
    for (ZKNode* child = node->Sub(); child != nullptr; child = child->Next()) {
        if (!Passes(child, cls)) continue;
        uint32_t* bits = mask(child);
        *bits = on ? (*bits | bit) : (*bits & ~bit);
        rSetRChildren(mask, child, bit, on, depth - 1, cls);
    }
}

}  // namespace

void ZKNodeNState::SetRChildrenOpened(ZKNSClientID client, bool open, unsigned int depth,
                                      const ZKClass* cls) {
    const ZKNSClientFG bit = ZKNSClientBit(client);
    if (bit == kZKNullNSClientFG || depth == 0) return;
    if (!open) {
        for (ZKNode* child = fNode->Sub(); child != nullptr; child = child->Next()) {
            // Starts below each child, so the children keep their own selection. Neither depth nor
            // cls limits this step: even with depth 1, or for a child the filter rejects,
            // everything under that child is deselected.
            child->NState().SetRChildrenSelectedNot(client);
        }
    }
    // The lambda captures nothing, so it converts to the plain function pointer that picks the
    // mask. This node's own opened bit is not touched.
    rSetRChildren([](ZKNode* node) { return &node->NState().fOpened; }, fNode, bit, open, depth,
                  cls);
}

void ZKNodeNState::SetRChildrenUservis(ZKNSClientID client, bool visible, unsigned int depth,
                                       const ZKClass* cls) {
    const ZKNSClientFG bit = ZKNSClientBit(client);
    if (bit == kZKNullNSClientFG) return;
    rSetRChildren([](ZKNode* node) { return &node->NState().fUservis; }, fNode, bit, visible, depth,
                  cls);
}

namespace {

// The ancestors of node, nearest first, up to the first one that does not pass the filter:
// visit(ancestor) for each; stops early when visit returns false. False when it stopped so.
template <class Visit>
bool ForEachAncestor(const ZKNode* node, const ZKClass* cls, Visit visit) {
    for (ZKNode* ancestor = node->Parent(); ancestor != nullptr; ancestor = ancestor->Parent()) {
        // A rejected ancestor ends the walk as a success, hiding those above it. With ancestors A
        // (passes), B (fails) and C (passes), only A is visited.
        if (!Passes(ancestor, cls)) return true;
        if (!visit(ancestor)) return false;
    }
    return true;
}

}  // namespace

void ZKNodeNState::SetParentsBit(uint32_t ZKNodeNState::*field, ZKNSClientID client,
                                 const ZKClass* cls) {
    const ZKNSClientFG bit = ZKNSClientBit(client);
    if (bit == kZKNullNSClientFG) return;
    // The visitor returns true each time so that no ancestor is left out. No dirty bit is set, so
    // a caller that needs the ancestors redrawn must mark them itself.
    ForEachAncestor(fNode, cls, [field, bit](ZKNode* ancestor) {
        ancestor->NState().*field |= bit;
        return true;
    });
}

bool ZKNodeNState::IsParentsBit(uint32_t ZKNodeNState::*field, ZKNSClientID client,
                                const ZKClass* cls) const {
    const ZKNSClientFG bit = ZKNSClientBit(client);
    // An invalid client gets false even on a top node, whereas a valid one gets true there because
    // no ancestor can fail the test.
    if (bit == kZKNullNSClientFG) return false;
    return ForEachAncestor(fNode, cls, [field, bit](const ZKNode* ancestor) {
        return (ancestor->NState().*field & bit) != 0;
    });
}

void ZKNodeNState::SetParentsOpened(ZKNSClientID client, const ZKClass* cls) {
    SetParentsBit(&ZKNodeNState::fOpened, client, cls);
}

bool ZKNodeNState::IsParentsOpened(ZKNSClientID client, const ZKClass* cls) const {
    return IsParentsBit(&ZKNodeNState::fOpened, client, cls);
}

void ZKNodeNState::SetUservis(ZKNSClientID client, bool visible) {
    const ZKNSClientFG bit = ZKNSClientBit(client);
    if (bit != kZKNullNSClientFG) ChangeMarkingDirty(&ZKNodeNState::fUservis, bit, visible);
}

bool ZKNodeNState::ToggleUservis(ZKNSClientID client) {
    if (!ZKNSClientIsValid(client)) return false;
    SetUservis(client, !IsUservis(client));
    return IsUservis(client);
}

void ZKNodeNState::SetParentsUservis(ZKNSClientID client, const ZKClass* cls) {
    SetParentsBit(&ZKNodeNState::fUservis, client, cls);
}

bool ZKNodeNState::IsParentsUservis(ZKNSClientID client, const ZKClass* cls) const {
    return IsParentsBit(&ZKNodeNState::fUservis, client, cls);
}

void ZKNodeNState::SetRealvis(ZKNSClientID client, bool visible) {
    const ZKNSClientFG bit = ZKNSClientBit(client);
    if (bit != kZKNullNSClientFG) ChangeMarkingDirty(&ZKNodeNState::fRealvis, bit, visible);
}

unsigned char* ZKNodeNState::Chanums() const {
    const ZKObject* object = fNode->Object();
    if (object == nullptr) return nullptr;
    const ZKMethod& slot = object->Class()->ResolvedSlot(kZKSlotGetNStateChanums);
    if (!ZKSlotIsSet(slot)) return nullptr;
    // The table belongs to the object, which hands it out for reading and writing alike.
    return const_cast<unsigned char*>(ZKCallSlot<kZKSlotGetNStateChanums>(object, slot));
}

bool ZKNodeNState::HasChanum() const {
    return Chanums() != nullptr;
}

unsigned char ZKNodeNState::GetChanum(ZKNSClientID client) const {
    if (!ZKNSClientIsValid(client)) return 0;
    const unsigned char* table = Chanums();
    // Client numbers start at 1 and the table at 0: number 1 reads byte 0 and number 32 reads byte
    // 31. The validity test above keeps the index within the table.
    return table != nullptr ? table[ZKNSClientNumber(client) - 1] : 0;
}

bool ZKNodeNState::SetChanum(ZKNSClientID client, unsigned char chanum) {
    if (!ZKNSClientIsValid(client)) return false;
    unsigned char* table = Chanums();
    if (table == nullptr) return false;
    unsigned char& entry = table[ZKNSClientNumber(client) - 1];
    // An equal value gives the same false as a missing table; HasChanum tells the two apart.
    if (entry == chanum) return false;
    entry = chanum;
    return true;
}

bool ZKNodeNState::SetChildrenSelectionSearch(ZKNSClientID client,
                                              const ZKSearchObjectsParam& search, bool force,
                                              bool* changed) {
    // Written before any return, so the caller's variable is defined even when the search does not
    // run.
    if (changed != nullptr) *changed = false;
    const ZKNSClientFG bit = ZKNSClientBit(client);
    if (bit == kZKNullNSClientFG || !search.CanSearch()) return false;
    if (!force && !(IsOpened(client) && IsParentsOpened(client, nullptr))) return false;
    bool result = false;
    bool anyChange = false;
    for (ZKNode* child = fNode->Sub(); child != nullptr; child = child->Next()) {
        ZKNodeNState& state = child->NState();
        const bool selected = state.IsSelected(client);
        const bool matches = search.ObjectMatch(child);
        // With A selected, B not, and only B matching: replace leaves B selected and returns true;
        // add leaves both selected and returns true; within leaves neither selected and returns
        // false, yet reports a change.
        switch (search.mode) {
            case ZKSearchObjectsParam::kModeReplace:
                // Counts a match that was already selected, so the result can be true while
                // nothing changed.
                result |= matches;
                anyChange |= state.ChangeMarkingDirty(&ZKNodeNState::fSelected, bit, matches);
                break;
            case ZKSearchObjectsParam::kModeAdd:
                if (!selected && matches) {
                    result = true;
                    anyChange |= state.ChangeMarkingDirty(&ZKNodeNState::fSelected, bit, true);
                }
                break;
            // Only kModeWithin arrives here, since CanSearch has refused greater values.
            default:
                if (!selected) break;
                result |= matches;
                if (!matches) {
                    anyChange |= state.ChangeMarkingDirty(&ZKNodeNState::fSelected, bit, false);
                }
                break;
        }
    }
    if (changed != nullptr) *changed = anyChange;
    return result;
}

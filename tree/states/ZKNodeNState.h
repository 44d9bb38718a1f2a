#pragma once

#include <cstdint>

#include "objects/plugin/ZKNSClientID.h"

class ZKClass;
class ZKNode;
class ZKTreeNState;
struct ZKSearchObjectsParam;

// The per-view state of one node, embedded in it: for each of five kinds of state a 32-bit mask
// with one bit per view client. A fresh state is opened and user-visible for every client and
// neither dirty, selected nor really visible for any.
//
// Every operation ignores an invalid client (queries answer false). The operations that look at
// ancestors, children or descendants walk the owning node's links; the tree must be coherent.
class ZKNodeNState {
public:
    explicit ZKNodeNState(const ZKNode* node) : fNode(node) {}
    ZKNodeNState(const ZKNodeNState&) = delete;
    ZKNodeNState& operator=(const ZKNodeNState&) = delete;

    // The node the state belongs to.
    const ZKNode* Node() const { return fNode; }

    // The masks, one bit per client.
    uint32_t DirtyMask() const { return fDirty; }
    uint32_t OpenedMask() const { return fOpened; }
    uint32_t SelectedMask() const { return fSelected; }
    uint32_t UservisMask() const { return fUservis; }
    uint32_t RealvisMask() const { return fRealvis; }

    // Whether the client's bit is set: the node must be redrawn, is expanded, is selected, was
    // switched visible by the user, was computed visible by the view.
    bool IsDirty(ZKNSClientID client) const { return Has(fDirty, client); }
    bool IsOpened(ZKNSClientID client) const { return Has(fOpened, client); }
    bool IsSelected(ZKNSClientID client) const { return Has(fSelected, client); }
    bool IsUservis(ZKNSClientID client) const { return Has(fUservis, client); }
    bool IsRealvis(ZKNSClientID client) const { return Has(fRealvis, client); }

    // Sets or clears the client's dirty bit.
    void SetDirty(ZKNSClientID client);
    void ResetDirty(ZKNSClientID client);
    // Every client's dirty bit.
    void SetDirtyForAllClients() { fDirty = ~uint32_t{0}; }

    // Opening sets the bit. Closing is refused on a top node (no parent and no previous
    // brother); elsewhere it clears the bit and deselects every descendant for the client,
    // clearing their dirty bits too. The node becomes dirty when its bit changes.
    void SetOpened(ZKNSClientID client, bool open);
    // SetOpened with the opposite of the bit; returns the bit after (false: invalid client).
    bool ToggleOpened(ZKNSClientID client);
    // Selecting needs every ancestor opened for the client (else nothing happens); it sets the
    // bit and, with deselectDescendants, deselects every descendant (their dirty bits cleared).
    // Deselecting clears the bit. The node becomes dirty when its bit changes.
    void SetSelected(ZKNSClientID client, bool select, bool deselectDescendants);
    // SetSelected with the opposite of the bit; returns the bit after.
    bool ToggleSelected(ZKNSClientID client, bool deselectDescendants);
    // The selected bit alone, without the ancestors' test and without a dirty bit: the marks
    // that the tree subsystem puts with its own client while it orders nodes.
    void LowSetSelected(ZKNSClientID client, bool select) {
        Change(&fSelected, ZKNSClientBit(client), select);
    }
    // Deselecting: every direct child loses the bit. Selecting, only when this node and every
    // ancestor are opened: every direct child gets it. Children whose bit changed become dirty.
    void SetChildrenSelected(ZKNSClientID client, bool select);
    // Deselects every descendant, clearing their dirty bits too.
    void SetRChildrenSelectedNot(ZKNSClientID client);
    // Only when this node and every ancestor are opened: inverts every direct child's bit and
    // makes each child dirty.
    void SetChildrenSelectionInvert(ZKNSClientID client);
    // Depth 0 does nothing. Opening: each child whose object is of cls (any child when cls is
    // null) gets the bit and the same is done below it with depth − 1; a child that does not
    // pass is skipped with its sub-tree. Closing first deselects everything from the
    // grandchildren down (their dirty bits cleared), then clears the bits the same way. No
    // dirty bit is set.
    void SetRChildrenOpened(ZKNSClientID client, bool open, unsigned int depth, const ZKClass* cls);
    // Sets the bit on each ancestor, nearest first; with cls, stops at the first ancestor whose
    // object is missing or not of cls.
    void SetParentsOpened(ZKNSClientID client, const ZKClass* cls);
    // Every ancestor has the bit (with cls, up to the first one whose object is missing or not
    // of cls); true for a top node.
    bool IsParentsOpened(ZKNSClientID client, const ZKClass* cls) const;

    // Sets, clears or inverts the user-visible bit; dirty when it changes. Toggle returns the
    // bit after.
    void SetUservis(ZKNSClientID client, bool visible);
    bool ToggleUservis(ZKNSClientID client);
    // As the opened forms, on the user-visible bit, without deselection or dirty bits.
    void SetRChildrenUservis(ZKNSClientID client, bool visible, unsigned int depth,
                             const ZKClass* cls);
    void SetParentsUservis(ZKNSClientID client, const ZKClass* cls);
    bool IsParentsUservis(ZKNSClientID client, const ZKClass* cls) const;

    // Sets or clears the really-visible bit; dirty when it changes.
    void SetRealvis(ZKNSClientID client, bool visible);

    // Channel numbers live in the node's object, which may keep a 32-byte table of them, one
    // byte per client number (its method slot 21). Whether the object has one.
    bool HasChanum() const;
    // The client's byte; 0 without a table or for an invalid client.
    unsigned char GetChanum(ZKNSClientID client) const;
    // Stores the client's byte; true when it changed (false without a table or for an invalid
    // client). No dirty bit.
    bool SetChanum(ZKNSClientID client, unsigned char chanum);

    // Selects among the direct children with the search's criteria, only when the client is
    // valid, the search can run, and force is true or this node and every ancestor are opened:
    // mode 0 selects the matching children and deselects the others; mode 1 adds the unselected
    // matching ones; mode 2 deselects the selected ones that do not match. Children whose bit
    // changed become dirty; *changed (when given) tells whether any did. Returns, for mode 0,
    // whether some child matched; for mode 1, whether some child was added; for mode 2, whether
    // some selected child matched; false when nothing ran.
    bool SetChildrenSelectionSearch(ZKNSClientID client, const ZKSearchObjectsParam& search,
                                    bool force, bool* changed);

private:
    friend class ZKTreeNState;

    static bool Has(uint32_t mask, ZKNSClientID client) {
        return (mask & ZKNSClientBit(client)) != 0;
    }
    // Sets or clears bit in *mask; true when it changed.
    static bool Change(uint32_t* mask, ZKNSClientFG bit, bool on);
    // Changes the bit of the mask selected by field; marks the node dirty for the bit when it
    // changed.
    bool ChangeMarkingDirty(uint32_t ZKNodeNState::*field, ZKNSClientFG bit, bool on);
    // Sets the bit of the mask selected by field on each ancestor, and whether every ancestor has
    // it, up to the first ancestor that cls does not admit.
    void SetParentsBit(uint32_t ZKNodeNState::*field, ZKNSClientID client, const ZKClass* cls);
    bool IsParentsBit(uint32_t ZKNodeNState::*field, ZKNSClientID client, const ZKClass* cls) const;
    // The object's channel table, or null.
    unsigned char* Chanums() const;

    const ZKNode* fNode;
    uint32_t fDirty = 0;
    uint32_t fOpened = ~uint32_t{0};
    uint32_t fSelected = 0;
    uint32_t fUservis = ~uint32_t{0};
    uint32_t fRealvis = 0;
};

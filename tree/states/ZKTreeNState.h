#pragma once

#include "tree/states/ZKNodeNState.h"

class ZKNodeArray;
class ZKTreeSel;

// The registry of a tree's view clients: 32 owner slots, slot i for client number i + 1, of
// which the first is the tree subsystem's own from construction, so that at most 31 views
// register. Owners are the views' opaque addresses; the registry owns nothing.
//
// It works on every node of the node array it is given (the tree's master array), which must
// outlive it.
class ZKTreeNState {
public:
    explicit ZKTreeNState(const ZKNodeArray& nodes);
    ZKTreeNState(const ZKTreeNState&) = delete;
    ZKTreeNState& operator=(const ZKTreeNState&) = delete;

    // The owner's identifier: its own again when already registered, else the first empty slot;
    // either way the client's bits are reset on every node (dirty, selected and really visible
    // cleared, opened and user-visible set). The null identifier for a null owner or when every
    // slot is taken.
    ZKNSClientID RegisterGUIClient(const void* owner);
    // Empties the owner's slot and clears all five of the client's bits on every node; an
    // unknown owner changes nothing.
    void UnregisterGUIClient(const void* owner);
    // The owner's identifier, or the null identifier.
    ZKNSClientID GetRegisteredGUIClient(const void* owner) const;

    // Every node's selected bit cleared (dirty where it changed).
    void DeselectAll(ZKNSClientID client);
    // Copies the opened, selected, user-visible and really-visible bits of from onto to on every
    // node, dirty bits untouched; nothing when both are the same client or either is invalid.
    void Clone(ZKNSClientID to, ZKNSClientID from);
    // Every node's opened bit set.
    void OpenAll(ZKNSClientID client);
    // On every node but the top node: the dirty, opened and selected bits cleared.
    void CloseAll(ZKNSClientID client);
    // Every node's dirty bit cleared.
    void ResetAllDirty(ZKNSClientID client);

    // Shows a selection for the client: everything is deselected, then, for a valid client and
    // a selection of the tree whose nodes these are, each of its nodes that the tree owns is
    // selected (dirty where it changes). With openParents its ancestors are opened first;
    // without, a node under a closed ancestor stays unselected.
    void ApplyTreeSel(ZKNSClientID client, const ZKTreeSel& selection, bool openParents);

private:
    // Calls change(state, bit) for every node's state; nothing for an invalid client.
    template <class Change>
    void ForEachState(ZKNSClientID client, Change change) const;

    const ZKNodeArray& fNodes;
    const void* fOwners[kZKNSClientCount] = {};
};

/*
 * Gives each view of a tree its client number and applies changes for one client to all nodes. A
 * view registers its address to get an identifier, passes that to the other calls, and unregisters
 * to free the slot. ForEachState carries the bulk changes, which mostly write the masks directly
 * and set no dirty bit; DeselectAll does mark the nodes it changes. ApplyTreeSel relies on the
 * nodes' own methods, so their rules on opened ancestors hold there.
 */
#include "tree/states/ZKTreeNState.h"

#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

// Holds the tree subsystem's own slot, so that no view can be given client 1.
const char kInternalOwner = 0;

}  // namespace

ZKTreeNState::ZKTreeNState(const ZKNodeArray& nodes) : fNodes(nodes) {
    // RegisterGUIClient takes empty slots only, so the first view to register gets client number
    // 2.
    fOwners[kZKNSInternalClientNumber - 1] = &kInternalOwner;
}

template <class Change>
void ZKTreeNState::ForEachState(ZKNSClientID client, Change change) const {
    const ZKNSClientFG bit = ZKNSClientBit(client);
    if (bit == kZKNullNSClientFG) return;
    for (ZKNode* node : fNodes) change(node->NState(), bit);
}

ZKNSClientID ZKTreeNState::RegisterGUIClient(const void* owner) {
    if (owner == nullptr) return kZKNullNSClientID;
    ZKNSClientID client = GetRegisteredGUIClient(owner);
    // The condition skips the search when the owner already has a slot and ends it once one is
    // found. If all are taken, client stays null and ForEachState below does nothing.
    for (unsigned int i = 0; client == kZKNullNSClientID && i < kZKNSClientCount; ++i) {
        if (fOwners[i] != nullptr) continue;
        fOwners[i] = owner;
        client = ZKNSClientIDMake(i + 1);
    }
    ForEachState(client, [](ZKNodeNState& state, ZKNSClientFG bit) {
        state.fDirty &= ~bit;
        state.fSelected &= ~bit;
        state.fRealvis &= ~bit;
        state.fOpened |= bit;
        state.fUservis |= bit;
    });
    return client;
}

void ZKTreeNState::UnregisterGUIClient(const void* owner) {
    const ZKNSClientID client = GetRegisteredGUIClient(owner);
    if (client == kZKNullNSClientID) return;
    // From here another owner may be given the same number, so the old identifier must no longer
    // be used.
    fOwners[ZKNSClientNumber(client) - 1] = nullptr;
    ForEachState(client, [](ZKNodeNState& state, ZKNSClientFG bit) {
        state.fDirty &= ~bit;
        state.fOpened &= ~bit;
        state.fSelected &= ~bit;
        state.fUservis &= ~bit;
        state.fRealvis &= ~bit;
    });
}

ZKNSClientID ZKTreeNState::GetRegisteredGUIClient(const void* owner) const {
    if (owner == nullptr) return kZKNullNSClientID;
    for (unsigned int i = 0; i < kZKNSClientCount; ++i) {
        if (fOwners[i] == owner) return ZKNSClientIDMake(i + 1);
    }
    return kZKNullNSClientID;
}

void ZKTreeNState::DeselectAll(ZKNSClientID client) {
    ForEachState(client, [](ZKNodeNState& state, ZKNSClientFG bit) {
        state.ChangeMarkingDirty(&ZKNodeNState::fSelected, bit, false);
    });
}

void ZKTreeNState::Clone(ZKNSClientID to, ZKNSClientID from) {
    const ZKNSClientFG fromBit = ZKNSClientBit(from);
    if (to == from || fromBit == kZKNullNSClientFG) return;
    ForEachState(to, [fromBit](ZKNodeNState& state, ZKNSClientFG bit) {
        for (uint32_t* mask :
             {&state.fOpened, &state.fSelected, &state.fUservis, &state.fRealvis}) {
            // The two clients' bits sit at different positions, so one is tested and the other
            // written. With from at 0x2 and to at 0x4, mask 0x2 becomes 0x6 and mask 0x4 becomes
            // 0.
            ZKNodeNState::Change(mask, bit, (*mask & fromBit) != 0);
        }
    });
}

void ZKTreeNState::OpenAll(ZKNSClientID client) {
    ForEachState(client, [](ZKNodeNState& state, ZKNSClientFG bit) { state.fOpened |= bit; });
}

void ZKTreeNState::CloseAll(ZKNSClientID client) {
    ForEachState(client, [](ZKNodeNState& state, ZKNSClientFG bit) {
        const ZKNode* node = state.Node();
        // Leaves only this node's callback; the top node thereby keeps its selected and dirty bits
        // as well as its opened one.
        if (node->Sup() == nullptr && node->Prev() == nullptr) return;
        state.fDirty &= ~bit;
        state.fOpened &= ~bit;
        state.fSelected &= ~bit;
    });
}

void ZKTreeNState::ResetAllDirty(ZKNSClientID client) {
    ForEachState(client, [](ZKNodeNState& state, ZKNSClientFG bit) { state.fDirty &= ~bit; });
}

void ZKTreeNState::ApplyTreeSel(ZKNSClientID client, const ZKTreeSel& selection, bool openParents) {
    // Done before the checks, so a selection of another tree, or of none, still clears what the
    // client had selected.
    DeselectAll(client);
    const ZKTree* tree = selection.Tree();
    if (!ZKNSClientIsValid(client) || tree == nullptr || &tree->Nodes() != &fNodes) return;
    for (ZKNode* node : selection.Nodes()) {
        if (!tree->IsOwnerOfNode(node)) continue;
        if (openParents) node->NState().SetParentsOpened(client, nullptr);
        // Descendants are left alone, because the selection may hold both a node and one below it,
        // and selecting the upper one later would undo the lower one.
        node->NState().SetSelected(client, true, false);
    }
}

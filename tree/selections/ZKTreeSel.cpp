/*
 * Turns nodes, identifiers, objects or a view client's selected bits into a selection, and answers
 * class and link questions about it. The inputs are reduced to nodes, which are either stored as
 * they come or marked in the node states and collected by one walk from the root, which gives tree
 * order. Nodes, objects, common parent and common class are stored together, because the class
 * queries answer from the stored class before they look at a node. The marks live in the tree, not
 * in the selection, so each marking fill starts by clearing them.
 */
#include "tree/selections/ZKTreeSel.h"

#include <utility>

#include "objects/plugin/ZKObject.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/states/ZKTreeNState.h"

namespace {

// Raised before it is returned, so the first ID given out is 1000001.
uint32_t sTreeSelCounter = 1000000;

// The room a walk reserves before it collects nodes.
constexpr size_t kWalkReserve = 20;

const ZKNSClientID kInternalClient = ZKNSClientIDMake(kZKNSInternalClientNumber);

// The owner nodes of the objects in order; false when one of them (or a null entry) has none.
bool OwnerNodes(const ZTObjectArray<ZKObject>& objects, ZKNodeArray* nodes) {
    nodes->FillWithOwnerNodesOfObjects(objects);
    // An object without a node leaves a null entry, so one search after the fill is enough to
    // refuse the whole list.
    return !nodes->Find(nullptr);
}

}  // namespace

ZKTreeSel::ZKTreeSel(ZKTree* tree)
    : fTree(tree), fTreeSelID(tree != nullptr ? NextTreeSelID() : 0) {}

uint32_t ZKTreeSel::NextTreeSelID() {
    return ++sTreeSelCounter;
}

void ZKTreeSel::Fill(ZKNodeArray nodes, ZKNode* commonParent) {
    // From here on only fNodes may be read: the parameter has been moved from.
    fNodes = std::move(nodes);
    fNodes.GrabObjects(&fObjects);
    fCommonParent = commonParent;
    fCommonBaseClass = fNodes.empty() ? nullptr : fNodes.GetCommonBaseClass();
}

void ZKTreeSel::InitWithNode(const ZKNode* node) {
    if (fTree == nullptr || node == nullptr) return;
    // The node is added without clearing first, so a second fill would keep the earlier nodes
    // while the parent and the class described only the last one.
    fNodes.push_back(const_cast<ZKNode*>(node));
    // A node without an object adds a null entry here, which keeps nodes and objects aligned by
    // index.
    fObjects.push_back(node->Object());
    fCommonParent = node->Parent();
    fCommonBaseClass = node->Object() != nullptr ? node->Object()->Class() : nullptr;
}

void ZKTreeSel::InitWithNodes(const ZKNodeArray& nodes) {
    // The size counts entries, not distinct nodes: for a node A below the root, {A, A} takes the
    // marking path and comes out as {A}.
    if (nodes.size() == 1) {
        InitWithNode(nodes.front());
    } else if (fTree != nullptr && !nodes.empty()) {
        InitInTreeOrder(nodes);
    }
}

void ZKTreeSel::InitInTreeOrder(const ZKNodeArray& nodes) {
    if (fTree->Nodes().empty()) return;
    ZKNode* root = fTree->Nodes().front();
    if (root == nullptr) return;
    // Marks left by an earlier fill would be collected with the new ones, so they must go before
    // the first node is marked.
    fTree->NState().DeselectAll(kInternalClient);
    // Only this tree's nodes are marked: a mark on another tree's node would be found by no walk
    // here and would linger there.
    for (ZKNode* node : nodes) {
        if (fTree->IsOwnerOfNode(node)) node->NState().LowSetSelected(kInternalClient, true);
    }
    // The root never belongs to a selection of several nodes: it would hold all the others.
    root->NState().LowSetSelected(kInternalClient, false);
    GrabMarkedNodes(kInternalClient);
}

void ZKTreeSel::InitWithNodeID(ZKNodeID id) {
    if (fTree == nullptr) return;
    InitWithNode(fTree->GetNode(id));
}

void ZKTreeSel::InitWithNodeIDs(const ZKNodeIDArray& ids) {
    // The branch goes by the identifiers asked for, not by the nodes found: two identifiers of
    // which one resolves still take the marking walk.
    if (ids.size() == 1) {
        InitWithNodeID(ids.front());
    } else if (fTree != nullptr && !ids.empty()) {
        ZKNodeArray nodes;
        fTree->GetNodes(ids, &nodes);
        InitInTreeOrder(nodes);
    }
}

void ZKTreeSel::InitWithObject(const ZKObject* object) {
    if (object != nullptr) InitWithNode(object->Node());
}

void ZKTreeSel::InitWithObjects(const ZTObjectArray<ZKObject>& objects) {
    if (objects.size() == 1) {
        InitWithObject(objects.front());
        return;
    }
    ZKNodeArray nodes;
    // OwnerNodes stands last in the test because it also fills the array that InitWithNodes needs.
    if (fTree == nullptr || objects.empty() || !OwnerNodes(objects, &nodes)) return;
    InitWithNodes(nodes);
}

void ZKTreeSel::InitWithNState(ZKNSClientID client) {
    if (fTree == nullptr || fTree->Nodes().empty() || !ZKNSClientIsValid(client)) return;
    ZKNode* root = fTree->Nodes().front();
    if (root == nullptr) return;
    // The walk begins at the root, and a selected root would be taken at once for its whole
    // sub-tree, hiding the nodes selected below it.
    root->NState().LowSetSelected(client, false);
    GrabMarkedNodes(client);
}

// Example: the open root has children A (selected, with a selected child), B (closed, not
// selected, with a selected child) and C (open, with a selected child C1). The walk takes A and
// skips its sub-tree, skips B with its child, enters C and takes C1, so the result is {A, C1}.
void ZKTreeSel::GrabMarkedNodes(ZKNSClientID client) {
    ZKNode* root = fTree->Nodes().front();
    ZKNodeArray nodes;
    nodes.reserve(kWalkReserve);
    // A walk without recursion: a tree may nest its nodes as deep as it holds nodes.
    for (ZKNode* node = root; node != nullptr;) {
        const ZKNodeNState& state = node->NState();
        // Selected is tested before opened, so a closed node that is itself selected is still
        // taken.
        if (state.IsSelected(client)) {
            nodes.push_back(node);
            node = node->NextAfterRChildren(root);
        } else if (state.IsOpened(client)) {
            node = node->NextInRChildren(root);
        } else {
            node = node->NextAfterRChildren(root);
        }
    }
    // The parent is found in a statement of its own: inside the call below, the array could
    // already have been moved from when it was asked, since the order of argument evaluation is
    // not fixed.
    ZKNode* parent = nodes.GetUniqueCommonParent();
    Fill(std::move(nodes), parent);
}

void ZKTreeSel::InitWithChildrenOfNode(const ZKNode* node) {
    if (fTree == nullptr || node == nullptr) return;
    ZKNodeArray children;
    node->GrabChildren(&children);
    Fill(std::move(children), const_cast<ZKNode*>(node));
}

void ZKTreeSel::InitWithChildrenOfNodes(const ZKNodeArray& nodes) {
    if (fTree == nullptr || nodes.empty() || nodes.Find(nullptr)) return;
    ZKNodeArray children;
    nodes.GrabChildren(&children);
    ZKNode* parent = children.GetUniqueCommonParent();
    Fill(std::move(children), parent);
}

void ZKTreeSel::InitWithRawSelNodes(const ZKNodeArray& nodes) {
    if (fTree == nullptr || nodes.empty() || nodes.Find(nullptr)) return;
    // The array is copied here, not moved, so asking it for the parent within the same call is
    // fine.
    Fill(nodes, nodes.GetUniqueCommonParent());
}

void ZKTreeSel::InitWithRawSelObjects(const ZTObjectArray<ZKObject>& objects) {
    ZKNodeArray nodes;
    if (fTree == nullptr || objects.empty() || !OwnerNodes(objects, &nodes)) return;
    InitWithRawSelNodes(nodes);
}

void ZKTreeSel::SetTimeSel(const ZKTimeIntv& interval) {
    fTimeSel = interval;
    // Validity is kept apart from the value, so setting even the null interval counts as having a
    // time selection.
    fTimeSelValid = true;
}

void ZKTreeSel::ClearTimeSel() {
    fTimeSel = kZKNullTimeIntv;
    fTimeSelValid = false;
}

bool ZKTreeSel::CanLink(const ZKNode* target, ZKLinkMode mode) const {
    // An empty selection is not refused here, unlike in ZKTreeSelCache::CanLink; the answer is
    // then the target's.
    return target != nullptr && target->CanLinkWithNodes(fNodes, mode);
}

bool ZKTreeSel::CanLink(const ZKObject* target, ZKLinkMode mode) const {
    return target != nullptr && CanLink(target->Node(), mode);
}

bool ZKTreeSel::CommonClassIsOf(const ZKClass* cls) const {
    return fCommonBaseClass != nullptr && fCommonBaseClass->IsKindOf(cls);
}

unsigned int ZKTreeSel::NodeCountOfClass(const ZKClass* cls) const {
    // With two nodes of classes B and C, both derived from A, the common class is A: asking for A
    // answers 2 at once, while asking for B fails this test and has the nodes counted, giving 1.
    if (CommonClassIsOf(cls)) return static_cast<unsigned int>(fNodes.size());
    return fNodes.NodeCountOfClass(cls);
}

bool ZKTreeSel::HasOneNodeOfClass(const ZKClass* cls) const {
    return fNodes.size() == 1 && CommonClassIsOf(cls);
}

bool ZKTreeSel::HasOneNodeAtLeastOfClass(const ZKClass* cls) const {
    // A failed common class test only says that not every node is of cls, so the nodes still have
    // to be searched.
    return CommonClassIsOf(cls) || fNodes.HasOneNodeAtLeastOfClass(cls);
}

bool ZKTreeSel::HasAllNodesOfClass(const ZKClass* cls) const {
    return CommonClassIsOf(cls);
}

bool ZKTreeSel::HasUniqueCommonParentOfClass(const ZKClass* cls) const {
    return fCommonParent != nullptr && fCommonParent->Object() != nullptr &&
           fCommonParent->Object()->IsKindOf(cls);
}

void ZKTreeSel::UpdateAfterMoved() {
    if (fTree == nullptr) return;
    // Moving changes neither the objects nor their classes, so only the parent can be out of date.
    // Copies made earlier keep the old ID and parent.
    fCommonParent = fNodes.GetUniqueCommonParent();
    fTreeSelID = NextTreeSelID();
}

void ZKTreeSel::SetNStateDirty(ZKNSClientID client) const {
    if (!ZKNSClientIsValid(client)) return;
    // Const holds for the selection only: the state of its nodes is changed.
    for (ZKNode* node : fNodes) node->NState().SetDirty(client);
}

void ZKTreeSel::SetNStateDirtyForAllClients() const {
    for (ZKNode* node : fNodes) node->NState().SetDirtyForAllClients();
}

// In this and the following builders the base constructor sets the tree before the body runs; the
// fill would do nothing without it.
ZKTreeSelWithNode::ZKTreeSelWithNode(ZKTree* tree, const ZKNode* node) : ZKTreeSel(tree) {
    InitWithNode(node);
}

ZKTreeSelWithNodes::ZKTreeSelWithNodes(ZKTree* tree, const ZKNodeArray& nodes) : ZKTreeSel(tree) {
    InitWithNodes(nodes);
}

ZKTreeSelWithNodeID::ZKTreeSelWithNodeID(ZKTree* tree, ZKNodeID id) : ZKTreeSel(tree) {
    InitWithNodeID(id);
}

ZKTreeSelWithNodeIDs::ZKTreeSelWithNodeIDs(ZKTree* tree, const ZKNodeIDArray& ids)
    : ZKTreeSel(tree) {
    InitWithNodeIDs(ids);
}

ZKTreeSelWithObject::ZKTreeSelWithObject(ZKTree* tree, const ZKObject* object) : ZKTreeSel(tree) {
    InitWithObject(object);
}

ZKTreeSelWithObjects::ZKTreeSelWithObjects(ZKTree* tree, const ZTObjectArray<ZKObject>& objects)
    : ZKTreeSel(tree) {
    InitWithObjects(objects);
}

ZKTreeSelWithNState::ZKTreeSelWithNState(ZKTree* tree, ZKNSClientID client) : ZKTreeSel(tree) {
    InitWithNState(client);
}

ZKTreeSelWithChildrenOfNode::ZKTreeSelWithChildrenOfNode(ZKTree* tree, const ZKNode* node)
    : ZKTreeSel(tree) {
    InitWithChildrenOfNode(node);
}

ZKTreeSelWithChildrenOfNodes::ZKTreeSelWithChildrenOfNodes(ZKTree* tree, const ZKNodeArray& nodes)
    : ZKTreeSel(tree) {
    InitWithChildrenOfNodes(nodes);
}

ZKTreeSelWithRawSelNodes::ZKTreeSelWithRawSelNodes(ZKTree* tree, const ZKNodeArray& nodes)
    : ZKTreeSel(tree) {
    InitWithRawSelNodes(nodes);
}

ZKTreeSelWithRawSelObjects::ZKTreeSelWithRawSelObjects(ZKTree* tree,
                                                       const ZTObjectArray<ZKObject>& objects)
    : ZKTreeSel(tree) {
    // No marks are touched on this path, so building it leaves the tree's node states alone.
    InitWithRawSelObjects(objects);
}

// The view-state registry applies a selection here, beside the selections, which stand above the
// node states.
void ZKTreeNState::ApplyTreeSel(ZKNSClientID client, const ZKTreeSel& selection, bool openParents) {
    // This comes before the checks, so applying the null tree-sel, or one of another tree, still
    // clears the client's selection.
    DeselectAll(client);
    const ZKTree* tree = selection.Tree();
    // The addresses of the node arrays are compared, not their content: the selection must be of
    // the very tree these states serve.
    if (!ZKNSClientIsValid(client) || tree == nullptr || &tree->Nodes() != &fNodes) return;
    for (ZKNode* node : selection.Nodes()) {
        // InitWithNode and the raw fills take nodes without checking their tree, so ownership is
        // tested for each one here.
        if (!tree->IsOwnerOfNode(node)) continue;
        // A node selected under a closed parent would not be found again by InitWithNState, whose
        // walk skips closed branches.
        if (openParents) node->NState().SetParentsOpened(client, nullptr);
        node->NState().SetSelected(client, true, false);
    }
}

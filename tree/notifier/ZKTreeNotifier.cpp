#include "tree/notifier/ZKTreeNotifier.h"

#include "objects/context/ZKMessage.h"
#include "objects/plugin/ZKObject.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/selections/ZKTreeSel.h"

namespace {

constexpr uint32_t kFlagRevised = ZKObjectStampFlag(kZKObjectStampRevised);
constexpr uint32_t kFlagChildRevised = ZKObjectStampFlag(kZKObjectStampChildRevised);
constexpr uint32_t kFlagRevisedBelow = ZKObjectStampFlag(kZKObjectStampRevisedBelow);
constexpr uint32_t kFlagChildrenLinks = ZKObjectStampFlag(kZKObjectStampChildrenLinks);
constexpr uint32_t kFlagLinksBelow = ZKObjectStampFlag(kZKObjectStampLinksBelow);

constexpr uint32_t kKindsOfLinks =
    kZKTreeActionCreated | kZKTreeActionDeleted | kZKTreeActionLinked;

}  // namespace

bool ZKTreeNotifier::Flag(ZKNode* node, uint32_t flags) {
    ZKObject* object = node->Object();
    if ((object->Flags() & kZKObjectFlagStamps) == 0) fMarked.push_back(node->ID());
    object->SetFlags(flags, true);
    return true;
}

bool ZKTreeNotifier::MarkUp(ZKNode* first, uint32_t flag) {
    bool marked = false;
    for (ZKNode* node = first; node != nullptr; node = node->Parent()) {
        ZKObject* object = node->Object();
        if (object == nullptr) continue;
        if ((object->Flags() & flag) != 0) break;
        marked = Flag(node, flag);
    }
    return marked;
}

bool ZKTreeNotifier::MarkRevisedBelow(ZKNode* parent) {
    if (parent == nullptr || parent->Object() == nullptr) return false;
    Flag(parent, kFlagChildRevised | kFlagRevisedBelow);
    MarkUp(parent->Parent(), kFlagRevisedBelow);
    return true;
}

bool ZKTreeNotifier::MarkLinksBelow(ZKNode* parent) {
    if (parent == nullptr || parent->Object() == nullptr) return false;
    Flag(parent, kFlagChildrenLinks | kFlagLinksBelow);
    MarkUp(parent->Parent(), kFlagLinksBelow);
    return true;
}

ZKTreeNotifier::ZKTreeNotifier(ZKTree* tree)
    : ZKIdlingClient("ZKTreeNotifier", false), fTree(tree) {}

ZKObject* ZKTreeNotifier::RootObject() const {
    return fTree->Nodes().empty() ? nullptr : fTree->Nodes().front()->Object();
}

int ZKTreeNotifier::UpdateObjectsStampPrepare(const ZKTreeSel& selection, uint32_t kinds) {
    if (selection.IsEmpty()) return kZKErrTreeEmptySelection;
    // Flags on the objects of another tree would wait there for a publication that never comes.
    if (selection.Tree() != fTree || !fTree->IsOwnerOfNodes(selection.Nodes())) {
        return kZKErrTreeOtherTree;
    }
    bool marked = false;
    bool linksOfEachParent = false;
    if ((kinds & kKindsOfLinks) != 0) {
        marked = MarkLinksBelow(selection.CommonParent());
        linksOfEachParent = !marked;
    }
    const bool revised = (kinds & kZKTreeActionRevised) != 0;
    for (ZKNode* node : selection.Nodes()) {
        ZKObject* object = node->Object();
        if (object == nullptr) continue;
        if (revised) {
            MarkRevisedBelow(node->Parent());
            marked = Flag(node, kFlagRevised);
        }
        if (linksOfEachParent) marked = MarkLinksBelow(node->Parent()) || marked;
        // A node that carries a "below" flag of an earlier edit of the group and was moved since
        // has new ancestors that lack it: without them it would stop later walks too early.
        const uint32_t below = object->Flags() & (kFlagRevisedBelow | kFlagLinksBelow);
        if ((below & kFlagRevisedBelow) != 0) MarkUp(node->Parent(), kFlagRevisedBelow);
        if ((below & kFlagLinksBelow) != 0) MarkUp(node->Parent(), kFlagLinksBelow);
    }
    ZKObject* root = RootObject();
    if (marked && root != nullptr) root->SetFlags(kZKObjectFlagStampsDue, true);
    return 0;
}

void ZKTreeNotifier::UpdateObjectsStamp(bool inGroup) {
    if (inGroup) return;
    ZKObject* root = RootObject();
    if (root == nullptr || (root->Flags() & kZKObjectFlagStampsDue) == 0) {
        fMarked.clear();
        return;
    }
    root->SetFlags(kZKObjectFlagStampsDue, false);
    // Only the objects marked since the last publication carry flags: an edit costs what it
    // touched, not the size of the tree. A marked node that is gone took its flags with it; one
    // listed twice is passed over once its flags are cleared.
    for (ZKNodeID id : fMarked) {
        const ZKNode* node = fTree->GetNode(id);
        ZKObject* object = node != nullptr ? node->Object() : nullptr;
        if (object == nullptr) continue;
        const uint32_t flags = object->Flags() & kZKObjectFlagStamps;
        if (flags == 0) continue;
        for (unsigned int i = 0; i < kZKObjectStampCount; ++i) {
            if ((flags & ZKObjectStampFlag(i)) != 0) object->AdvanceStamp(i);
        }
        object->SetFlags(kZKObjectFlagStamps, false);
    }
    fMarked.clear();
}

void ZKTreeNotifier::UpdateObjectsStampCancel() {
    for (const ZKNode* node : fTree->Nodes()) {
        if (ZKObject* object = node->Object())
            object->SetFlags(kZKObjectFlagStamps | kZKObjectFlagStampsDue, false);
    }
    fMarked.clear();
}

int ZKTreeNotifier::CheckObjectsFlags() const {
    for (const ZKNode* node : fTree->Nodes()) {
        const ZKObject* object = node->Object();
        if (object != nullptr && (object->Flags() & kZKObjectFlagStamps) != 0)
            return fTree->LogBadCoherency(" (Still temporary flags in object)");
    }
    return 0;
}

void ZKTreeNotifier::SendMessageToAllObjects(const ZKMessage& message) {
    if (!fTree->Nodes().empty()) SendMessageToObjectChildren(fTree->Nodes().front(), message);
}

void ZKTreeNotifier::SendMessageToObjectChildren(ZKNode* top, const ZKMessage& message) {
    if (!fTree->IsOwnerOfNode(top)) return;
    // The order is taken first, by identifier: an object that listens may change the tree, and a
    // walk would then go on from a node it deleted.
    ZKNodeIDArray order;
    for (const ZKNode* node = top; node != nullptr; node = node->NextInRChildren(top))
        order.push_back(node->ID());
    for (ZKNodeID id : order) {
        const ZKNode* node = fTree->GetNode(id);
        if (node != nullptr && node->Object() != nullptr)
            node->Object()->kallListenToMessage(message);
    }
}

void ZKTreeNotifier::SendMessageToObjectChildren(ZKObject* object, const ZKMessage& message) {
    if (object != nullptr) SendMessageToObjectChildren(object->Node(), message);
}

void ZKTreeNotifier::RebuildIdleList() {
    fIdleList.clear();
    for (const ZKNode* node : fTree->Nodes()) {
        const ZKObject* object = node->Object();
        if (object != nullptr && (object->Flags() & kZKObjectFlagWantsIdle) != 0)
            fIdleList.push_back(node->ID());
    }
}

void ZKTreeNotifier::DoIdling() {
    ZKObject* root = RootObject();
    if (root == nullptr) {
        fIdleList.clear();
        return;
    }
    if ((root->Flags() & kZKObjectFlagIdleChanged) != 0) {
        root->SetFlags(kZKObjectFlagIdleChanged, false);
        RebuildIdleList();
    }
    // Each object is found again by identifier: an idle call may delete nodes, the root's
    // included.
    bool lost = false;
    for (ZKNodeID id : fIdleList) {
        const ZKNode* node = fTree->GetNode(id);
        ZKObject* object = node != nullptr ? node->Object() : nullptr;
        if (object == nullptr) {
            lost = true;
        } else if ((object->Flags() & kZKObjectFlagWantsIdle) != 0) {
            object->kallIdle();
        }
    }
    if (lost) {
        if (ZKObject* top = RootObject()) top->SetFlags(kZKObjectFlagIdleChanged, true);
    }
}

#include "engine/documents/WKTreeHandler.h"

#include "kernel/system/ZKStatus.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKClass.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeID.h"

namespace {

// Documents whose tree keeps a master layer.
constexpr uint32_t kScoreKind = 2;

}  // namespace

WKTreeHandler::WKTreeHandler(ZKTree* tree) : ZKTreeHandler(tree) {}

WKTreeHandler::~WKTreeHandler() = default;

ZKNode* WKTreeHandler::RootNode() const {
    return Tree()->GetNode(kZKRootNodeID);
}

ZKObjectMasterLayer* WKTreeHandler::GetObjectMasterLayer() const {
    const ZKNode* root = RootNode();
    ZKObject* first = root != nullptr && root->Sub() != nullptr ? root->Sub()->Object() : nullptr;
    // Looked at again every time: the layer kept may have been deleted since, and another
    // object may live at its address now.
    fMasterLayer = first != nullptr && first->IsKindOf(ZKObjectMasterLayer::_Class())
                       ? static_cast<ZKObjectMasterLayer*>(first)
                       : nullptr;
    return fMasterLayer;
}

ZKNode* WKTreeHandler::GetNodeMasterLayer() const {
    const ZKObjectMasterLayer* master = GetObjectMasterLayer();
    return master != nullptr ? master->Node() : nullptr;
}

void WKTreeHandler::SynchronizeFLFastLinks() {
    if (const ZKObjectMasterLayer* master = GetObjectMasterLayer())
        master->SynchronizeFLFastLinks();
}

int WKTreeHandler::RebuildDefaultFoldersIfNeeded(uint32_t documentKind) {
    if (documentKind != kScoreKind) return 0;
    ZKNode* root = RootNode();
    if (root == nullptr) return kZKErrGeneric;
    if (GetObjectMasterLayer() != nullptr) return 0;
    ZKObject* master = ZKNew<ZKObjectMasterLayer>(nullptr);
    if (master == nullptr) return ZKClass::GetErrorNew();
    ZKTreeActionParam param(Tree());
    // The first child, where it is looked for: a root that already has children would otherwise
    // hide it behind them, and every later call would add another.
    param.WithNewObject(master).WithTargetNode(root, kZKLinkModeFirstChild);
    if (int err = DoAddNewObjects(param)) {
        ZKClass::DeleteObject(master);
        fMasterLayer = nullptr;
        return err;
    }
    GetObjectMasterLayer();
    return 0;
}

ZKNode* WKTreeHandler::GetDefaultFolderTargetNode(const ZKClass*, bool) const {
    if (ZKNode* master = GetNodeMasterLayer()) return master;
    return RootNode();
}

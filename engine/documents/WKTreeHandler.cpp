#include "engine/documents/WKTreeHandler.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/documents/WKDocument.h"
#include "engine/env/WKEngineStatus.h"
#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/text/ZKStringForms.h"
#include "kernel/values/ZKDictionary.h"
#include "objects/folders/ZKObjectAlgo.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/layers/ZKObjectLayer.h"
#include "objects/layers/ZKObjectLayerBack.h"
#include "objects/layers/ZKObjectLayerFore.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKHandler.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "objects/shapes/ZKObjectSymbolVect.h"
#include "sound/player/WKAudioSource.h"
#include "sound/player/WKSoundPlayer.h"
#include "sound/player/WKTrackZone.h"
#include "sound/providers/WKProvider.h"
#include "tree/core/ZKTree.h"
#include "tree/history/ZKTreeHistoryActions.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/nodes/ZKNodeID.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/selections/ZKTreePasteboard.h"

namespace {

// Documents whose tree keeps a master layer.
constexpr uint32_t kScoreKind = 2;

// The result kinds of aliasing, and of paste-replacing forms.
constexpr uint32_t kAliasKinds = kZKTreeActionDone | kZKTreeActionCreated;
constexpr uint32_t kReplaceKinds = kAliasKinds | kZKTreeActionDeleted;

// The result kinds of running an algorithm: it may create, delete, link and revise.
constexpr uint32_t kAlgorithmKinds = kZKTreeActionDone | kZKTreeActionCreated |
                                     kZKTreeActionDeleted | kZKTreeActionLinked |
                                     kZKTreeActionRevised;

// The result kinds of the edits that create, move and delete nodes in one step.
constexpr uint32_t kComposedKinds =
    kZKTreeActionDone | kZKTreeActionCreated | kZKTreeActionDeleted | kZKTreeActionLinked;

// What the selection Checks test beyond the tree: each rule, in this order, when asked.
enum SelectionRule : unsigned {
    kNotEmpty = 0x1,         // −688 when empty
    kTwoNodesAtLeast = 0x2,  // −689 with fewer than two nodes
    kCommonParent = 0x4,     // −687 without a unique common parent
};

bool AllOf(const ZKTreeSel& selection, const ZKClass* cls) {
    return selection.HasAllNodesOfClass(cls);
}

bool IsFinite(double v) {
    return std::isfinite(v);
}

bool IsFiniteRect(const ZGRect& r) {
    return IsFinite(r.x0) && IsFinite(r.y0) && IsFinite(r.x1) && IsFinite(r.y1);
}

// The records of the objects of some nodes, kept to put them back exactly when an edit that
// changed them in place cannot record the change.
class SavedRecords {
public:
    // Writes each node's object record; the first failing status.
    int Save(const ZKNodeArray& nodes) {
        if (int err = fFile.CreateForReadWrite()) return err;
        for (ZKNode* node : nodes) {
            unsigned long long at = 0;
            fFile.GetPos(&at);
            if (int err = ZKClass::WriteObjectToFile(node->Object(), fFile)) return err;
            fRecords.push_back({node->Object(), at});
        }
        return 0;
    }
    // Each object re-read from its record.
    void Restore() const {
        for (const auto& [object, at] : fRecords) {
            fFile.SetPos(at);
            ZKClass::ReinitObjectFromFile(object, fFile);
        }
    }

private:
    ZKFile fFile{kZKFileMemory};
    std::vector<std::pair<ZKObject*, unsigned long long>> fRecords;
};

// A fresh parameter for one step of a composed edit: the caller's command, name and
// post-treatment client, which places what each step moves.
ZKTreeActionParam StepParam(ZKTree* tree, const ZKTreeActionParam& caller) {
    ZKTreeActionParam step(tree);
    step.WithActionNameOf(caller).WithPostTreatmentClient(caller.PostTreatmentClient());
    return step;
}

// The vector symbols among the nodes and all their descendants.
std::vector<ZKObjectSymbolVect*> VectorSymbolsBelow(const ZKNodeArray& nodes) {
    ZKNodeArray all;
    nodes.GrabNodesWithRChildren(&all);
    std::vector<ZKObjectSymbolVect*> symbols;
    for (ZKNode* node : all) {
        ZKObject* object = node->Object();
        if (object != nullptr && object->IsKindOf(ZKObjectSymbolVect::_Class())) {
            symbols.push_back(static_cast<ZKObjectSymbolVect*>(object));
        }
    }
    return symbols;
}

// The selection as the document's edits take it, as the base's edits take theirs: each node once,
// in the order given, except that a node comes after every selected node that holds it, so that
// an outer group is undone before a group inside it. False, leaving *normalized alone, when the
// selection is so already.
bool NormalizeSel(const ZKTreeSel& selection, ZKTreeSel* normalized) {
    const ZKNodeArray& given = selection.Nodes();
    std::unordered_set<const ZKNode*> seen;
    ZKNodeArray nodes;
    for (ZKNode* node : given) {
        if (seen.insert(node).second) nodes.push_back(node);
    }
    // How many selected nodes hold each one.
    std::vector<size_t> holders(nodes.size(), 0);
    bool nested = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i] == nullptr) continue;
        for (const ZKNode* up = nodes[i]->Parent(); up != nullptr; up = up->Parent()) {
            if (seen.count(up) != 0) ++holders[i];
        }
        nested = nested || holders[i] != 0;
    }
    if (!nested && nodes.size() == given.size()) return false;
    if (nested) {
        std::vector<size_t> order(nodes.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return holders[a] < holders[b]; });
        ZKNodeArray sorted;
        for (size_t i : order) sorted.push_back(nodes[i]);
        nodes = std::move(sorted);
    }
    *normalized = ZKTreeSelWithRawSelNodes(selection.Tree(), nodes);
    if (selection.HasTimeSel()) normalized->SetTimeSel(selection.TimeSel());
    return true;
}

// The number of different nodes in the selection.
size_t DistinctNodeCount(const ZKTreeSel& selection) {
    const ZKNodeArray& nodes = selection.Nodes();
    return std::unordered_set<const ZKNode*>(nodes.begin(), nodes.end()).size();
}

// The node's children, in order.
void AppendChildren(const ZKNode* node, ZKNodeArray* into) {
    for (ZKNode* child = node->Sub(); child != nullptr; child = child->Next()) {
        into->push_back(child);
    }
}

}  // namespace

WKTreeHandler::WKTreeHandler(ZKTree* tree, const WKDocument* document)
    : ZKTreeHandler(tree), fDocument(document) {}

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

// Checks.

int WKTreeHandler::CheckSelectionIsOurs(const ZKTreeActionParam& param) const {
    const ZKTreeSel& selection = param.TreeSel();
    if (param.Tree() != Tree()) return kZKErrTreeOtherTree;
    if (selection.IsEmpty()) return 0;
    if (selection.Tree() != Tree() || !Tree()->IsOwnerOfNodes(selection.Nodes())) {
        return kZKErrTreeOtherTree;
    }
    return 0;
}

int WKTreeHandler::CheckSelection(const ZKTreeActionParam& param, unsigned rules) const {
    if (int err = CheckCanBeModified()) return err;
    if (int err = CheckSelectionIsOurs(param)) return err;
    const ZKTreeSel& selection = param.TreeSel();
    if ((rules & kNotEmpty) != 0 && selection.IsEmpty()) return kZKErrTreeEmptySelection;
    // A repeated node counts once, as the edit takes it.
    if ((rules & kTwoNodesAtLeast) != 0 && DistinctNodeCount(selection) < 2) {
        return kZKErrTreeSelWrongKind;
    }
    if ((rules & kCommonParent) != 0 && !selection.HasUniqueCommonParent()) {
        return kZKErrTreeSelDisjoint;
    }
    return 0;
}

void WKTreeHandler::NormalizeSelection(ZKTreeActionParam& param) const {
    // Another tree's selection stays as it is, for the Check to refuse.
    if (param.Tree() != Tree() || param.TreeSel().Tree() != Tree()) return;
    ZKTreeSel normalized;
    if (NormalizeSel(param.TreeSel(), &normalized)) param.WithTreeSel(normalized);
}

int WKTreeHandler::ChooseNewTarget(const ZKTreeActionParam& param, ZKClassID classID,
                                   ZKNode** targetOut, ZKLinkMode* modeOut) const {
    if (targetOut != nullptr) *targetOut = nullptr;
    if (modeOut != nullptr) *modeOut = kZKLinkModeNone;
    if (int err = CheckCanBeModified()) return err;
    const ZKClass* cls = ZKClass::GetClassOfID(classID);
    auto accepts = [&](const ZKNode* node) {
        return cls != nullptr && node != nullptr && Tree()->IsOwnerOfNode(node) &&
               node->CanAcceptChildrenOfClass(cls);
    };
    ZKNode* target = nullptr;
    if (param.Tree() == Tree()) {
        if (accepts(param.TargetNode())) {
            target = param.TargetNode();
        } else if (accepts(param.TreeSel().CommonParent())) {
            target = param.TreeSel().CommonParent();
        }
    }
    if (target == nullptr) {
        ZKNode* fallback = GetDefaultFolderTargetNode(cls, false);
        if (!accepts(fallback)) return kZKErrTreeCantLink;
        target = fallback;
    }
    if (targetOut != nullptr) *targetOut = target;
    if (modeOut != nullptr) {
        *modeOut = param.LinkMode() != kZKLinkModeNone ? param.LinkMode() : kZKLinkModeLastChild;
    }
    return 0;
}

int WKTreeHandler::CheckNewFolderShape(const ZKTreeActionParam& param, ZKNode** target,
                                       ZKLinkMode* mode) const {
    return ChooseNewTarget(param, ZKObjectFolderShape::_ClassID(), target, mode);
}

int WKTreeHandler::CheckNewLayer(const ZKTreeActionParam& param, ZKClassID layerClass,
                                 ZKNode** target, ZKLinkMode* mode) const {
    return ChooseNewTarget(param, layerClass, target, mode);
}

bool WKTreeHandler::CanNewLayer(const ZKTreeActionParam& param, ZKClassID layerClass) const {
    return CheckNewLayer(param, layerClass, nullptr, nullptr) == 0;
}
bool WKTreeHandler::CanNewLayerBack(const ZKTreeActionParam& param) const {
    return CanNewLayer(param, ZKObjectLayerBack::_ClassID());
}
bool WKTreeHandler::CanNewLayerSymbol(const ZKTreeActionParam& param) const {
    return CanNewLayer(param, ZKObjectLayerSymbol::_ClassID());
}
bool WKTreeHandler::CanNewLayerMarker(const ZKTreeActionParam& param) const {
    return CanNewLayer(param, ZKObjectLayerMarker::_ClassID());
}
bool WKTreeHandler::CanNewLayerGroup(const ZKTreeActionParam& param) const {
    return CanNewLayer(param, ZKObjectLayerGroup::_ClassID());
}

int WKTreeHandler::CheckRestack(const ZKTreeActionParam& param, ZKLinkMode where, ZKNode** target,
                                ZKLinkMode* mode) const {
    if (target != nullptr) *target = nullptr;
    if (mode != nullptr) *mode = where;
    if (int err = CheckSelection(param, kNotEmpty | kCommonParent)) return err;
    const ZKTreeSel& selection = param.TreeSel();
    if (!AllOf(selection, ZKObjectLayer::_Class()) && !AllOf(selection, ZKObjectSymbol::_Class())) {
        return kZKErrTreeSelWrongKind;
    }
    if (target != nullptr) *target = selection.CommonParent();
    return 0;
}

int WKTreeHandler::CheckBringToFront(const ZKTreeActionParam& param, ZKNode** target,
                                     ZKLinkMode* mode) const {
    return CheckRestack(param, kZKLinkModeLastChild, target, mode);
}

int WKTreeHandler::CheckSendToBack(const ZKTreeActionParam& param, ZKNode** target,
                                   ZKLinkMode* mode) const {
    return CheckRestack(param, kZKLinkModeFirstChild, target, mode);
}

int WKTreeHandler::CheckAmalgamateLayers(const ZKTreeActionParam& param) const {
    if (int err = CheckSelection(param, kTwoNodesAtLeast | kCommonParent)) return err;
    const ZKTreeSel& selection = param.TreeSel();
    const bool same = AllOf(selection, ZKObjectLayerSymbol::_Class()) ||
                      AllOf(selection, ZKObjectLayerMarker::_Class());
    return same ? 0 : kZKErrTreeSelWrongKind;
}

int WKTreeHandler::CheckAliasSymbols(const ZKTreeActionParam& param) const {
    if (int err = CheckSelection(param, kNotEmpty | kCommonParent)) return err;
    return AllOf(param.TreeSel(), ZKObjectSymbol::_Class()) ? 0 : kZKErrTreeSelWrongKind;
}

int WKTreeHandler::CheckReifySymbols(const ZKTreeActionParam&) const {
    return kZKErrGeneric;
}

int WKTreeHandler::CheckGroupSymbols(const ZKTreeActionParam& param) const {
    if (int err = CheckSelection(param, kTwoNodesAtLeast | kCommonParent)) return err;
    return AllOf(param.TreeSel(), ZKObjectSymbol::_Class()) ? 0 : kZKErrTreeSelWrongKind;
}

int WKTreeHandler::CheckUngroupSymbols(const ZKTreeActionParam& param) const {
    if (int err = CheckSelection(param, 0)) return err;
    return param.TreeSel().HasOneNodeAtLeastOfClass(ZKObjectSymbolGroup::_Class())
               ? 0
               : kZKErrTreeSelWrongKind;
}

int WKTreeHandler::CheckAlignSymbols(const ZKTreeActionParam& param) const {
    if (int err = CheckSelection(param, kTwoNodesAtLeast | kCommonParent)) return err;
    const ZKTreeSel& selection = param.TreeSel();
    const bool fits = AllOf(selection, ZKObjectSymbol::_Class()) &&
                      selection.HasUniqueCommonParentOfClass(ZKObjectLayerSymbol::_Class());
    return fits ? 0 : kZKErrTreeSelWrongKind;
}

int WKTreeHandler::CheckTranslateShapes(const ZKTreeActionParam& param) const {
    if (int err = CheckSelection(param, kNotEmpty | kCommonParent)) return err;
    const ZKTreeSel& selection = param.TreeSel();
    const bool fits = AllOf(selection, ZKObjectShape::_Class()) &&
                      selection.HasUniqueCommonParentOfClass(ZKObjectLayerFore::_Class());
    return fits ? 0 : kZKErrTreeSelWrongKind;
}

int WKTreeHandler::CheckResizeShapes(const ZKTreeActionParam& param) const {
    return CheckTranslateShapes(param);
}

int WKTreeHandler::CheckPasteReplaceSymbols(const ZKTreeActionParam& param,
                                            ZKSymbolProp props) const {
    if (int err = CheckSelection(param, kNotEmpty)) return err;
    if (!AllOf(param.TreeSel(), ZKObjectSymbol::_Class())) return kZKErrTreeSelWrongKind;
    const ZKTreePasteboard& pasteboard = ZKTreePasteboard::sShared;
    if (pasteboard.TopNodeCount() != 1) return kZKErrTreePasteNoTarget;
    if ((props & kZKSymbolPropForm) != 0 &&
        pasteboard.HasOneNodeOfClass(ZKObjectSymbol::_Class())) {
        return 0;
    }
    if ((props & (kZKSymbolPropBrush | kZKSymbolPropPen)) != 0 && pasteboard.HasSymbolStyle()) {
        return 0;
    }
    return kZKErrTreePasteNoTarget;
}

int WKTreeHandler::CheckRandomSymbols(const ZKTreeActionParam& param, ZKSymbolProp) const {
    if (int err = CheckSelection(param, kNotEmpty)) return err;
    return AllOf(param.TreeSel(), ZKObjectSymbol::_Class()) ? 0 : kZKErrTreeSelWrongKind;
}

// New folders and layers.

int WKTreeHandler::AddCreated(ZKTreeActionParam& param, ZKObject* object, ZKNode* target,
                              ZKLinkMode mode) {
    ZKTreeActionParam add = StepParam(Tree(), param);
    add.WithNewObject(object).WithTargetNode(target, mode);
    if (int err = DoAddNewObjects(add)) {
        ZKClass::DeleteObject(object);
        return err;
    }
    param.CopyResults(add);
    return 0;
}

int WKTreeHandler::DoNewFolderShape(ZKTreeActionParam& param) {
    ZKNode* target = nullptr;
    ZKLinkMode mode = kZKLinkModeNone;
    if (int err = CheckNewFolderShape(param, &target, &mode)) return err;
    ZKObject* folder = ZKNew<ZKObjectFolderShape>(nullptr);
    if (folder == nullptr) return ZKClass::GetErrorNew();
    return AddCreated(param, folder, target, mode);
}

int WKTreeHandler::DoNewLayer(ZKTreeActionParam& param, ZKClassID layerClass,
                              const ZKString& args) {
    ZKNode* target = nullptr;
    ZKLinkMode mode = kZKLinkModeNone;
    if (int err = CheckNewLayer(param, layerClass, &target, &mode)) return err;
    // The options are the class's own argument text, read as it stands, never a format. Only
    // layers: a class of another kind is refused before anything is made.
    ZKObject* layer = ZKNewWithArgsText<ZKObjectLayer>(layerClass, args.c_str());
    if (layer == nullptr) return ZKClass::GetErrorNew();
    return AddCreated(param, layer, target, mode);
}

int WKTreeHandler::DoNewLayerSymbol(ZKTreeActionParam& param) {
    return DoNewLayer(param, ZKObjectLayerSymbol::_ClassID(), ZKString());
}
int WKTreeHandler::DoNewLayerMarker(ZKTreeActionParam& param) {
    return DoNewLayer(param, ZKObjectLayerMarker::_ClassID(), ZKString());
}
int WKTreeHandler::DoNewLayerGroup(ZKTreeActionParam& param) {
    return DoNewLayer(param, ZKObjectLayerGroup::_ClassID(), ZKString());
}

// Stacking.

int WKTreeHandler::DoRestack(ZKTreeActionParam& param, ZKLinkMode where) {
    NormalizeSelection(param);
    ZKNode* target = nullptr;
    ZKLinkMode mode = where;
    if (int err = CheckRestack(param, where, &target, &mode)) return err;
    ZKTreeActionParam move = StepParam(Tree(), param);
    move.WithTreeSel(param.TreeSel()).WithTargetNode(target, mode);
    if (int err = DoMoveTo(move)) return err;
    param.CopyResults(move);
    return 0;
}

int WKTreeHandler::DoBringToFront(ZKTreeActionParam& param) {
    return DoRestack(param, kZKLinkModeLastChild);
}

int WKTreeHandler::DoSendToBack(ZKTreeActionParam& param) {
    return DoRestack(param, kZKLinkModeFirstChild);
}

// Geometry.

int WKTreeHandler::ReviseMovedShapes(ZKTreeActionParam& param) {
    // A drag sends its move once, at the release, and each arrow key one: every move is a
    // gesture of its own, one step.
    return DoReviseObjects(param, ZKDictionary(), false);
}

int WKTreeHandler::DoAlignSymbols(ZKTreeActionParam& param, ZKSymbolAlignment alignment) {
    NormalizeSelection(param);
    if (int err = CheckAlignSymbols(param)) return err;
    if (alignment < kZKSymbolAlignHorBottom || alignment > kZKSymbolAlignVerRight) {
        return kZKErrGeneric;
    }
    const ZTObjectArray<ZKObject>& objects = param.TreeSel().Objects();
    bool any = false;
    ZGRect all;
    for (const ZKObject* symbol : objects) {
        const ZGRect box = ZKObjectShape::GetMapBoundsBox(symbol);
        if (box.IsEmpty()) continue;
        if (!any) {
            all = box;
            any = true;
            continue;
        }
        all.x0 = std::min(all.x0, box.x0);
        all.y0 = std::min(all.y0, box.y0);
        all.x1 = std::max(all.x1, box.x1);
        all.y1 = std::max(all.y1, box.y1);
    }
    if (!any) return 0;
    std::vector<ZGRect> moved;
    moved.reserve(objects.size());
    for (const ZKObject* symbol : objects) {
        const ZGRect box = ZKObjectShape::GetMapBoundsBox(symbol);
        ZGPoint offset;
        switch (alignment) {
            case kZKSymbolAlignHorBottom:
                offset.y = all.y0 - box.y0;
                break;
            case kZKSymbolAlignHorCenter:
                offset.y = (all.y0 + all.y1) / 2 - (box.y0 + box.y1) / 2;
                break;
            case kZKSymbolAlignHorTop:
                offset.y = all.y1 - box.y1;
                break;
            case kZKSymbolAlignVerLeft:
                offset.x = all.x0 - box.x0;
                break;
            case kZKSymbolAlignVerCenter:
                offset.x = (all.x0 + all.x1) / 2 - (box.x0 + box.x1) / 2;
                break;
            default:
                offset.x = all.x1 - box.x1;
                break;
        }
        ZGRect bounds = ZKObjectShape::GetMapBounds(symbol);
        bounds.x0 += offset.x;
        bounds.x1 += offset.x;
        bounds.y0 += offset.y;
        bounds.y1 += offset.y;
        if (!IsFiniteRect(bounds)) return kWKErrWrongParameter;
        moved.push_back(bounds);
    }
    for (size_t i = 0; i < objects.size(); ++i) ZKObjectShape::SetMapBounds(objects[i], moved[i]);
    return ReviseMovedShapes(param);
}

int WKTreeHandler::DoTranslateShapes(ZKTreeActionParam& param, const ZGPoint& delta) {
    NormalizeSelection(param);
    if (int err = CheckTranslateShapes(param)) return err;
    // The setters clamp what is not finite to 0: every shape would land there.
    if (!IsFinite(delta.x) || !IsFinite(delta.y)) return kZKErrGeneric;
    if (delta.x == 0.0 && delta.y == 0.0) return 0;
    const ZTObjectArray<ZKObject>& shapes = param.TreeSel().Objects();
    std::vector<ZGRect> moved;
    moved.reserve(shapes.size());
    for (const ZKObject* shape : shapes) {
        // Markers stand at a time: only the time axis moves them.
        const double dy = shape->IsKindOf(ZKObjectMarker::_Class()) ? 0.0 : delta.y;
        ZGRect bounds = ZKObjectShape::GetMapBounds(shape);
        bounds.x0 += delta.x;
        bounds.x1 += delta.x;
        bounds.y0 += dy;
        bounds.y1 += dy;
        // Far enough, a sum overflows: the shape would be nowhere, recorded as a step.
        if (!IsFiniteRect(bounds)) return kWKErrWrongParameter;
        moved.push_back(bounds);
    }
    return MoveShapesTo(param, moved);
}

int WKTreeHandler::DoResizeShapes(ZKTreeActionParam& param, const ZGRect& bounds) {
    NormalizeSelection(param);
    if (int err = CheckResizeShapes(param)) return err;
    if (!IsFinite(bounds.x0) || !IsFinite(bounds.y0) || !IsFinite(bounds.x1) ||
        !IsFinite(bounds.y1)) {
        return kZKErrGeneric;
    }
    return MoveShapesTo(param, std::vector<ZGRect>(param.TreeSel().Objects().size(), bounds));
}

int WKTreeHandler::MoveShapesTo(ZKTreeActionParam& param, const std::vector<ZGRect>& bounds) {
    const ZTObjectArray<ZKObject>& shapes = param.TreeSel().Objects();
    bool moved = false;
    for (size_t i = 0; i < shapes.size(); ++i) {
        const ZGRect was = ZKObjectShape::GetMapBounds(shapes[i]);
        ZKObjectShape::SetMapBounds(shapes[i], bounds[i]);
        moved = moved || !(ZKObjectShape::GetMapBounds(shapes[i]) == was);
    }
    return moved ? ReviseMovedShapes(param) : 0;
}

// Composed edits.

template <class Steps>
int WKTreeHandler::RunComposed(const ZKTreeActionParam& param, const ZKString& name, Steps steps) {
    const bool recording = History().IsEnabled();
    const uint32_t start = History().UndoIndex();
    History().ActionGroupBegin();
    const int err = steps();
    // Closed in every case: an open group would hold back every later stamp and take every
    // later edit into this step.
    History().ActionGroupEnd(param.CommandID(), name, nullptr);
    if (err != 0 && recording) TakeBackComposed(start);
    return err;
}

void WKTreeHandler::TakeBackComposed(uint32_t start) {
    // Nothing recorded: a redo tail from before stays offered.
    if (History().UndoIndex() <= start) return;
    while (History().UndoIndex() > start) {
        if (int err = History().CallUndo(nullptr, nullptr, nullptr, nullptr, nullptr)) {
            ForgetHistoryAfterFailedRevert("composed edit", err);
            return;
        }
    }
    History().DropRedoTail();
}

int WKTreeHandler::DoAmalgamateLayers(ZKTreeActionParam& param) {
    NormalizeSelection(param);
    if (int err = CheckAmalgamateLayers(param)) return err;
    const ZKTreeSel selection = param.TreeSel();
    WKLocaleSetDomain("Application");
    const char* name = WKLocaleGetString("Amalgamated Layers");
    const bool symbols = AllOf(selection, ZKObjectLayerSymbol::_Class());
    // The name goes in as text: a translation with a double quote is refused, not obeyed.
    ZKObject* layer =
        symbols ? static_cast<ZKObject*>(ZKNew<ZKObjectLayerSymbol>("-name:\"%s\"", name))
                : static_cast<ZKObject*>(ZKNew<ZKObjectLayerMarker>("-name:\"%s\"", name));
    if (layer == nullptr) return ZKClass::GetErrorNew();
    ZKNode* made = nullptr;
    const int err = RunComposed(param, param.ActionName(), [&] {
        ZKTreeActionParam add = StepParam(Tree(), param);
        add.WithNewObject(layer).WithTargetNode(selection.Nodes().back(), kZKLinkModeAfter);
        if (int err = DoAddNewObjects(add)) return err;
        made = add.ResultTreeSel().Nodes().front();
        ZKTreeActionParam move = StepParam(Tree(), param);
        move.WithTreeChildrenOfNodes(selection.Nodes()).WithTargetNode(made, kZKLinkModeFirstChild);
        // Layers without children have nothing to give.
        if (!move.TreeSel().IsEmpty()) {
            if (int err = DoMoveTo(move)) return err;
        }
        ZKTreeActionParam remove = StepParam(Tree(), param);
        remove.WithTreeSel(selection);
        return DoDelete(remove);
    });
    // Until it entered the tree, the layer is ours; after, undoing its creation freed it.
    if (made == nullptr) ZKClass::DeleteObject(layer);
    if (err != 0) return err;
    return FinishDo(param, kComposedKinds, ZKTreeSelWithNode(Tree(), made));
}

int WKTreeHandler::DoGroupSymbols(ZKTreeActionParam& param) {
    NormalizeSelection(param);
    if (int err = CheckGroupSymbols(param)) return err;
    const ZKTreeSel selection = param.TreeSel();
    auto* group = ZKNew<ZKObjectSymbolGroup>(nullptr);
    if (group == nullptr) return ZKClass::GetErrorNew();
    group->InitSelfBoundsWithSubSymbols(selection.Nodes());
    ZKNode* made = nullptr;
    const int err = RunComposed(param, param.ActionName(), [&] {
        ZKTreeActionParam add = StepParam(Tree(), param);
        add.WithNewObject(group).WithTargetNode(selection.Nodes().front(), kZKLinkModeBefore);
        if (int err = DoAddNewObjects(add)) return err;
        made = add.ResultTreeSel().Nodes().front();
        ZKTreeActionParam move = StepParam(Tree(), param);
        move.WithTreeSel(selection).WithTargetNode(made, kZKLinkModeFirstChild);
        if (int err = DoMoveTo(move)) return err;
        // The group itself too: it takes its aspect now, which a redo of its creation would not
        // know.
        ZKNodeArray revised{made};
        AppendChildren(made, &revised);
        SavedRecords before;
        if (int err = before.Save(revised)) return err;
        group->ComputeSubSymbolsBoundsAfterGroup();
        ZKTreeActionParam revise = StepParam(Tree(), param);
        revise.WithTreeRawSelNodes(revised);
        const int err = DoReviseObjects(revise, ZKDictionary(), false);
        // Unrecorded, the members' new bounds would outlive the move's undo.
        if (err != 0) before.Restore();
        return err;
    });
    if (made == nullptr) ZKClass::DeleteObject(group);
    if (err != 0) return err;
    return FinishDo(param, kComposedKinds, ZKTreeSelWithNode(Tree(), made));
}

int WKTreeHandler::DoUngroupSymbols(ZKTreeActionParam& param) {
    NormalizeSelection(param);
    if (int err = CheckUngroupSymbols(param)) return err;
    ZKNodeArray groups;
    for (ZKNode* node : param.TreeSel().Nodes()) {
        if (node->Object() != nullptr && node->Object()->IsKindOf(ZKObjectSymbolGroup::_Class())) {
            groups.push_back(node);
        }
    }
    ZKNodeArray members;
    for (const ZKNode* node : groups) AppendChildren(node, &members);
    // A group inside another selected one is one of its members until it goes itself.
    const std::unordered_set<const ZKNode*> removed(groups.begin(), groups.end());
    ZKNodeArray freed;
    for (ZKNode* node : members) {
        if (removed.count(node) == 0) freed.push_back(node);
    }
    const int err = RunComposed(param, param.ActionName(), [&] {
        SavedRecords before;
        if (int err = before.Save(members)) return err;
        for (ZKNode* node : groups) {
            static_cast<ZKObjectSymbolGroup*>(node->Object())
                ->RestoreSubSymbolsBoundsBeforeUngroup();
        }
        if (!members.empty()) {
            ZKTreeActionParam revise = StepParam(Tree(), param);
            revise.WithTreeRawSelNodes(members);
            if (int err = DoReviseObjects(revise, ZKDictionary(), false)) {
                // Unrecorded: the members would keep map bounds inside their groups.
                before.Restore();
                return err;
            }
        }
        for (ZKNode* node : groups) {
            if (node->Sub() == nullptr) continue;
            ZKTreeActionParam move = StepParam(Tree(), param);
            move.WithTreeChildrenOfNode(node).WithTargetNode(node, kZKLinkModeAfter);
            if (int err = DoMoveTo(move)) return err;
        }
        ZKTreeActionParam remove = StepParam(Tree(), param);
        remove.WithTreeRawSelNodes(groups);
        return DoDelete(remove);
    });
    if (err != 0) return err;
    return FinishDo(param, kComposedKinds, ZKTreeSelWithRawSelNodes(Tree(), freed));
}

// Symbols.

int WKTreeHandler::DoAliasSymbols(ZKTreeActionParam& param) {
    NormalizeSelection(param);
    if (int err = CheckAliasSymbols(param)) return err;
    const ZKTreeSel& selection = param.TreeSel();
    ZTObjectArray<ZKObject> aliases;
    for (ZKNode* node : selection.Nodes()) {
        const ZKObject* symbol = node->Object();
        if (symbol == nullptr || !symbol->IsKindOf(ZKObjectSymbol::_Class())) continue;
        // The kernel's writers: the text reads back the same under every locale. It is built
        // whole, as the numbers' own words (a rotation may begin with "-").
        char bounds[160];
        char rotation[48];
        strSetasZGRect(bounds, ZKObjectShape::GetMapBounds(symbol), -1);
        strSetasFloat64(rotation, ZKObjectShape::GetRotation(symbol), 3);
        const std::string args = "-oid:" + std::to_string(static_cast<int>(node->ID())) +
                                 " -bounds:" + bounds + " -rotation:" + rotation;
        ZKObject* alias = ZKNewWithArgsText<ZKObjectSymbolAlias>(args.c_str());
        if (alias != nullptr) aliases.push_back(alias);
    }
    if (aliases.empty()) return 0;
    const ZKTree::EditMark mark = Tree()->MarkEdit();
    ZKTreeSel made;
    if (int err = Tree()->DoTreeSelAddNewObjects(&made, nullptr, selection.CommonParent(),
                                                 kZKLinkModeLastChild, aliases)) {
        // Never in the tree: they are ours to lose.
        ZKDeletes(&aliases);
        return err;
    }
    // Stamps, post-treatment and record, each refusal taking the aliases back as the base's
    // creations do.
    return FinishCreation(param, made, mark, true, false);
}

int WKTreeHandler::DoReifySymbols(ZKTreeActionParam& param) {
    return CheckReifySymbols(param);
}

int WKTreeHandler::DoPasteReplaceSymbols(ZKTreeActionParam& param, ZKSymbolProp props) {
    return (props & kZKSymbolPropForm) != 0 ? DoPasteReplaceSymbolsForm(param, props)
                                            : DoPasteReplaceSymbolsBrush(param, props);
}

int WKTreeHandler::PasteReplaceForms(ZKTreeActionParam& param, ZKSymbolProp props,
                                     ZKTreeSel* copies) {
    // A symbol inside another selected one goes with it: it is neither copied nor deleted twice.
    const ZKTreeSel selection = TopTreeSel(param.TreeSel());
    const ZKTree::EditMark mark = Tree()->MarkEdit();
    if (int err = Tree()->DoTreeSelMultiCopy(copies, selection, ZKTreePasteboard::sShared)) {
        return err;
    }
    const ZKNodeArray& olds = selection.Nodes();
    const ZKNodeArray& news = copies->Nodes();
    if (news.size() == olds.size()) {
        const bool keepBrush = (props & kZKSymbolPropBrush) == 0;
        const bool keepPen = (props & kZKSymbolPropPen) == 0;
        for (size_t i = 0; i < olds.size(); ++i) {
            ZKObject* old = olds[i]->Object();
            ZKObject* copy = news[i]->Object();
            const ZKClass* symbol = ZKObjectSymbol::_Class();
            if (old == nullptr || copy == nullptr || !old->IsKindOf(symbol) ||
                !copy->IsKindOf(symbol)) {
                continue;
            }
            ZKObjectShape::SetMapBounds(copy, ZKObjectShape::GetMapBounds(old));
            ZKObjectShape::SetRotation(copy, ZKObjectShape::GetRotation(old));
            const ZKClass* vect = ZKObjectSymbolVect::_Class();
            if (!old->IsKindOf(vect) || !copy->IsKindOf(vect)) continue;
            auto* from = static_cast<ZKObjectSymbolVect*>(old);
            auto* to = static_cast<ZKObjectSymbolVect*>(copy);
            if (keepBrush) to->SetBrush(from->GetBrush());
            if (keepPen) to->SetPen(from->GetPen());
        }
    }
    Notifier().UpdateObjectsStampPrepare(*copies, kReplaceKinds);
    if (int err = History().RegisterAction(
            new ZKTreeHistoryActionOnCreate(param.CommandID(), param.ActionName(), *copies),
            false)) {
        // Nothing recorded: the copies go again.
        Notifier().UpdateObjectsStampPrepare(*copies, kZKTreeActionDone | kZKTreeActionDeleted);
        Tree()->TakeBackEdit(mark, false);
        Notifier().UpdateObjectsStamp(InGroup());
        return err;
    }
    // Recorded before they go: the action keeps the replaced nodes' state.
    if (int err = History().RegisterAction(
            new ZKTreeHistoryActionOnDelete(param.CommandID(), param.ActionName(), selection),
            false)) {
        return err;
    }
    Notifier().UpdateObjectsStampPrepare(selection, kReplaceKinds);
    const int err = Tree()->DoTreeSelDelete(selection);
    Notifier().UpdateObjectsStamp(InGroup());
    if (err != 0) ForgetHistoryAfterFailedRevert("paste-replace", err);
    return err;
}

int WKTreeHandler::DoPasteReplaceSymbolsForm(ZKTreeActionParam& param, ZKSymbolProp props) {
    NormalizeSelection(param);
    if (int err = CheckPasteReplaceSymbols(param, props)) return err;
    ZKTreeSel copies;
    if (int err = RunComposed(param, param.ActionName(),
                              [&] { return PasteReplaceForms(param, props, &copies); })) {
        return err;
    }
    return FinishDo(param, kReplaceKinds, copies);
}

int WKTreeHandler::DoPasteReplaceSymbolsBrush(ZKTreeActionParam& param, ZKSymbolProp props) {
    NormalizeSelection(param);
    if (int err = CheckPasteReplaceSymbols(param, props)) return err;
    const ZKTreePasteboard& pasteboard = ZKTreePasteboard::sShared;
    if ((props & (kZKSymbolPropBrush | kZKSymbolPropPen)) == 0 || !pasteboard.HasSymbolStyle()) {
        return 0;
    }
    const std::vector<ZKObjectSymbolVect*> symbols = VectorSymbolsBelow(param.TreeSel().Nodes());
    if (symbols.empty()) return 0;
    for (ZKObjectSymbolVect* symbol : symbols) {
        if ((props & kZKSymbolPropBrush) != 0) symbol->SetBrush(pasteboard.SymbolBrush());
        if ((props & kZKSymbolPropPen) != 0) symbol->SetPen(pasteboard.SymbolPen());
    }
    return DoReviseObjects(param, ZKDictionary(), true);
}

int WKTreeHandler::DoRandomSymbols(ZKTreeActionParam& param, ZKSymbolProp props, double variation) {
    NormalizeSelection(param);
    if (int err = CheckRandomSymbols(param, props)) return err;
    if ((props & kZKSymbolPropAll) == 0) return 0;
    bool changed = false;
    for (ZKObjectSymbolVect* symbol : VectorSymbolsBelow(param.TreeSel().Nodes())) {
        if ((props & kZKSymbolPropForm) != 0) {
            const ZKMethod& slot = symbol->Class()->ResolvedSlot(kZKSlotRandomize);
            if (ZKCallSlot<kZKSlotRandomize>(static_cast<ZKObject*>(symbol), slot, variation) ==
                0) {
                changed = true;
            }
        }
        if ((props & kZKSymbolPropBrush) != 0) {
            ZGBrush brush = symbol->GetBrush();
            brush.Randomize(variation);
            symbol->SetBrush(brush);
            changed = true;
        }
        if ((props & kZKSymbolPropPen) != 0) {
            ZGPen pen = symbol->GetPen();
            pen.Randomize(variation);
            symbol->SetPen(pen);
            changed = true;
        }
    }
    if (!changed) return 0;
    return DoReviseObjects(param, ZKDictionary(), true);
}

// Algorithms and players.

int WKTreeHandler::CheckNewAlgorithm(const ZKTreeActionParam&, ZKClassID) const {
    return CheckCanBeModified();
}

bool WKTreeHandler::CanNewAlgorithm(const ZKTreeActionParam& param,
                                    ZKClassID algorithmClass) const {
    return CheckNewAlgorithm(param, algorithmClass) == 0;
}

int WKTreeHandler::DoNewAlgorithm(ZKTreeActionParam& param, ZKClassID algorithmClass) {
    if (int err = CheckNewAlgorithm(param, algorithmClass)) return err;
    ZKObjectAlgo* algorithm = ZKNew<ZKObjectAlgo>(algorithmClass, nullptr);
    if (algorithm == nullptr) {
        const int err = ZKClass::GetErrorNew();
        return err != 0 ? err : kZKErrObjWrongKind;
    }
    algorithm->AttachContextObject(Tree()->Context());
    // Named after the run: the algorithm may name its change.
    ZKString name = param.ActionName();
    const int err = RunComposed(param, name, [&] {
        ZKHandler handler(this);
        const int status = algorithm->kallExecute(handler, "algo_start");
        if (status == 0 && !handler.ActionName().IsEmpty()) name = handler.ActionName();
        return status;
    });
    ZKClass::DeleteObject(algorithm);
    if (err != 0) return err;
    return FinishDo(param, kAlgorithmKinds, ZKTreeSel());
}

void WKTreeHandler::DoStopAllPlayers() {
    WKAudioSource* source = fDocument != nullptr ? fDocument->AudioSource() : nullptr;
    if (source != nullptr) source->Player().SetUserPlay(false);
}

void WKTreeHandler::GrabActiveProviders(ZTArray<uint8_t>* providers) const {
    const WKAudioSource* source = fDocument != nullptr ? fDocument->AudioSource() : nullptr;
    if (source == nullptr) return;
    const auto mark = [providers](WKProviderID id) {
        if (id != kWKNullProviderID && id < providers->size()) (*providers)[id] = 1;
    };
    const WKSoundPlayer& player = source->Player();
    if (const WKProvider* attached = player.GetAttachedProvider()) mark(attached->GetID());
    for (const WKTrackZone& zone : player.Zones()) mark(zone.identifier);
}

/*
 * Keeps the links between the nodes of a tree and carries each node with its object to and from
 * files and dictionaries. A link is held as a pointer and as an identifier; a first child points
 * up with fSup and a later brother back with fPrev, so a node has at most one of the two. The
 * RawSet methods join the two ends of a link, while the Set methods, Link and Unlink also maintain
 * fParent and fLastChild and report to the parent's link log. Reading a node from a file fills in
 * the link identifiers but not the pointers. A failed creation returns null and leaves its status
 * in sErrorNew.
 */
#include "tree/nodes/ZKNode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "objects/plugin/ZKObject.h"
#include "tree/history/ZKHistoryFile.h"
#include "tree/nodes/ZKNodeAllocator.h"
#include "tree/nodes/ZKNodeArray.h"
#include "tree/nodes/ZKNodeLinkLog.h"
#include "tree/nodes/ZKTreeRenum.h"
#include "tree/nodes/ZKTreeStatus.h"

namespace {

constexpr uint32_t kNodeSignature = ZKFourCC("NODE");
// The identifier, four link identifiers and the reserved word before the object record.
constexpr uint32_t kNodeFieldsSize = 24;

// Object options the node looks at.
constexpr uint32_t kOptionAlwaysWritesID = 0x02;
constexpr uint32_t kOptionNotInDictionaries = 0x04;

const ZKString kKeyID("ID");
// As ZKNodeArray reads and writes the children's forms.
const ZKString kKeySubObjects("SubObjects");

// Two containers a level, and room for those a document wraps its tree's form in.
static_assert(2 * ZKNode::kMaxDictionaryLevels + 16 <= kZKValueMaxDepth);

// A status of 0 becomes the generic error, so that a null result does not come with a status that
// reads as success.
ZKNode* CreationFailed(int status) {
    ZKNode::sErrorNew = status != 0 ? status : kZKErrGeneric;
    return nullptr;
}

// A link to node k written from the top of a saved sub-tree: −k (0 stays 0).
ZKNodeID Negated(ZKNodeID id) {
    // Only positive identifiers change: 7 gives -7, while -7 comes back as it is.
    return id > 0 ? -id : id;
}

}  // namespace

// On success the node owns the object; on failure the object stays with the caller. An object can
// belong to one node at a time, so one that already has a node is refused here, where the
// constructor would just leave the new node without an object.
ZKNode* ZKNode::NewNodeWithObject(ZKNodeAllocator& allocator, const ZKContextObject* context,
                                  ZKNodeID id, ZKObject* object) {
    if (object == nullptr) return CreationFailed(kZKErrGeneric);
    if (object->Node() != nullptr) return CreationFailed(kZKErrTreeObjectOwned);
    ZKNode* node = new (&allocator) ZKNode(&allocator, context, id, object);
    sErrorNew = 0;
    return node;
}

// The node is made last, once the whole record has been read and found to lie inside its chunk, so
// a failure before that has at most the object to delete. Only the node's own identifier is
// checked for its range: link identifiers may be 0, or negative at the top of a saved sub-tree.
ZKNode* ZKNode::NewNodeFromFile(ZKNodeAllocator& allocator, const ZKContextObject* context,
                                const ZKFile& file, unsigned int loadFlags) {
    ZKFileChunk chunk;
    chunk.signature = kNodeSignature;
    if (int err = ZKFileCheckChunkHeader(file, &chunk)) return CreationFailed(err);
    // No count in the object's record can claim the bytes after the node.
    const ZKFileChunkBound bound(file, chunk);
    // The fixed fields must lie inside the chunk, or they would be read from whatever follows.
    if (chunk.size < kNodeFieldsSize) {
        return CreationFailed(file.LogFileError(kZKErrFileRead, false));
    }
    // In file order: the node itself, then up, first child, previous and next, as WriteNodeToFile
    // lays them out.
    ZKNodeID ids[5];
    for (ZKNodeID& id : ids) {
        if (int err = ZKFileReadZKNodeID(file, &id)) return CreationFailed(err);
    }
    if (int err = file.Skip(sizeof fReserved)) return CreationFailed(err);
    if (ids[0] < 1 || ids[0] > kZKMaxNodeID) return CreationFailed(kZKErrTreeBadNodeID);

    ZKObject* object = ZKClass::NewObjectFromFile(context, file, loadFlags);
    if (object == nullptr) return CreationFailed(ZKClass::GetErrorNew());
    // The object's record may end before its chunk does, because closing zeros can follow it. The
    // jump to the chunk's end puts the file at whatever comes next.
    int err = ZKFileCheckInsideChunk(file, chunk);
    if (err == 0) err = ZKFileGotoChunkEnd(file, chunk);
    if (err != 0) {
        // No node owns the object yet, so it has to be deleted here.
        ZKClass::DeleteObject(object);
        return CreationFailed(err);
    }
    ZKNode* node = NewNodeWithObject(allocator, context, ids[0], object);
    node->fSupID = ids[1];
    node->fSubID = ids[2];
    node->fPrevID = ids[3];
    node->fNextID = ids[4];
    return node;
}

// The default identifier serves when "ID" is absent, is no integer or is 0. A stored 4294967297 is
// refused, where a cut to 32 bits would make it node 1.
ZKNode* ZKNode::NewNodeFromDictionary(ZKNodeAllocator& allocator, const ZKContextObject* context,
                                      ZKNodeID defaultID, const ZKDictionary& dictionary) {
    long long id = defaultID;
    long long stored = 0;
    if (dictionary.GetValue(kKeyID).GetasInteger(&stored, false) && stored != 0) id = stored;
    // Checked in 64 bits: a stored value must not wrap into another identifier.
    if (id < 1 || id > kZKMaxNodeID) return CreationFailed(kZKErrTreeBadNodeID);
    ZKObject* object = ZKClass::NewObjectFromDictionary(context, dictionary);
    if (object == nullptr) return CreationFailed(ZKClass::GetErrorNew());
    return NewNodeWithObject(allocator, context, static_cast<ZKNodeID>(id), object);
}

void* ZKNode::operator new(size_t, ZKNodeAllocator* allocator) {
    return allocator->AllocateNodeMemory();
}

// The language calls this form only when the constructor throws after the matching new; an
// ordinary delete goes to the destroying form below.
void ZKNode::operator delete(void* record, ZKNodeAllocator* allocator) {
    allocator->FreeNodeMemory(record);
}

void ZKNode::operator delete(ZKNode* node, std::destroying_delete_t) {
    // Read before the destructor runs, since the field ends with the node. A destroying delete
    // must also call the destructor itself.
    ZKNodeAllocator* allocator = node->fAllocator;
    node->~ZKNode();
    allocator->FreeNodeMemory(node);
}

ZKNode::ZKNode(ZKNodeAllocator* allocator, const ZKContextObject* context, ZKNodeID id,
               ZKObject* object)
    : fAllocator(allocator), fID(id), fNState(this) {
    if (object != nullptr && object->Node() == nullptr) TakeObject(object, context);
}

// An object is expected to have been detached by now; one still here is deleted with a warning. It
// is detached first, so that it does not point at a dying node while it is deleted. The links are
// not touched: neighbours go on pointing here unless Unlink ran before.
ZKNode::~ZKNode() {
    if (fObject == nullptr) return;
    ZKObject* object = DetachOwnedObject();
    ZKLogWarning(kZKWarnTreeDeleteOwnerNode,
                 "Delete a node of class <%s> still owner of its object (force deletion)",
                 ZKClassIDToString(object->ClassID()).c_str());
    ZKClass::DeleteObject(object);
}

// Checks nothing: the node must have no object and the object no node, or the earlier partner
// would keep a one-sided pointer.
void ZKNode::TakeObject(ZKObject* object, const ZKContextObject* context) {
    fObject = object;
    object->fNode = this;
    // Warns (602) when the object had another context, which the tree's replaces.
    if (object->Context() != context) object->AttachContextObject(context);
}

// Ownership passes to the caller, who must delete the object or give it to another node. A second
// call returns null.
ZKObject* ZKNode::DetachOwnedObject() {
    ZKObject* object = fObject;
    if (object == nullptr) return nullptr;
    object->fNode = nullptr;
    object->DetachContextObject();
    fObject = nullptr;
    return object;
}

// Makes this node the first child of p, which is why the link to a previous brother goes. Only the
// two ends are written: a former first child of p keeps its own fSup, and fParent and fLastChild
// are left to the caller.
void ZKNode::RawSetSup(ZKNode* p) {
    fSup = p;
    fSupID = p != nullptr ? p->fID : kZKNullNodeID;
    fPrev = nullptr;
    fPrevID = kZKNullNodeID;
    if (p != nullptr) {
        p->fSub = this;
        p->fSubID = fID;
    }
}

// The same link set from the parent's side. With null only this end is cleared, and the former
// child still points up.
void ZKNode::RawSetSub(ZKNode* p) {
    fSub = p;
    fSubID = p != nullptr ? p->fID : kZKNullNodeID;
    if (p != nullptr) {
        p->fSup = this;
        p->fSupID = fID;
        p->fPrev = nullptr;
        p->fPrevID = kZKNullNodeID;
    }
}

// Being behind a brother and being a first child exclude each other, so fSup is cleared even when
// p is null.
void ZKNode::RawSetPrev(ZKNode* p) {
    fSup = nullptr;
    fSupID = kZKNullNodeID;
    fPrev = p;
    fPrevID = p != nullptr ? p->fID : kZKNullNodeID;
    if (p != nullptr) {
        p->fNext = this;
        p->fNextID = fID;
    }
}

// The brother behind this node can no longer be a first child, so it loses its fSup here. Link
// counts on that when it puts a chain before an existing first child.
void ZKNode::RawSetNext(ZKNode* p) {
    fNext = p;
    fNextID = p != nullptr ? p->fID : kZKNullNodeID;
    if (p != nullptr) {
        p->fSup = nullptr;
        p->fSupID = kZKNullNodeID;
        p->fPrev = this;
        p->fPrevID = fID;
    }
}

namespace {

// Walks from node through the link (previous or next brother) and returns the last node
// reached: the end of the chain, or where a cycle closes (Brent's marker, moved at every power
// of two, is met again once the walk runs round). Every node passed is handed to visit.
template <class Visit>
ZKNode* WalkBrothers(ZKNode* node, ZKNode* (*step)(const ZKNode*), const Visit& visit) {
    // The marker moves after 1, 3, 7 and 15 steps, so the stretch between moves outgrows a ring of
    // whatever length. In a ring A, B, C the walk from A passes A, B, C, A, B, C and ends at C:
    // visit can get a node more than once and must bear it.
    const ZKNode* marker = node;
    size_t steps = 0;
    size_t power = 1;
    visit(node);
    for (ZKNode* following = step(node); following != nullptr && following != marker;
         following = step(node)) {
        node = following;
        visit(node);
        if (++steps == power) {
            marker = node;
            power *= 2;
            steps = 0;
        }
    }
    return node;
}

}  // namespace

// Works out the derived fields from the raw links: back to the first brother, whose fSup is the
// parent of them all, then forward to give each one that parent. This costs a walk over the whole
// chain, which Link and Unlink spare by updating the fields themselves.
void ZKNode::RefreshBrothers() {
    const ZKNode* first = WalkBrothers(
        this, [](const ZKNode* node) { return node->Prev(); }, [](ZKNode*) {});
    ZKNode* parent = first->fSup;
    ZKNode* last = WalkBrothers(
        this, [](const ZKNode* node) { return node->Next(); },
        [parent](ZKNode* node) { node->fParent = parent; });
    if (parent != nullptr) parent->fLastChild = last;
}

const ZKNodeLinkLog& ZKNode::LinkLog() const {
    return fAllocator->LinkLog();
}

void ZKNode::CountChildLinkChange(const ZKNode* child, ZKNodeLinkKind kind) {
    ++fChildLinkChanges;
    // The parent's tree logs it, whichever tree the child came from: the log is read for the
    // parent's children.
    fAllocator->LinkLog().Log(this, child, kind);
}

// A relinking is logged without naming a child, hence the null. Top-level nodes have no parent,
// and nothing is counted for them.
void ZKNode::CountRelinked(ZKNode* parent) {
    if (parent != nullptr) parent->CountChildLinkChange(nullptr, ZKNodeLinkKind::kRelinked);
}

// The old parent is read first, because RefreshBrothers overwrites fParent. When old and new
// parent are the same node, it is counted twice.
void ZKNode::SetSup(ZKNode* p) {
    ZKNode* before = fParent;
    RawSetSup(p);
    RefreshBrothers();
    CountRelinked(before);
    CountRelinked(p);
}

// The refresh starts from p, whose chain gets the new parent, and it also sets this node's
// fLastChild. With null there is no chain to start from, so the field is cleared by hand.
void ZKNode::SetSub(ZKNode* p) {
    ZKNode* before = p != nullptr ? p->fParent : nullptr;
    RawSetSub(p);
    if (p != nullptr) {
        p->RefreshBrothers();
    } else {
        fLastChild = nullptr;
    }
    CountRelinked(before);
    CountRelinked(this);
}

// Up to three parents are told: this node's old one, p's old one and the one of the joined chain.
// Moving a child of X behind a child of Y counts X once and Y twice.
void ZKNode::SetPrev(ZKNode* p) {
    ZKNode* before = fParent;
    ZKNode* pBefore = p != nullptr ? p->fParent : nullptr;
    RawSetPrev(p);
    RefreshBrothers();
    CountRelinked(before);
    CountRelinked(pBefore);
    CountRelinked(fParent);
}

// Here p joins this node's chain, so with this node under X and p under Y, X is counted twice and
// Y once.
void ZKNode::SetNext(ZKNode* p) {
    ZKNode* before = fParent;
    ZKNode* pBefore = p != nullptr ? p->fParent : nullptr;
    RawSetNext(p);
    RefreshBrothers();
    CountRelinked(before);
    CountRelinked(pBefore);
    CountRelinked(fParent);
}

// Takes the node out together with its sub-tree, as fSub and fLastChild stay. With A, B, C under
// P, unlinking B joins A to C, and unlinking A makes B the first child of P. The log entry comes
// first, while fParent is still known.
void ZKNode::Unlink() {
    if (fParent != nullptr) fParent->CountChildLinkChange(this, ZKNodeLinkKind::kUnlinked);
    ZKNode* next = fNext;
    // Done here because the raw setters leave fLastChild alone. For an only child fPrev is null,
    // which is the right value for a parent without children.
    if (fParent != nullptr && fParent->fLastChild == this) fParent->fLastChild = fPrev;
    if (fPrev != nullptr) {
        fPrev->RawSetNext(next);
    } else if (fSup != nullptr) {
        fSup->RawSetSub(next);
    } else if (next != nullptr) {
        // A first node of the top level: the next one becomes the head of the chain and must lose
        // its link back.
        next->fSup = nullptr;
        next->fSupID = kZKNullNodeID;
        next->fPrev = nullptr;
        next->fPrevID = kZKNullNodeID;
    }
    fSup = fPrev = fNext = fParent = nullptr;
    fSupID = fPrevID = fNextID = kZKNullNodeID;
}

// Takes the first of one or more brothers already joined by fNext. Their former place is not
// updated, so the chain must have been unlinked before, and its links must come to an end, since
// the walk below has no guard against a ring. No class test is made here; that is what the CanLink
// methods are for.
void ZKNode::Link(ZKNode* chain, ZKLinkMode mode) {
    if (chain == nullptr) return;
    ZKNode* parent = nullptr;
    switch (mode) {
        case kZKLinkModeFirstChild:
        case kZKLinkModeLastChild:
            parent = this;
            break;
        case kZKLinkModeBefore:
        case kZKLinkModeAfter:
            parent = fParent;
            break;
        default:
            return;
    }
    // The chain's own walk, which finds its last node, gives each of its nodes the parent.
    ZKNode* last = chain;
    for (ZKNode* node = chain; node != nullptr; node = node->fNext) {
        node->fParent = parent;
        if (parent != nullptr) parent->CountChildLinkChange(node, ZKNodeLinkKind::kLinked);
        last = node;
    }
    switch (mode) {
        case kZKLinkModeLastChild:
            if (fLastChild != nullptr) {
                // Appends without walking over the present children, which is what fLastChild is
                // kept for.
                fLastChild->RawSetNext(chain);
                fLastChild = last;
                return;
            }
            [[fallthrough]];
        case kZKLinkModeFirstChild:
            // The old first child is hung behind the chain while fSub still names it. In the
            // opposite order fSub would already be the chain, and its last node would link back to
            // its first.
            last->RawSetNext(fSub);
            RawSetSub(chain);
            // Null only when there were no children before; otherwise the last child stays the
            // last.
            if (fLastChild == nullptr) fLastChild = last;
            return;
        case kZKLinkModeBefore: {
            // Both are saved because the next raw link gives this node a new fPrev and clears its
            // fSup.
            ZKNode* prev = fPrev;
            ZKNode* sup = fSup;
            last->RawSetNext(this);
            if (prev != nullptr) {
                prev->RawSetNext(chain);
            } else if (sup != nullptr) {
                sup->RawSetSub(chain);
            }
            return;
        }
        default:  // kZKLinkModeAfter, the one mode left
            // Tested while fNext still shows whether this node was the last brother. Then the rest
            // is hung behind the chain before fNext is overwritten: to put B between A and C, B is
            // joined to C first and A to B second, or C would be lost.
            if (fNext == nullptr && parent != nullptr) parent->fLastChild = last;
            last->RawSetNext(fNext);
            RawSetNext(chain);
            return;
    }
}

ZKNode* ZKNode::GrandParent() const {
    return fParent != nullptr ? fParent->fParent : nullptr;
}

// The top level can hold several brothers, so the result is the first of them and not necessarily
// an ancestor of this node.
ZKNode* ZKNode::TopRoot() const {
    const ZKNode* node = this;
    while (node->fParent != nullptr) node = node->fParent;
    return node->FirstBrother();
}

ZKNode* ZKNode::FirstBrother() const {
    const ZKNode* node = this;
    while (node->fPrev != nullptr) node = node->fPrev;
    return const_cast<ZKNode*>(node);
}

ZKNode* ZKNode::LastBrother() const {
    const ZKNode* node = this;
    while (node->fNext != nullptr) node = node->fNext;
    return const_cast<ZKNode*>(node);
}

bool ZKNode::IsOneOfPrevBrother(const ZKNode* node) const {
    if (node == nullptr) return false;
    for (const ZKNode* p = fPrev; p != nullptr; p = p->fPrev) {
        if (p == node) return true;
    }
    return false;
}

bool ZKNode::IsOneOfNextBrother(const ZKNode* node) const {
    if (node == nullptr) return false;
    for (const ZKNode* p = fNext; p != nullptr; p = p->fNext) {
        if (p == node) return true;
    }
    return false;
}

unsigned int ZKNode::CountChildren() const {
    unsigned int count = 0;
    for (const ZKNode* child = fSub; child != nullptr; child = child->fNext) ++count;
    return count;
}

// One step of a walk in which a parent comes before its children. Under a top T with children A
// and B, and a child C of A, the order is T, A, C, B, then null. The walk keeps no stack and reads
// the links of the current node, so take the next node before unlinking this one.
ZKNode* ZKNode::NextInRChildren(const ZKNode* top) const {
    if (fSub != nullptr) return fSub;
    return NextAfterRChildren(top);
}

// Goes on behind the node's sub-tree without entering it, climbing until an ancestor has a next
// brother. Reaching top ends the walk before top's own brothers are looked at; a null top lets it
// run to the end of the tree.
ZKNode* ZKNode::NextAfterRChildren(const ZKNode* top) const {
    const ZKNode* node = this;
    while (node != top) {
        if (node->fNext != nullptr) return node->fNext;
        node = node->Parent();
        if (node == nullptr) break;
    }
    return nullptr;
}

// The node itself is included, so one without children gives 1.
unsigned int ZKNode::CountNodesWithRChildren() const {
    unsigned int count = 0;
    for (const ZKNode* node = this; node != nullptr; node = node->NextInRChildren(this)) ++count;
    return count;
}

bool ZKNode::FindNodeWithRChildren(const ZKNode* target) const {
    if (target == nullptr) return false;
    for (const ZKNode* node = this; node != nullptr; node = node->NextInRChildren(this)) {
        if (node == target) return true;
    }
    return false;
}

void ZKNode::GrabChildren(ZKNodeArray* children) const {
    children->clear();
    for (ZKNode* child = fSub; child != nullptr; child = child->fNext) children->push_back(child);
}

unsigned int ZKNode::GetHierarchyLevel() const {
    unsigned int level = 0;
    for (const ZKNode* node = Parent(); node != nullptr; node = node->Parent()) ++level;
    return level;
}

// The class of the object answers through a method slot. Null means that there is no object or no
// such method, and the callers take that as accepting no children. The list ends with a null
// entry.
const ZKClass* const* ZKNode::GetObjectAuthoChildClasses() const {
    if (fObject == nullptr) return nullptr;
    const ZKMethod& slot = fObject->Class()->ResolvedSlot(kZKSlotGetAuthoChildClasses);
    if (!ZKSlotIsSet(slot)) return nullptr;
    return ZKCallSlot<kZKSlotGetAuthoChildClasses>(fObject, slot);
}

bool ZKNode::CanAcceptChildren() const {
    const ZKClass* const* list = GetObjectAuthoChildClasses();
    return list != nullptr && list[0] != nullptr;
}

// A listed class admits the classes derived from it as well. A missing list or class admits
// nothing.
bool ZKNode::ListAdmits(const ZKClass* const* list, const ZKClass* cls) {
    if (list == nullptr || cls == nullptr) return false;
    for (; *list != nullptr; ++list) {
        if (cls->IsKindOf(*list)) return true;
    }
    return false;
}

bool ZKNode::CanAcceptChildrenOfClass(const ZKClass* cls) const {
    return ListAdmits(GetObjectAuthoChildClasses(), cls);
}

// Finds the node that would become the parent. For before and after that is this node's own
// parent, so at the top level the result is null and the CanLink methods answer false.
const ZKNode* ZKNode::LinkTarget(ZKLinkMode mode) const {
    const ZKNode* target = nullptr;
    if (mode == kZKLinkModeFirstChild || mode == kZKLinkModeLastChild) {
        target = this;
    } else if (mode == kZKLinkModeBefore || mode == kZKLinkModeAfter) {
        target = Parent();
    }
    return target != nullptr && target->CanAcceptChildren() ? target : nullptr;
}

// All or nothing: a single null node, node without an object or class not admitted makes the
// answer false. Only classes are looked at, not where the nodes stand in the tree.
bool ZKNode::CanLinkWithNodes(const ZKNodeArray& nodes, ZKLinkMode mode) const {
    const ZKNode* target = LinkTarget(mode);
    if (nodes.empty() || target == nullptr) return false;
    const ZKClass* const* list = target->GetObjectAuthoChildClasses();
    for (const ZKNode* node : nodes) {
        const ZKObject* object = node != nullptr ? node->fObject : nullptr;
        if (object == nullptr || !ListAdmits(list, object->Class())) return false;
    }
    return true;
}

bool ZKNode::CanLinkWithObjects(const ZTObjectArray<ZKObject>& objects, ZKLinkMode mode) const {
    const ZKNode* target = LinkTarget(mode);
    if (objects.empty() || target == nullptr) return false;
    const ZKClass* const* list = target->GetObjectAuthoChildClasses();
    for (const ZKObject* object : objects) {
        if (object == nullptr || !ListAdmits(list, object->Class())) return false;
    }
    return true;
}

bool ZKNode::CanLinkWithObjectsOfClass(const ZKClassArray& classes, ZKLinkMode mode) const {
    const ZKNode* target = LinkTarget(mode);
    if (classes.empty() || target == nullptr) return false;
    const ZKClass* const* list = target->GetObjectAuthoChildClasses();
    for (const ZKClass* cls : classes) {
        if (!ListAdmits(list, cls)) return false;
    }
    return true;
}

bool ZKNode::CanLinkWithObjectsOfClass(const ZKClass* cls, ZKLinkMode mode) const {
    const ZKNode* target = LinkTarget(mode);
    return target != nullptr && ListAdmits(target->GetObjectAuthoChildClasses(), cls);
}

// Looks at this node and its direct neighbours only, so checking a tree means calling it for each
// node.
bool ZKNode::CheckNodeLinks() const {
    if (fSup != nullptr && fPrev != nullptr) return false;
    if (fSupID != kZKNullNodeID && fPrevID != kZKNullNodeID) return false;
    // A positive identifier needs its pointer, while a negative one passes without: fPrevID -7
    // with a null fPrev is accepted, 7 is not. The top of a saved sub-tree carries such negative
    // links.
    if ((fSupID > 0 && fSup == nullptr) || (fSubID > 0 && fSub == nullptr) ||
        (fPrevID > 0 && fPrev == nullptr) || (fNextID > 0 && fNext == nullptr)) {
        return false;
    }
    // Each link must be answered from the other end, and the kept identifier must be the
    // neighbour's own.
    if (fSup != nullptr && (fSup->fSub != this || fSup->fID != fSupID)) return false;
    if (fSub != nullptr && (fSub->fSup != this || fSub->fID != fSubID)) return false;
    if (fPrev != nullptr && (fPrev->fNext != this || fPrev->fID != fPrevID)) return false;
    if (fNext != nullptr && (fNext->fPrev != this || fNext->fID != fNextID)) return false;
    // The kept links, against the brother they follow from.
    if (fParent != (fPrev != nullptr ? fPrev->fParent : fSup)) return false;
    // The last child is tested by its own fields, without walking the children to see that it is
    // reached.
    if (fSub == nullptr) return fLastChild == nullptr;
    return fLastChild != nullptr && fLastChild->fNext == nullptr && fLastChild->fParent == this;
}

bool ZKNode::CheckNodeObject(const ZKContextObject* context) const {
    return fObject != nullptr && fObject->Context() == context;
}

// The node's own identifier must always find a match; allowNonPositive concerns the four links
// alone. The fields are handled one after another, so a failure can leave the first ones already
// renumbered. Pointers are not involved. Objects that hold further node identifiers declare it by
// an option and are asked last.
int ZKNode::RenumberIDs(const ZKTreeRenum& renum, bool allowNonPositive) {
    if (!renum.MatchID(&fID, false) || !renum.MatchID(&fSupID, allowNonPositive) ||
        !renum.MatchID(&fSubID, allowNonPositive) || !renum.MatchID(&fPrevID, allowNonPositive) ||
        !renum.MatchID(&fNextID, allowNonPositive)) {
        return kZKErrTreeBadNodeID;
    }
    if (fObject == nullptr || (fObject->Options() & kZKObjectOptionExtraNodeIDs) == 0) return 0;
    const ZKMethod& slot = fObject->Class()->ResolvedSlot(kZKSlotRenumberExtraNodeIDs);
    if (!ZKSlotIsSet(slot)) return 0;
    return ZKCallSlot<kZKSlotRenumberExtraNodeIDs>(fObject, slot, renum) != 0 ? kZKErrTreeBadNodeID
                                                                              : 0;
}

// With negateLinks the links that lead out of a saved sub-tree are marked by their sign: a top
// node 5 between brothers 4 and 6 writes -4 and -6. Its first child keeps the plain identifier, as
// the children are saved along with it.
int ZKNode::WriteNodeToFile(ZKFile& file, bool negateLinks) const {
    if (fObject == nullptr) return kZKErrTreeNoObject;
    unsigned long long start = 0;
    if (int err = file.GetPos(&start)) return err;
    // A history finds a node's earlier states through the list of where it wrote them.
    if (file.GetFileKind() == kZKHistoryFileKind) {
        // The cast is unchecked, so it rests on the file kind just tested. The position recorded
        // is that of the chunk's header.
        static_cast<ZKHistoryFile&>(file).ChunkList().AddChunkPos(start, fID);
    }
    // The chunk's header (its size patched once the end is known), the identifiers, the
    // reserved word and the object's two class identifiers, in one write: a save writes this
    // for every node. The class identifiers take the class record's file form, the eight bytes
    // of each in memory order, as ZKClass::WriteObjectToFile writes them before the object's
    // own fields. The words are stored where they go, one by one, rather than gathered aside
    // and copied.
    const bool swaps = ZKFileSwapsNumbers<uint32_t>(file, 0);
    const auto put = [swaps](unsigned char* to, uint32_t value) {
        if (swaps) value = __builtin_bswap32(value);
        std::memcpy(to, &value, sizeof value);
    };
    constexpr size_t kHeader = 8 + kNodeFieldsSize;
    constexpr size_t kFixed = kHeader + 2 * sizeof(ZKClassID);
    static_assert(kHeader == 32 && sizeof fReserved == 4 && sizeof(ZKClassID) == 8);
    static_assert(std::endian::native == std::endian::little);
    unsigned char local[kFixed];
    // Null when the file has no room at hand; the same 48 bytes are then put together in local and
    // go through Write.
    unsigned char* room = file.TakeWriteRoom(kFixed);
    unsigned char* to = room != nullptr ? room : local;
    // Swapped whatever the file's byte order, unlike the numbers after it, so the signature has
    // the same bytes in both kinds of file.
    const uint32_t signature = __builtin_bswap32(kNodeSignature);
    std::memcpy(to, &signature, sizeof signature);
    put(to + 4, 0);
    put(to + 8, static_cast<uint32_t>(fID));
    put(to + 12, static_cast<uint32_t>(negateLinks ? Negated(fSupID) : fSupID));
    put(to + 16, static_cast<uint32_t>(fSubID));
    put(to + 20, static_cast<uint32_t>(negateLinks ? Negated(fPrevID) : fPrevID));
    put(to + 24, static_cast<uint32_t>(negateLinks ? Negated(fNextID) : fNextID));
    put(to + 28, 0);
    const ZKClassID ancestor = fObject->BuiltInAncestorID(), own = fObject->ClassID();
    std::memcpy(to + kHeader, &ancestor, sizeof ancestor);
    std::memcpy(to + kHeader + sizeof ancestor, &own, sizeof own);
    if (room == nullptr) {
        if (int err = file.Write(local, kFixed)) return err;
    }
    if (int err = fObject->kalcWriteToFile(file)) return err;
    // The padding to the next multiple of 8, in place when the room is at hand: at most seven
    // bytes, stored as two overlapping words or byte by byte rather than through a call.
    unsigned long long end = 0;
    if (int err = file.GetPos(&end)) return err;
    // The distance to the next multiple of 8 in the file, not from the chunk's start: an end at 61
    // gives 3, one at 64 gives 0.
    if (const auto padding = static_cast<unsigned int>(-end % 8); padding != 0) {
        if (unsigned char* zeros = file.TakeWriteRoom(padding)) {
            if (padding >= 4) {
                constexpr uint32_t kZeroWord = 0;
                // For 7 bytes the two words cover bytes 0 to 3 and 3 to 6; for 4 they fall on the
                // same place.
                std::memcpy(zeros, &kZeroWord, sizeof kZeroWord);
                std::memcpy(zeros + padding - sizeof kZeroWord, &kZeroWord, sizeof kZeroWord);
            } else {
                for (unsigned int i = 0; i < padding; ++i) zeros[i] = 0;
            }
        } else if (int err = ZKFileWriteZeros(file, padding)) {
            return err;
        }
        // The zeros count as part of the chunk. A node that starts at 64 and whose object ends at
        // 149 gets 3 of them, so the end is 152 and the size 80, the 8 bytes of the header left
        // out.
        end += padding;
    }
    // The chunk's size, patched in place; a size past 32 bits goes to the chunk layer, which
    // logs its refusal.
    const unsigned long long payload = end - start - 8;
    if (payload > 0xFFFFFFFFull) {
        ZKFileChunk chunk;
        chunk.signature = kNodeSignature;
        chunk.start = start;
        return ZKFileWriteChunkComplete(file, chunk);
    }
    uint32_t size = static_cast<uint32_t>(payload);
    if (swaps) size = __builtin_bswap32(size);
    return file.Patch(start + 4, &size, sizeof size);
}

// Only the top has links leading out of what is saved, so it alone is written with negated ones.
// An error stops the walk with the earlier nodes already in the file.
int ZKNode::WriteNodeWithRChildrenToFile(ZKFile& file) const {
    if (int err = WriteNodeToFile(file, true)) return err;
    for (const ZKNode* node = NextInRChildren(this); node != nullptr;
         node = node->NextInRChildren(this)) {
        if (int err = node->WriteNodeToFile(file, false)) return err;
    }
    return 0;
}

// Reads the object's content back into the present object. The stored links are skipped, so the
// node keeps its place in the tree whatever the record says.
int ZKNode::ReinitNodeFromFile(const ZKFile& file) {
    if (fObject == nullptr) return kZKErrTreeNoObject;
    ZKFileChunk chunk;
    chunk.signature = kNodeSignature;
    if (int err = ZKFileCheckChunkHeader(file, &chunk)) return err;
    const ZKFileChunkBound bound(file, chunk);
    if (chunk.size < kNodeFieldsSize) return file.LogFileError(kZKErrFileRead, false);
    ZKNodeID id = kZKNullNodeID;
    if (int err = ZKFileReadZKNodeID(file, &id)) return err;
    // Skips 20 bytes: four link identifiers and the reserved word.
    if (int err = file.Skip(kNodeFieldsSize - sizeof id)) return err;
    // Compared before the object is read, so the record of another node leaves this one's object
    // unchanged.
    if (id != fID) return kZKErrTreeBadNodeID;
    if (int err = ZKClass::ReinitObjectFromFile(fObject, file)) return err;
    if (int err = ZKFileCheckInsideChunk(file, chunk)) return err;
    return ZKFileGotoChunkEnd(file, chunk);
}

// Compares the object only: the links are in the fixed fields, which are left out. A failure on
// the way also gives false, so false means that sameness was not established. The file's read
// position is moved and not put back.
bool ZKNode::ObjectIsAsRecordedAt(const ZKFile& file, uint64_t position) const {
    // The object written now as the chunk was, at the same place modulo 8: the zeros that end a
    // chunk depend on where it lies, and two chunks of one record then end alike.
    constexpr unsigned long long kFixedFields = 8 + kNodeFieldsSize;
    // A record at position 100 gives 4, so four zeros go ahead of the new form.
    const unsigned long long shift = position % 8;
    ZKFile now(kZKFileMemory);
    if (now.CreateForReadWrite() != 0) return false;
    // Both forms need the same byte order, or equal numbers would differ byte by byte.
    now.SetEndianness(file.GetEndianness());
    const void* data = nullptr;
    unsigned long long size = 0;
    // The last test makes sure that the fixed fields are there, so that the subtraction sizing the
    // buffer below cannot go under zero.
    if (ZKFileWriteZeros(now, shift) != 0 || WriteNodeToFile(now, false) != 0 ||
        now.GetMemoryStreamDataPtr(&data, &size) != 0 || size < shift + kFixedFields) {
        return false;
    }
    const unsigned long long length = size - shift;
    if (file.Seek(static_cast<long long>(position), kZKFileSeekStart) != 0) return false;
    ZKFileChunk chunk;
    chunk.signature = kNodeSignature;
    // Different lengths settle the answer without reading the record. The buffer below is thus
    // sized by the form just written and not by a number from the file.
    if (ZKFileCheckChunkHeader(file, &chunk) != 0 || chunk.size + 8ull != length) return false;
    // The class identifiers, the object's record and the closing zeros.
    std::vector<unsigned char> recorded(length - kFixedFields);
    if (file.Skip(kNodeFieldsSize) != 0 || file.Read(recorded.data(), recorded.size()) != 0) {
        return false;
    }
    return std::memcmp(recorded.data(),
                       static_cast<const unsigned char*>(data) + shift + kFixedFields,
                       recorded.size()) == 0;
}

// Writes neither links nor children: in dictionaries the structure lies in the nesting, which the
// methods below build.
int ZKNode::WriteNodeToDictionary(ZKDictionary& dictionary, bool withID) const {
    if (fObject == nullptr) return kZKErrTreeNoObject;
    if (withID || (fObject->Options() & kOptionAlwaysWritesID) != 0) {
        if (int err = dictionary.SetValue(kKeyID, ZKValueSetasZKNodeID(fID))) return err;
    }
    return ZKClass::WriteObjectToDictionary(fObject, dictionary);
}

namespace {

// The number of levels of the node's sub-tree below it (0 without children), found without
// recursion: a binary file can hold a chain of any depth.
unsigned int LevelsBelow(const ZKNode* top) {
    // Follows the current depth down and up again: a top whose child has one child of its own
    // gives 2.
    unsigned int depth = 0;
    unsigned int deepest = 0;
    const ZKNode* node = top;
    for (;;) {
        if (node->Sub() != nullptr) {
            node = node->Sub();
            deepest = std::max(deepest, ++depth);
            continue;
        }
        // Climbs to the nearest node with a next brother. The test against top comes first, so
        // that the brothers of top are not entered.
        while (node != top && node->Next() == nullptr) {
            node = node->Parent();
            --depth;
        }
        if (node == top) return deepest;
        node = node->Next();
    }
}

}  // namespace

// Nodes that the writing leaves out because of their option count towards the depth as well.
int ZKNode::WriteNodeWithRChildrenToDictionary(ZKDictionary& dictionary, bool withID) const {
    if (fObject == nullptr) return kZKErrTreeNoObject;
    // Checked once here, so that the writing below recurses no deeper than the limit.
    if (LevelsBelow(this) > kMaxDictionaryLevels) {
        return ZKLogError(kZKErrTreeTooDeep,
                          "The tree is nested deeper than %u levels, which its dictionary form "
                          "cannot hold",
                          kMaxDictionaryLevels);
    }
    return WriteWithRChildrenToDictionaryWithin(dictionary, withID);
}

int ZKNode::WriteWithRChildrenToDictionaryWithin(ZKDictionary& dictionary, bool withID) const {
    if (fObject == nullptr) return kZKErrTreeNoObject;
    // The children are not visited either, so the option leaves out the whole sub-tree. The
    // dictionary stays as it was, and the status is 0.
    if ((fObject->Options() & kOptionNotInDictionaries) != 0) return 0;
    if (int err = WriteNodeToDictionary(dictionary, withID)) return err;
    ZKValueArray forms;
    for (const ZKNode* child = Sub(); child != nullptr; child = child->Next()) {
        ZKDictionary form;
        if (int err = child->WriteWithRChildrenToDictionaryWithin(form, withID)) return err;
        // An empty form comes from a child that was left out; it takes no place in the array.
        if (!form.IsEmpty()) forms.emplace_back().SetasZKDictionary(std::move(form));
    }
    // Without children to write the key is absent, rather than holding an empty array.
    if (forms.empty()) return 0;
    ZKValue value;
    value.SetasZKValueArray(std::move(forms));
    return dictionary.SetValue(kKeySubObjects, std::move(value));
}

#include "tree/nodes/ZKNodeArray.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
#include "objects/plugin/ZKObject.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeIDArray.h"
#include "tree/nodes/ZKTreeRenum.h"
#include "tree/nodes/ZKTreeStatus.h"

namespace {

constexpr uint32_t kArraySignature = ZKFourCC("ARND");
// The count and the reserved word before the nodes.
constexpr uint32_t kArrayFieldsSize = 8;
// The smallest "NODE" chunk: its header and fixed fields.
constexpr uint32_t kSmallestNodeSize = 32;

const ZKString kKeyID("ID");
const ZKString kKeySubObjects("SubObjects");

int LogBadCount(const ZKFile& file) {
    return ZKLogError(kZKErrBadItemCount, "In file \"%s\", bad item count in chunk",
                      file.GetNameForMessages());
}

// Reads an "ARND" header, its count and reserved word.
int ReadArrayHeader(const ZKFile& file, ZKFileChunk* chunk, uint32_t* count) {
    chunk->signature = kArraySignature;
    if (int err = ZKFileCheckChunkHeader(file, chunk)) return err;
    if (chunk->size < kArrayFieldsSize) return file.LogFileError(kZKErrFileRead, false);
    if (int err = ZKFileReadUInt32(file, count)) return err;
    return file.Skip(sizeof(uint32_t));
}

int WriteArray(ZKFile& file, uint32_t count, const auto& writeNodes) {
    ZKFileChunk chunk;
    chunk.signature = kArraySignature;
    if (int err = ZKFileWriteChunkHeader(file, chunk)) return err;
    if (int err = ZKFileWriteUInt32(file, count)) return err;
    if (int err = ZKFileWriteUInt32(file, 0)) return err;
    if (int err = writeNodes()) return err;
    return ZKFileWriteChunkComplete(file, chunk);
}

// The identifier an entry of the dictionary form stores: an integer under "ID" other than 0.
bool StoredID(const ZKDictionary& entry, long long* id) {
    return entry.GetValue(kKeyID).GetasInteger(id, false) && *id != 0;
}

const ZKValueArray* SubObjectsOf(const ZKDictionary& dictionary) {
    return dictionary.GetValue(kKeySubObjects).GetasZKValueArray();
}

const ZKDictionary& EntryForm(const ZKValue& value) {
    const ZKDictionary* entry = value.GetasZKDictionary();
    return entry != nullptr ? *entry : kZKNullDictionary;
}

// What the entries of a dictionary form hold at every depth: their number, the identifiers
// they store and how many take one from the counter.
struct DicoSurvey {
    unsigned int count = 0;
    unsigned int withoutID = 0;
    std::vector<long long> ids;
};

void rSurveyEntries(const ZKValueArray& entries, DicoSurvey* survey) {
    for (const ZKValue& value : entries) {
        const ZKDictionary& entry = EntryForm(value);
        ++survey->count;
        long long id = 0;
        if (StoredID(entry, &id)) {
            survey->ids.push_back(id);
        } else {
            ++survey->withoutID;
        }
        if (const ZKValueArray* children = SubObjectsOf(entry)) rSurveyEntries(*children, survey);
    }
}

int rBuildFromEntries(ZKNodeArray* nodes, const ZKValueArray& entries, ZKNode* parent,
                      ZKNodeAllocator& allocator, const ZKContextObject* context,
                      ZKNodeID* counter) {
    ZKNode* previous = nullptr;
    for (const ZKValue& value : entries) {
        const ZKDictionary& entry = EntryForm(value);
        ZKNode* node = ZKNode::NewNodeFromDictionary(allocator, context, *counter, entry);
        if (node == nullptr) return ZKNode::sErrorNew;
        nodes->push_back(node);
        if (previous != nullptr) {
            previous->LowSetNextID(node->ID());
            node->LowSetPrevID(previous->ID());
        } else if (parent != nullptr) {
            parent->LowSetSubID(node->ID());
            node->LowSetSupID(parent->ID());
        }
        if (node->ID() == *counter) ++*counter;
        if (const ZKValueArray* children = SubObjectsOf(entry)) {
            if (int err = rBuildFromEntries(nodes, *children, node, allocator, context, counter)) {
                return err;
            }
        }
        previous = node;
    }
    return 0;
}

}  // namespace

int ZKNodeArray::SkipNodesFromFile(const ZKFile& file) {
    ZKFileChunk chunk;
    chunk.signature = kArraySignature;
    if (int err = ZKFileCheckChunkHeader(file, &chunk)) return err;
    return ZKFileGotoChunkEnd(file, chunk);
}

int ZKNodeArray::InitNodesFromFile(const ZKFile& file, unsigned int loadFlags,
                                   ZKNodeAllocator& allocator, const ZKContextObject* context) {
    clear();
    ZKFileChunk chunk;
    uint32_t count = 0;
    if (int err = ReadArrayHeader(file, &chunk, &count)) return err;
    // The count sizes nothing before it is known to fit in the chunk, and the chunk in the file.
    if (count > (chunk.size - kArrayFieldsSize) / kSmallestNodeSize) return LogBadCount(file);
    if (int err = ZKFileCheckBytesLeft(file, chunk.size - kArrayFieldsSize)) return err;
    for (uint32_t i = 0; i < count; ++i) {
        ZKNode* node = ZKNode::NewNodeFromFile(allocator, context, file, loadFlags);
        if (node == nullptr) {
            resize(count, nullptr);
            return ZKNode::sErrorNew;
        }
        push_back(node);
    }
    if (int err = ZKFileCheckInsideChunk(file, chunk)) return err;
    return ZKFileGotoChunkEnd(file, chunk);
}

int ZKNodeArray::ReinitNodesFromFile(const ZKFile& file) const {
    ZKFileChunk chunk;
    uint32_t count = 0;
    if (int err = ReadArrayHeader(file, &chunk, &count)) return err;
    if (count != size()) return LogBadCount(file);
    for (ZKNode* node : *this) {
        if (int err = node->ReinitNodeFromFile(file)) return err;
    }
    if (int err = ZKFileCheckInsideChunk(file, chunk)) return err;
    return ZKFileGotoChunkEnd(file, chunk);
}

int ZKNodeArray::WriteNodesToFile(ZKFile& file, bool negateLinks) const {
    return WriteArray(file, static_cast<uint32_t>(size()), [&] {
        for (const ZKNode* node : *this) {
            if (int err = node->WriteNodeToFile(file, negateLinks)) return err;
        }
        return 0;
    });
}

int ZKNodeArray::WriteNodesWithRChildrenToFile(ZKFile& file) const {
    return WriteArray(file, CountNodesWithRChildren(), [&] {
        for (const ZKNode* node : *this) {
            if (int err = node->WriteNodeWithRChildrenToFile(file)) return err;
        }
        return 0;
    });
}

unsigned int ZKNodeArray::CountNodesWithRChildren() const {
    unsigned int count = 0;
    for (const ZKNode* node : *this) count += node->CountNodesWithRChildren();
    return count;
}

int ZKNodeArray::WriteNodesWithRChildrenToDico(ZKDictionary& dictionary, bool withID) const {
    if (empty()) return 0;
    ZKValueArray forms;
    for (const ZKNode* node : *this) {
        ZKDictionary form;
        if (int err = node->WriteNodeWithRChildrenToDictionary(form, withID)) return err;
        if (!form.IsEmpty()) forms.emplace_back().SetasZKDictionary(std::move(form));
    }
    if (forms.empty()) return 0;
    ZKValue value;
    value.SetasZKValueArray(std::move(forms));
    return dictionary.SetValue(kKeySubObjects, std::move(value));
}

int ZKNodeArray::InitNodesWithRChildrenFromDico(const ZKDictionary& dictionary,
                                                ZKNodeAllocator& allocator,
                                                const ZKContextObject* context, ZKNodeID firstID,
                                                bool keepRoot) {
    ZKNode* root = nullptr;
    if (keepRoot && size() == 1 && front() != nullptr && front()->ID() == kZKRootNodeID) {
        root = front();
    } else {
        clear();
    }
    const ZKValueArray* entries = SubObjectsOf(dictionary);
    if (entries == nullptr) return 0;

    // Every stored identifier is checked before a node is made: in range, and used once (the
    // kept root's included), so that no two nodes share one and the counter cannot overflow.
    DicoSurvey survey;
    if (root != nullptr) survey.ids.push_back(kZKRootNodeID);
    rSurveyEntries(*entries, &survey);
    std::sort(survey.ids.begin(), survey.ids.end());
    if (std::adjacent_find(survey.ids.begin(), survey.ids.end()) != survey.ids.end()) {
        return kZKErrTreeBadNodeID;
    }
    if (!survey.ids.empty() && (survey.ids.front() < 1 || survey.ids.back() > kZKMaxNodeID)) {
        return kZKErrTreeBadNodeID;
    }
    long long counter = std::max<long long>(firstID, kZKRootNodeID + 1);
    if (!survey.ids.empty()) counter = std::max(counter, survey.ids.back() + 1);
    if (survey.withoutID > 0 && counter + survey.withoutID - 1 > kZKMaxNodeID) {
        return kZKErrTreeBadNodeID;
    }

    reserve(size() + survey.count);
    auto next = static_cast<ZKNodeID>(counter);
    return rBuildFromEntries(this, *entries, root, allocator, context, &next);
}

void ZKNodeArray::FillWithList(const ZKNode* first) {
    clear();
    for (const ZKNode* node = first; node != nullptr; node = node->Next()) {
        push_back(const_cast<ZKNode*>(node));
    }
}

ZKNode* ZKNodeArray::LinkAsList() const {
    if (empty()) return nullptr;
    for (size_t i = 0; i + 1 < size(); ++i) (*this)[i]->RawSetNext((*this)[i + 1]);
    back()->RawSetNext(nullptr);
    // Once for the whole chain, which the nodes' own refreshes would walk again at every link.
    front()->RefreshBrothers();
    // The chain is meant to be free; one that still hangs under a parent changed its children.
    ZKNode::CountRelinked(front()->fParent);
    return front();
}

void ZKNodeArray::UnlinkNodes() const {
    for (ZKNode* node : *this) node->Unlink();
}

void ZKNodeArray::RelinkNodesFromLinkIDs() const {
    // Identifiers are dense after a renumbering load, so a table indexed by identifier replaces
    // the four searches per node. It is made only where it answers exactly as the search: for a
    // strictly sorted array whose identifiers span at most twice its size.
    std::vector<ZKNode*> table;
    long long first = 0;
    if (!empty() && IsStrictlySortedByID()) {
        first = front()->ID();
        const long long span = static_cast<long long>(back()->ID()) - first + 1;
        if (span <= 2 * static_cast<long long>(size())) {
            table.assign(static_cast<size_t>(span), nullptr);
            for (ZKNode* node : *this) table[static_cast<size_t>(node->ID() - first)] = node;
        }
    }
    auto target = [&](ZKNodeID link) -> ZKNode* {
        if (link <= 0) return nullptr;
        if (table.empty()) return BSearchNodeByID(link);
        const long long index = link - first;
        return index >= 0 && index < static_cast<long long>(table.size())
                   ? table[static_cast<size_t>(index)]
                   : nullptr;
    };
    for (ZKNode* node : *this) {
        node->fSup = target(node->fSupID);
        node->fSub = target(node->fSubID);
        node->fPrev = target(node->fPrevID);
        node->fNext = target(node->fNextID);
        node->fParent = nullptr;
        node->fLastChild = nullptr;
    }
    // The kept links: each node walks its children once. A child claimed already stops the
    // walk, so that links read from a damaged file cost one visit per node at most, and cycles
    // end; what such links leave is refused by CheckNodeLinks.
    for (ZKNode* node : *this) {
        for (ZKNode* child = node->fSub; child != nullptr && child->fParent == nullptr;
             child = child->fNext) {
            child->fParent = node;
            node->fLastChild = child;
        }
        if (node->fSub != nullptr) ZKNode::CountRelinked(node);
    }
}

int ZKNodeArray::RelinkNodesWithNegativeLinkIDs() const {
    // The node k of a link identifier −k; null when k is not in the array.
    auto target = [this](ZKNodeID link) {
        const long long k = -static_cast<long long>(link);
        return k <= kZKMaxNodeID ? BSearchNodeByID(static_cast<ZKNodeID>(k)) : nullptr;
    };
    // A link to a node that is not there would leave nodes out of the structure, which the
    // next save would write as a broken file: refuse before linking anything.
    for (const ZKNode* node : *this) {
        for (ZKNodeID link : {node->fSupID, node->fPrevID, node->fNextID}) {
            if (link < 0 && target(link) == nullptr) return kZKErrTreeBadNodeID;
        }
    }
    // Taken before linking: linking a node sets its neighbours' identifiers, so a neighbour that
    // still waits for its own links may no longer show a negative one, and would miss the kept
    // links' refresh.
    std::vector<ZKNode*> linked;
    for (ZKNode* node : *this) {
        if (node->fSupID < 0 || node->fPrevID < 0 || node->fNextID < 0) linked.push_back(node);
    }
    for (ZKNode* node : linked) {
        if (node->fSupID < 0) node->RawSetSup(target(node->fSupID));
        if (node->fPrevID < 0) node->RawSetPrev(target(node->fPrevID));
        if (node->fNextID < 0) node->RawSetNext(target(node->fNextID));
    }
    RefreshLinkedNodes(linked);
    return 0;
}

void ZKNodeArray::RefreshLinkedNodes(const std::vector<ZKNode*>& linked) {
    // Each linked node takes the kept parent of its previous brother, resolved first when that
    // one was linked too, or else its parent pointer; the nodes around them keep theirs. The
    // walks back stop at the first node resolved, so each node is passed once.
    const std::unordered_set<const ZKNode*> isLinked(linked.begin(), linked.end());
    std::unordered_set<const ZKNode*> pending = isLinked;
    std::vector<ZKNode*> parentsBefore;
    for (const ZKNode* node : linked) parentsBefore.push_back(node->fParent);
    std::vector<ZKNode*> path;
    for (ZKNode* node : linked) {
        path.clear();
        ZKNode* parent = nullptr;
        for (ZKNode* step = node;; step = step->fPrev) {
            if (pending.erase(step) == 0) {
                parent = step->fParent;
                break;
            }
            path.push_back(step);
            if (step->fPrev == nullptr) {
                parent = step->fSup;
                break;
            }
        }
        for (ZKNode* step : path) step->fParent = parent;
    }
    // Brothers that came along from another chain follow, and a parent whose chain now ends
    // elsewhere learns its last child.
    for (ZKNode* node : linked) {
        ZKNode* parent = node->fParent;
        ZKNode* end = node;
        for (ZKNode* next = node->fNext;
             next != nullptr && next->fParent != parent && isLinked.count(next) == 0;
             next = next->fNext) {
            ZKNode::CountRelinked(next->fParent);
            next->fParent = parent;
            if (parent != nullptr) parent->CountChildLinkChange(next, ZKNodeLinkKind::kLinked);
            end = next;
        }
        if (parent != nullptr && end->fNext == nullptr) parent->fLastChild = end;
    }
    // Every parent whose children changed counts it: the linked nodes' new parents, each node,
    // and the parents they left.
    for (size_t i = 0; i < linked.size(); ++i) {
        ZKNode* parent = linked[i]->fParent;
        if (parentsBefore[i] != parent) ZKNode::CountRelinked(parentsBefore[i]);
        if (parent != nullptr) parent->CountChildLinkChange(linked[i], ZKNodeLinkKind::kLinked);
    }
}

void ZKNodeArray::GrabNodeLinkIDs(ZKNodeIDArray* ids) const {
    ids->clear();
    ids->reserve(size() * 3);
    for (const ZKNode* node : *this) {
        ids->push_back(node->SupID());
        ids->push_back(node->PrevID());
        ids->push_back(node->NextID());
    }
}

int ZKNodeArray::ApplyNodeLinkIDs(const ZKNodeIDArray& ids) const {
    if (ids.size() != size() * 3) return kZKErrGeneric;
    // Negated in 64 bits; the one value without a positive counterpart keeps its bits.
    auto negated = [](ZKNodeID id) { return static_cast<ZKNodeID>(-static_cast<long long>(id)); };
    for (size_t i = 0; i < size(); ++i) {
        ZKNode* node = (*this)[i];
        node->fSupID = negated(ids[3 * i]);
        node->fPrevID = negated(ids[3 * i + 1]);
        node->fNextID = negated(ids[3 * i + 2]);
    }
    return 0;
}

bool ZKNodeArray::IsStrictlySortedByID() const {
    return std::adjacent_find(begin(), end(), [](const ZKNode* a, const ZKNode* b) {
               return a->ID() >= b->ID();
           }) == end();
}

void ZKNodeArray::SortByID() {
    std::sort(begin(), end(), [](const ZKNode* a, const ZKNode* b) { return a->ID() < b->ID(); });
}

ZKNode* ZKNodeArray::BSearchNodeByID(ZKNodeID id) const {
    if (id == kZKNullNodeID || empty()) return nullptr;
    // Identifiers rise by 1 at least from one node to the next, so the node of id lies at the
    // index id − first at most, and exactly there while no identifier below it is missing: a
    // tree's array is mostly dense, and every probe of the search reads another node.
    const long long first = front()->ID();
    if (id < first) return nullptr;
    const auto last = static_cast<size_t>(std::min<long long>(static_cast<long long>(size()) - 1,
                                                              static_cast<long long>(id) - first));
    if ((*this)[last]->ID() == id) return (*this)[last];
    const auto end = begin() + static_cast<std::ptrdiff_t>(last);
    auto it = std::lower_bound(begin(), end, id,
                               [](const ZKNode* node, ZKNodeID key) { return node->ID() < key; });
    return it != end && (*it)->ID() == id ? *it : nullptr;
}

ZKNode* ZKNodeArray::FindNodeByID(ZKNodeID id) const {
    if (id == kZKNullNodeID) return nullptr;
    for (ZKNode* node : *this) {
        if (node != nullptr && node->ID() == id) return node;
    }
    return nullptr;
}

ZKNodeID ZKNodeArray::FindMaxNodeID() const {
    ZKNodeID largest = kZKNullNodeID;
    for (const ZKNode* node : *this) {
        if (node != nullptr) largest = std::max(largest, node->ID());
    }
    return largest;
}

ZKNodeID ZKNodeArray::GetNextAvailableNodeID() const {
    return empty() ? kZKRootNodeID + 1 : back()->ID() + 1;
}

void ZKNodeArray::GrabNodeIDs(ZKNodeIDArray* ids) const {
    ids->clear();
    for (const ZKNode* node : *this) ids->push_back(node->ID());
}

void ZKNodeArray::GrabRawNodeIDs(ZTNumberArray<int, int, 32>* ids) const {
    ids->clear();
    for (const ZKNode* node : *this) ids->push_back(node->ID());
}

int ZKNodeArray::FillWithNodesOfID(const ZKNodeIDArray& ids, const ZKNodeArray& nodes) {
    clear();
    for (ZKNodeID id : ids) {
        ZKNode* node = nodes.BSearchNodeByID(id);
        if (node == nullptr) {
            clear();
            return kZKErrTreeBadNodeID;
        }
        push_back(node);
    }
    return 0;
}

int ZKNodeArray::RenumberIDs(const ZKTreeRenum& renum, bool allowNonPositive) const {
    for (ZKNode* node : *this) {
        if (node->RenumberIDs(renum, allowNonPositive) != 0) return kZKErrTreeBadNodeID;
    }
    return 0;
}

bool ZKNodeArray::FindNodeWithRChildren(const ZKNode* node) const {
    for (const ZKNode* ancestor = node; ancestor != nullptr; ancestor = ancestor->Parent()) {
        if (Find(const_cast<ZKNode*>(ancestor))) return true;
    }
    return false;
}

void ZKNodeArray::GrabTopNodes(ZKNodeArray* tops) const {
    tops->clear();
    const std::unordered_set<const ZKNode*> given(begin(), end());
    std::unordered_set<const ZKNode*> taken;
    // What the walks up learnt of each node passed: whether some given node lies above it.
    std::unordered_map<const ZKNode*, bool> givenAbove;
    std::vector<const ZKNode*> path;
    for (ZKNode* node : *this) {
        if (node == nullptr || !taken.insert(node).second) continue;
        path.clear();
        bool inside = false;
        for (const ZKNode* parent = node->Parent(); parent != nullptr; parent = parent->Parent()) {
            if (given.count(parent) != 0) {
                inside = true;
                break;
            }
            if (auto known = givenAbove.find(parent); known != givenAbove.end()) {
                inside = known->second;
                break;
            }
            path.push_back(parent);
        }
        for (const ZKNode* step : path) givenAbove.emplace(step, inside);
        if (!inside) tops->push_back(node);
    }
}

void ZKNodeArray::GrabChildren(ZKNodeArray* children) const {
    children->clear();
    for (const ZKNode* node : *this) {
        for (ZKNode* child = node->Sub(); child != nullptr; child = child->Next()) {
            children->push_back(child);
        }
    }
}

void ZKNodeArray::GrabNodesWithRChildren(ZKNodeArray* nodes) const {
    nodes->clear();
    for (ZKNode* top : *this) {
        for (ZKNode* node = top; node != nullptr; node = node->NextInRChildren(top)) {
            nodes->push_back(node);
        }
    }
}

ZKNode* ZKNodeArray::GetUniqueCommonParent() const {
    if (empty()) return nullptr;
    ZKNode* parent = front()->Parent();
    if (parent == nullptr) return nullptr;
    for (const ZKNode* node : *this) {
        if (node->Parent() != parent) return nullptr;
    }
    return parent;
}

const ZKClass* ZKNodeArray::GetCommonBaseClass() const {
    ZTObjectArray<ZKObject> objects;
    GrabObjects(&objects);
    return ZTObjectArray_GetCommonBaseClass(objects);
}

unsigned int ZKNodeArray::NodeCountOfClass(const ZKClass* cls) const {
    if (cls == nullptr) return 0;
    return static_cast<unsigned int>(std::count_if(begin(), end(), [cls](const ZKNode* node) {
        return node->Object() != nullptr && node->Object()->IsKindOf(cls);
    }));
}

bool ZKNodeArray::HasOneNodeAtLeastOfClass(const ZKClass* cls) const {
    if (cls == nullptr || empty()) return false;
    if (cls == ZKClass::GetTopClass()) return true;
    return NodeCountOfClass(cls) > 0;
}

bool ZKNodeArray::HasAllNodesOfClass(const ZKClass* cls) const {
    if (cls == nullptr || empty()) return false;
    if (cls == ZKClass::GetTopClass()) return true;
    return NodeCountOfClass(cls) == size();
}

void ZKNodeArray::GrabClasses(ZKClassArray* classes) const {
    ZTObjectArray<ZKObject> objects;
    GrabObjects(&objects);
    ZTObjectArray_GrabClasses(objects, classes);
}

void ZKNodeArray::GrabNodesOfClass(ZKNodeArray* nodes, const ZKClass* cls) const {
    nodes->clear();
    if (cls == nullptr) return;
    for (ZKNode* node : *this) {
        if (node->Object() != nullptr && node->Object()->IsKindOf(cls)) nodes->push_back(node);
    }
}

void ZKNodeArray::GrabObjectsOfClass(ZTObjectArray<ZKObject>* objects, const ZKClass* cls) const {
    ZTObjectArray<ZKObject> all;
    GrabObjects(&all);
    ZTObjectArray_GrabObjectsOfClass(all, objects, cls);
}

void ZKNodeArray::GrabObjects(ZTObjectArray<ZKObject>* objects) const {
    objects->clear();
    for (const ZKNode* node : *this) {
        if (node != nullptr && node->Object() != nullptr) objects->push_back(node->Object());
    }
}

void ZKNodeArray::FillWithOwnerNodesOfObjects(const ZTObjectArray<ZKObject>& objects) {
    clear();
    for (const ZKObject* object : objects) push_back(object != nullptr ? object->Node() : nullptr);
}

void ZKNodeArray::DeleteAllNodes(bool deleteObjects) {
    for (size_t i = size(); i > 0; --i) {
        ZKNode* node = (*this)[i - 1];
        if (node == nullptr) continue;
        ZKObject* object = node->DetachOwnedObject();
        if (deleteObjects) ZKClass::DeleteObject(object);
        delete node;
    }
    clear();
}

bool ZKNodeArray::CheckNodesLinks() const {
    return std::all_of(begin(), end(), [](const ZKNode* node) {
        return node != nullptr && node->CheckNodeLinks();
    });
}

bool ZKNodeArray::CheckNodesObject(const ZKContextObject* context) const {
    return std::all_of(begin(), end(), [context](const ZKNode* node) {
        return node != nullptr && node->CheckNodeObject(context);
    });
}

/*
 * Implements the context of a tree without a document: object lookup goes through the tree's node,
 * and the virtual queries give neutral answers for a derived context to override.
 */
#include "objects/context/ZKContextObject.h"

#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKValue.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"

ZKContextObject::ZKContextObject(const ZKTree* tree) : fTree(tree) {}

ZKContextObject::~ZKContextObject() = default;

ZKObject* ZKContextObject::GetObjectInTree(ZKNodeID id) const {
    if (fTree == nullptr) return nullptr;
    const ZKNode* node = fTree->GetNode(id);
    return node != nullptr ? node->Object() : nullptr;
}

bool ZKContextObject::IsDocumentContext() const {
    return false;
}

ZGColor ZKContextObject::GetScoreBackColor() const {
    return kZGColorBlack;
}

const WKAudioInfo& ZKContextObject::GetScoreCurrSoundInfo() const {
    // Static, so that the returned reference outlives the call.
    static const WKAudioInfo sNoSound;
    return sNoSound;
}

int ZKContextObject::GetDocumentProperty(const ZKString&, ZKValue* value) const {
    // Cleared so that an old content cannot pass for the answer.
    value->Clear();
    return ZKLogError(kZKErrObjNoDocument, "This object isn't attached to any document");
}

/*
 * Holds panel records by pointer and destroys each through its interface object when it has one.
 * Both bulk deletions end in LowDestroy, which does not itself touch the list, so they count on a
 * record's destruction to take it out of there.
 */
#include "objects/gui/ZKGUITools.h"

#include "kernel/system/ZKLog.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "objects/plugin/ZKObjectsStatus.h"

ZKGUITools ZKGUITools::sShared;

ZKGUITools::~ZKGUITools() {
    ClearAll();
}

void ZKGUITools::AddDesc(ZKGUIDescMirror* description) {
    if (description != nullptr) fDescriptions.PushUniqueItem(description);
}

void ZKGUITools::RemoveDesc(ZKGUIDescMirror* description) {
    if (description != nullptr) fDescriptions.RemoveUniqueItem(description);
}

ZKGUIDescMirror* ZKGUITools::GetDescByIndex(unsigned int index) const {
    return index < fDescriptions.size() ? fDescriptions[index] : nullptr;
}

bool ZKGUITools::IsUserCallbacksInstalled() {
    return gZKWrap != nullptr && gZKWrap->createPanel != nullptr &&
           gZKWrap->closePanel != nullptr && gZKWrap->refreshController != nullptr;
}

void ZKGUITools::ShowWarningOneTime() {
    if (IsUserCallbacksInstalled() || fWarned) return;
    fWarned = true;
    ZKLogError(kZKErrGUINoWidgetLayer, "GUITools are not initialized");
}

void ZKGUITools::LowDestroy(ZKGUIDescMirror* description) {
    ZKGUIDesc* owner = description->Owner();
    if (owner == nullptr) {
        delete description;
        return;
    }
    // The record goes here, whatever table the description's own image holds; its destructor
    // then finds nothing left to do.
    ZKGUIDescMirror::KerMirrorDestructor(owner);
    delete owner;
}

// The loop ends only if destroying the last record also shrinks the list; otherwise back() would
// give the same dead pointer again.
void ZKGUITools::ClearAll() {
    while (!fDescriptions.empty()) LowDestroy(fDescriptions.back());
}

void ZKGUITools::DeleteInspectorDescsOf(const ZKClass* cls) {
    if (cls == nullptr) return;
    // Matches are gathered first, because a record leaving fDescriptions while it is being walked
    // would upset the iteration. The copy is then taken backwards: A, B, C are destroyed as C, B,
    // A.
    ZTArray<ZKGUIDescMirror*> bound;
    for (ZKGUIDescMirror* description : fDescriptions) {
        if (description->GetInspectorAssocClass() == cls) bound.push_back(description);
    }
    for (size_t i = bound.size(); i > 0; --i) LowDestroy(bound[i - 1]);
}

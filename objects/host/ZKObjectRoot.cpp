// The root class's own operations. Every object class inherits those it does not define.
#include "objects/host/ZKObjectRoot.h"

#include "graphics/geometry/ZGRect.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/context/ZKContextObject.h"
#include "objects/plugin/ZKClassEntry.h"
#include "objects/plugin/ZKObject.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeArray.h"

namespace {

// The root level of the object record begins with reserved bytes.
constexpr unsigned int kReservedBytes = 4;

// Null until the entry procedure passes its address to ZKClassEntry.
ZKClass* sClass = nullptr;

// The key of the name in the dictionary form.
const ZKString kKeyName("Name");

// Ties each slot number to the root's method for it. Derived classes declare only the slots they
// define themselves, as ZKObjectLayerBack does with four, so these entries are what they fall back
// on.
void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObject::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObject::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObject::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObject::zkmDelete);
    ZKDeclareSlot<kZKSlotGetAuthoChildClasses>(cls, &ZKObject::zkmGetAuthoChildClasses);
    ZKDeclareSlot<kZKSlotSetName>(cls, &ZKObject::zkmSetName);
    ZKDeclareSlot<kZKSlotGetName>(cls, &ZKObject::zkmGetName);
    ZKDeclareSlot<kZKSlotSetObjectProperties>(cls, &ZKObject::zkmSetObjectProperties);
    ZKDeclareSlot<kZKSlotGetObjectProperties>(cls, &ZKObject::zkmGetObjectProperties);
    ZKDeclareSlot<kZKSlotGetInstantProperty>(cls, &ZKObject::zkmGetInstantProperty);
    ZKDeclareSlot<kZKSlotRandomize>(cls, &ZKObject::zkmRandomize);
    ZKDeclareSlot<kZKSlotDraw>(cls, &ZKObject::zkmDraw);
    ZKDeclareSlot<kZKSlotEdit>(cls, &ZKObject::zkmEdit);
    ZKDeclareSlot<kZKSlotGetNaturalBounds>(cls, &ZKObject::zkmGetNaturalBounds);
    ZKDeclareSlot<kZKSlotGetFirstParentOfClass>(cls, &ZKObject::zkmGetFirstParentOfClass);
    ZKDeclareSlot<kZKSlotGetChildrenOfClass>(cls, &ZKObject::zkmGetChildrenOfClass);
    ZKDeclareSlot<kZKSlotExecute>(cls, &ZKObject::zkmExecute);
    ZKDeclareSlot<kZKSlotSetIdling>(cls, &ZKObject::zkmSetIdling);
    ZKDeclareSlot<kZKSlotIdle>(cls, &ZKObject::zkmIdle);
    ZKDeclareSlot<kZKSlotListenToMessage>(cls, &ZKObject::zkmListenToMessage);
    ZKDeclareSlot<kZKSlotRenumberExtraNodeIDs>(cls, &ZKObject::zkmRenumberExtraNodeIDs);
    ZKDeclareSlot<kZKSlotGetNStateChanums>(cls, &ZKObject::zkmGetNStateChanums);
    ZKDeclareSlot<kZKSlotGetDocumentProperty>(cls, &ZKObject::zkmGetDocumentProperty);
    ZKDeclareSlot<kZKSlotInspector>(cls, &ZKObject::zkmInspector);
}

}  // namespace

// ZKObject stands in both places, as the class and as its base, because the root has no parent.
// Other entry procedures name their real base second, as ZKObjectLayer does with ZKObject.
int pluginMain_ZKObject(void* record) {
    return ZKClassEntry<ZKObject, ZKObject>(record, &sClass, {"ZKObject", "Application", "Object"},
                                            &DeclareSlots);
}

int ZKObject::zkmInitWithArgs(const ZKArgs& args) {
    // The old string is freed first so that a second initialisation does not leak it; deleting
    // null does nothing.
    delete fName;
    fName = new ZKString(args.GetParam("-name:"));
    for (uint32_t& stamp : fStamps) stamp = kZKNullStampVers;
    return 0;
}

int ZKObject::zkmInitFromFile(const ZKFile& file, unsigned int mode) {
    // A new object (mode not 0) starts with an empty name and null stamps. With mode 0 an existing
    // object keeps its string and stamps, and the read below only replaces the text. A missing
    // string is set up in either mode, because the read needs one to fill.
    if (mode != 0 || fName == nullptr) {
        delete fName;
        fName = new ZKString();
        for (uint32_t& stamp : fStamps) stamp = kZKNullStampVers;
    }
    // Skips the zero word that zkmWriteToFile puts first. If this fails, the name is not read: a
    // new object keeps its empty name and an existing one its old name.
    if (int err = file.Skip(kReservedBytes)) return err;
    return ZKFileReadZKString(file, fName);
}

int ZKObject::zkmWriteToFile(ZKFile& file) const {
    // The reserved word as a number: written in place, not through the zero-filling loop.
    static_assert(kReservedBytes == sizeof(uint32_t));
    if (int err = ZKFileWriteUInt32(file, 0)) return err;
    return ZKFileWriteZKString(file, Name());
}

void ZKObject::zkmDelete() {
    // A hold count that is not 0 is only reported; the deletion still goes on.
    if (fHoldCount != 0) {
        ZKLogWarning(kZKWarnObjDeleteHeld,
                     "Delete an object of class <%s> with its hold-count to %d",
                     ZKClassIDToString(fClassID).c_str(), fHoldCount);
    }
    delete fName;
    // With the pointer null, a repeated call does no harm and zkmSetName can create a new string.
    fName = nullptr;
}

const ZKClass* const* ZKObject::zkmGetAuthoChildClasses() const {
    return nullptr;
}

// The result tells whether the name changed; it is not an error code. For an object named "A",
// setting "B" gives true, setting "A" again gives false, and setting "B" with onlyIfEmpty also
// gives false and keeps "A".
bool ZKObject::zkmSetName(const ZKString& name, bool onlyIfEmpty) {
    // Name() is read before fName is tested for null, so it has to work for an object without a
    // string.
    if ((onlyIfEmpty && !Name().IsEmpty()) || Name() == name) return false;
    if (fName == nullptr) {
        fName = new ZKString(name);
    } else {
        *fName = name;
    }
    return true;
}

const ZKString& ZKObject::zkmGetName() const {
    return Name();
}

int ZKObject::zkmSetObjectProperties(const ZKDictionary& dictionary) {
    // Without a string under the key the pointer is null and the present name stays; the status is
    // 0 all the same.
    if (const ZKString* name = dictionary.GetValue(kKeyName).GetasZKString()) {
        kallSetName(*name, false);
    }
    return 0;
}

int ZKObject::zkmGetObjectProperties(ZKDictionary* dictionary) const {
    return dictionary->SetValue(kKeyName, ZKValueSetasZKString(kallGetName()));
}

// Succeeds without writing to the value, so a caller can't tell from the status 0 that a property
// was found.
int ZKObject::zkmGetInstantProperty(const ZKString&, ZKValue*) const {
    return 0;
}

int ZKObject::zkmRandomize(double) {
    return 0;
}

// Draws nothing and reports success, so a class with nothing to show need not declare this slot.
int ZKObject::zkmDraw(const ZGContext&, const ZKDrawEvent&) const {
    return 0;
}

int ZKObject::zkmEdit(const ZGAffineTransform&, ZKEditEvent&) {
    return 0;
}

ZGRect ZKObject::zkmGetNaturalBounds() const {
    return ZGRect{};
}

ZKObject* ZKObject::zkmGetFirstParentOfClass(ZKClassID id) const {
    const ZKClass* cls = ZKClassOfID(id);
    if (cls == nullptr || fNode == nullptr) return nullptr;
    // The walk starts at the parent, so the object itself is not a candidate, and it ends at the
    // nearest match. A node without an object is passed over, not taken as the end.
    for (ZKNode* node = fNode->Parent(); node != nullptr; node = node->Parent()) {
        ZKObject* object = node->Object();
        if (object != nullptr && object->IsKindOf(cls)) return object;
    }
    return nullptr;
}

void ZKObject::zkmGetChildrenOfClass(ZTObjectArray<ZKObject>* objects, ZKClassID id) const {
    // Emptied before the tests below, so an unknown class or an object outside a tree leaves an
    // empty list and no earlier results.
    objects->clear();
    const ZKClass* cls = ZKClassOfID(id);
    if (cls == nullptr || fNode == nullptr) return;
    ZKNodeArray children;
    fNode->GrabChildren(&children);
    for (ZKNode* child : children) {
        ZKObject* object = child->Object();
        if (object != nullptr && object->IsKindOf(cls)) objects->push_back(object);
    }
}

int ZKObject::zkmExecute(ZKHandler&, const ZKArgs&) {
    return 0;
}

int ZKObject::zkmSetIdling(bool on) {
    // Asking for the present state succeeds before the tree is looked at, so switching off a wish
    // that is already off returns 0 even outside a tree.
    if (on == ((fFlags & kZKObjectFlagWantsIdle) != 0)) return 0;
    // The notifier of the tree lists the objects to call and rebuilds its list when the top
    // object says a wish changed; an object outside a tree has nobody to tell.
    ZKObject* top = fNode != nullptr ? fNode->TopRoot()->Object() : nullptr;
    if (top == nullptr) {
        // The wish is dropped whichever way the call went. Outside a tree, even a request to
        // switch it off clears the flag and still returns the error.
        fFlags &= ~kZKObjectFlagWantsIdle;
        return kZKErrGeneric;
    }
    SetFlags(kZKObjectFlagWantsIdle, on);
    // Set only after the object's own flag has its new value, so a rebuild prompted by this mark
    // finds the current wish.
    top->SetFlags(kZKObjectFlagIdleChanged, true);
    return 0;
}

void ZKObject::zkmIdle() {}

void ZKObject::zkmListenToMessage(const ZKMessage&) {}

int ZKObject::zkmRenumberExtraNodeIDs(const ZKTreeRenum&) {
    return 0;
}

// Null means the class has no channel table; ZKObjectLayerBack::kallViewedChannelNumber then
// answers 0.
const unsigned char* ZKObject::zkmGetNStateChanums() const {
    return nullptr;
}

int ZKObject::zkmGetDocumentProperty(const ZKString& key, ZKValue* value) const {
    // Only a document's context answers document properties.
    if (fContext != nullptr && fContext->IsDocumentContext()) {
        return fContext->GetDocumentProperty(key, value);
    }
    // Cleared so that what the caller had in the value before is not taken for an answer when the
    // call fails.
    value->Clear();
    return ZKLogError(kZKErrObjNoDocument, "An object of class <%s> isn't attached to any document",
                      ZKClassIDToString(fClassID).c_str());
}

int ZKObject::zkmInspector(ZKGUIDesc&, ZKGUIEvent&) {
    return 0;
}

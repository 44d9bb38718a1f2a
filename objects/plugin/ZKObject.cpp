/*
 * Carries out object operations through the method slots of an object's class record and manages
 * the memory that objects live in. Construction allocates a block with the class pointer in front
 * and copies the class fields into the object; from then on operations find their methods through
 * fClass. Chained operations visit the levels of the lineage one after another, while the others
 * make one call through the resolved slot. Commands given as text are first turned into arguments
 * and then take the same single call. Creation by class ID is checked for kind before and after
 * construction.
 */
#include "objects/plugin/ZKObject.h"

#include <cstdlib>
#include <cstring>

#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"
#include "objects/plugin/ZKArgsText.h"
// The edit record crosses into plug-ins: its layout checks compile into every copy of this file.
#include "objects/plugin/ZKEditEvent.h"
#include "objects/plugin/ZKHandler.h"
#include "objects/plugin/ZKObjectsStatus.h"

namespace {

// The object starts this many bytes after the address calloc gave. With 8-byte pointers and
// 16-byte aligned blocks its address is a multiple of 8 but not of 16, so object classes cannot
// count on a stricter alignment.
constexpr size_t kHiddenClassPtrSize = sizeof(ZKClass*);

// Calls slot I of every level of the object's lineage that declares it, from the root down;
// the first failure stops the chain.
template <unsigned int I, class Object, class... Args>
int LowChainRootFirst(Object* object, Args&&... args) {
    for (const ZKClass* level : object->Class()->Lineage()) {
        const ZKMethod& slot = level->DeclaredSlot(I);
        if (!ZKSlotIsSet(slot)) continue;
        // The arguments are passed on as plain names, not forwarded, because the same ones serve
        // the next level too. Levels that ran before a failure are not undone.
        if (int err = ZKCallSlot<I>(object, slot, args...)) return err;
    }
    return 0;
}

}  // namespace

namespace {

// Shared by the checks before and after construction, so both log the same text and leave the same
// code.
int LowRefuseKind(ZKClassID id, ZKClassID kindID) {
    const int err =
        ZKLogError(kZKErrObjWrongKind, "Can't create object, class <%s> is not a kind of <%s>",
                   ZKClassIDToString(id).c_str(), ZKClassIDToString(kindID).c_str());
    ZKClass::SetErrorNew(err);
    return err;
}

}  // namespace

bool _ZKNewAcceptsKind(ZKClassID id, const ZKClass* kind, ZKClassID kindID) {
    const ZKClass* cls = ZKClass::GetClassOfID(id);
    // An unknown class is the creation's own refusal, with its own code.
    if (cls == nullptr || cls->IsKindOf(kind)) return true;
    LowRefuseKind(id, kindID);
    return false;
}

ZKObject* _ZKNewCheckKind(ZKObject* object, const ZKClass* kind, ZKClassID kindID) {
    // A null object passes through without a log entry, so the error that its failed creation kept
    // is not overwritten.
    if (object == nullptr || object->IsKindOf(kind)) return object;
    // The refusal reads the class ID from the object, so it has to come before the deletion.
    LowRefuseKind(object->ClassID(), kindID);
    ZKClass::DeleteObject(object);
    return nullptr;
}

void* _ZKClassObjectAlloc(ZKClass* cls, size_t size) {
    // For a class of 104 bytes this asks for 112: the class pointer at offset 0, the object at
    // offset 8.
    auto* block = static_cast<unsigned char*>(std::calloc(1, size + kHiddenClassPtrSize));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &cls, kHiddenClassPtrSize);
    return block + kHiddenClassPtrSize;
}

// Valid only for an address that _ZKClassObjectAlloc returned; for another object it would read
// unrelated memory. It works before fClass is set, which is how _ZKClassCtorT gets the class for
// _SetupClassFields.
ZKClass* _ZKClassObjectGetHiddenClassPtr(const void* object) {
    ZKClass* cls;
    std::memcpy(&cls, static_cast<const unsigned char*>(object) - kHiddenClassPtrSize,
                kHiddenClassPtrSize);
    return cls;
}

void _ZKClassObjectDealloc(void* object) {
    if (object == nullptr) return;
    // free needs the address that calloc gave, so step back over the hidden pointer. ZKObject's
    // operator delete ends here.
    std::free(static_cast<unsigned char*>(object) - kHiddenClassPtrSize);
}

const ZKString& ZKObject::Name() const {
    return fName != nullptr ? *fName : kZKNullString;
}

bool ZKObject::AttachContextObject(const ZKContextObject* context) {
    // A first context or the same one again is silent. Null in place of an attached context warns
    // too; DetachContextObject clears it without a warning.
    if (fContext != nullptr && fContext != context) {
        ZKLogWarning(kZKWarnObjWrongContext, "Object has wrong context (fixed)");
    }
    fContext = context;
    return true;
}

// Must run before any kalc or kall function, as they all go through fClass. The mask is copied so
// that IsKindOf can test the object without reading its class record.
void ZKObject::_SetupClassFields(ZKClass* cls) {
    fClass = cls;
    fClassID = cls->ClassID();
    fQCastMask = cls->QCastMask();
    fBuiltInAncestorID = cls->BuiltInAncestorID();
}

int ZKObject::kalcInitWithArgs(const ZKArgs& args) {
    return LowChainRootFirst<kZKSlotInitWithArgs>(this, args);
}

int ZKObject::kalcInitFromFile(const ZKFile& file, unsigned int mode) {
    return LowChainRootFirst<kZKSlotInitFromFile>(this, file, mode);
}

int ZKObject::kalcWriteToFile(ZKFile& file) const {
    return LowChainRootFirst<kZKSlotWriteToFile>(this, file);
}

int ZKObject::kalcInitFromDictionary(const ZKDictionary& dictionary) {
    static const ZKArgs sDefault("-default", true);
    // The slot 0 chain comes first because it creates the name and stamps that the properties are
    // then applied to.
    if (int err = kalcInitWithArgs(sDefault)) return err;
    return kalcSetObjectProperties(dictionary);
}

int ZKObject::kalcWriteToDictionary(ZKDictionary* dictionary) const {
    return kalcGetObjectProperties(dictionary);
}

int ZKObject::kalcSetObjectProperties(const ZKDictionary& dictionary) {
    return LowChainRootFirst<kZKSlotSetObjectProperties>(this, dictionary);
}

int ZKObject::kalcGetObjectProperties(ZKDictionary* dictionary) const {
    return LowChainRootFirst<kZKSlotGetObjectProperties>(this, dictionary);
}

int ZKObject::kalcSetObjectProperty(const ZKString& key, const ZKValue& value) {
    ZKDictionary properties;
    if (int err = properties.SetValue(key, value)) return err;
    return kalcSetObjectProperties(properties);
}

int ZKObject::kalcGetObjectProperty(const ZKString& key, ZKValue* value) const {
    ZKDictionary properties;
    // Gathers the properties of all levels to read one. If the chain fails, the caller's value is
    // left untouched.
    if (int err = kalcGetObjectProperties(&properties)) return err;
    return properties.GetValueCopy(key, value);
}

int ZKObject::kalcGetInstantProperty(const ZKString& key, ZKValue* value) const {
    value->Clear();
    const ZTArray<ZKClass*>& lineage = fClass->Lineage();
    // Runs upwards from the object's own class, so a subclass's answer hides that of its base.
    // With three levels i goes 3, 2, 1 and the levels read are 2, 1, 0; counting this way keeps
    // the unsigned index from passing below 0. A result of 0 with an empty value means that no
    // level answered the key.
    for (size_t i = lineage.size(); i > 0 && value->IsEmpty(); --i) {
        const ZKMethod& slot = lineage[i - 1]->DeclaredSlot(kZKSlotGetInstantProperty);
        if (!ZKSlotIsSet(slot)) continue;
        if (int err = ZKCallSlot<kZKSlotGetInstantProperty>(this, slot, key, value)) return err;
    }
    return 0;
}

void ZKObject::kalcDelete() {
    const ZTArray<ZKClass*>& lineage = fClass->Lineage();
    // The root level comes last because it frees the name, so derived levels can still use it in
    // their own clean-up. There is no status, and no level can stop the chain.
    for (size_t i = lineage.size(); i > 0; --i) {
        const ZKMethod& slot = lineage[i - 1]->DeclaredSlot(kZKSlotDelete);
        if (ZKSlotIsSet(slot)) ZKCallSlot<kZKSlotDelete>(this, slot);
    }
}

void ZKObject::kallGetChildren(ZTObjectArray<ZKObject>* objects) const {
    kallGetChildrenOfClass(objects, ZKObject::_ClassID());
}

ZKObject* ZKObject::kallGetFirstParentOfClass(ZKClassID id) const {
    // Unlike the chains, the kall functions do not test the slot before calling it, so the class
    // must have it resolved.
    return ZKCallSlot<kZKSlotGetFirstParentOfClass>(
        this, fClass->ResolvedSlot(kZKSlotGetFirstParentOfClass), id);
}

void ZKObject::kallGetChildrenOfClass(ZTObjectArray<ZKObject>* objects, ZKClassID id) const {
    ZKCallSlot<kZKSlotGetChildrenOfClass>(this, fClass->ResolvedSlot(kZKSlotGetChildrenOfClass),
                                          objects, id);
}

bool ZKObject::kallSetName(const ZKString& name, bool onlyIfEmpty) {
    return ZKCallSlot<kZKSlotSetName>(this, fClass->ResolvedSlot(kZKSlotSetName), name,
                                      onlyIfEmpty);
}

const ZKString& ZKObject::kallGetName() const {
    return ZKCallSlot<kZKSlotGetName>(this, fClass->ResolvedSlot(kZKSlotGetName));
}

namespace {

// The arguments of a command text formatted for the object: 0, or −396 when an inserted text
// was refused (logged).
int LowCommandArgs(const ZKObject* object, ZKArgs* args, const char* format, va_list arguments)
    ZK_PRINTF_FORMAT(3, 0);

int LowCommandArgs(const ZKObject* object, ZKArgs* args, const char* format, va_list arguments) {
    const ZKString where = ZKString("a command of <") + ZKClassIDToString(object->ClassID()) + ">";
    ZKString text;
    // The arguments are filled in even when the text was refused, so callers must look at the
    // status before using them.
    const int err = ZKArgsTextFormatv(&text, where.c_str(), format, arguments);
    *args = ZKArgs(text, true);
    return err;
}

}  // namespace

int ZKObject::kallExecute(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ZKArgs args;
    const int err = LowCommandArgs(this, &args, format, arguments);
    va_end(arguments);
    return err != 0 ? err : kallExecute(args);
}

int ZKObject::kallExecute(const ZKArgs& args) {
    // The handler lives only for this call, so the object must not keep its address.
    ZKHandler handler(nullptr);
    return ZKCallSlot<kZKSlotExecute>(this, fClass->ResolvedSlot(kZKSlotExecute), handler, args);
}

int ZKObject::kallExecute(ZKHandler& handler, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ZKArgs args;
    const int err = LowCommandArgs(this, &args, format, arguments);
    va_end(arguments);
    if (err != 0) return err;
    return ZKCallSlot<kZKSlotExecute>(this, fClass->ResolvedSlot(kZKSlotExecute), handler, args);
}

int ZKObject::kallSetIdling(bool on) {
    return ZKCallSlot<kZKSlotSetIdling>(this, fClass->ResolvedSlot(kZKSlotSetIdling), on);
}

void ZKObject::kallIdle() {
    ZKCallSlot<kZKSlotIdle>(this, fClass->ResolvedSlot(kZKSlotIdle));
}

void ZKObject::kallListenToMessage(const ZKMessage& message) {
    ZKCallSlot<kZKSlotListenToMessage>(this, fClass->ResolvedSlot(kZKSlotListenToMessage), message);
}

ZKFilePath ZKObject::kallGetDocumentWorkingPath() const {
    ZKValue value;
    // The status is dropped: for an object without a document the value is empty, and the caller
    // sees only an empty path.
    ZKCallSlot<kZKSlotGetDocumentProperty>(this, fClass->ResolvedSlot(kZKSlotGetDocumentProperty),
                                           ZKString("DocumentWorkingPath"), &value);
    return ZKValueGetasZKFilePath(value);
}

void ZKDeletes(ZTObjectArray<ZKObject>* objects) {
    // Each object must be in the array once, or it would be handed to DeleteObject twice.
    for (size_t i = objects->size(); i > 0; --i) ZKClass::DeleteObject((*objects)[i - 1]);
    objects->clear();
}

/*
 * Gives each static class service as one indirect call: the entry is picked out of sWrapper by
 * member pointer, called with the caller's arguments, and its result passed back unchanged.
 * Without an entry the answer follows the return type: −1 for a status, null for a pointer, an
 * emptied array for the collection, and no action for the other void services. sWrapper starts
 * null, so it has to be set before a service can reach a registry. The two look-up functions at
 * the end build on GetClassOfID and keep what they find in the caller's atomic.
 */
#include "objects/plugin/ZKClass.h"

#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKInterfaceRecord.h"

// Every class service forwards through this image's class table; an absent table or entry
// answers as a registry that holds nothing.

const ZKClassTable* ZKClass::sWrapper = nullptr;

namespace {

// The entry of the class table, or null when the table or the entry is absent.
template <class Entry>
Entry LowEntry(Entry ZKClassTable::*entry) {
    // The table is tested first, because applying a member pointer to a null table is undefined.
    // Entry is deduced from the member named, so each service calls through the exact function
    // type of its entry.
    return ZKClass::sWrapper != nullptr ? ZKClass::sWrapper->*entry : nullptr;
}

}  // namespace

// Without an entry *cls is not written, so the status has to be looked at before the class is
// used.
int ZKClass::ClassSetup(const ZKClassInfo& info, unsigned int external, ZKClass** cls) {
    auto entry = LowEntry(&ZKClassTable::classSetup);
    return entry != nullptr ? entry(info, external, cls) : -1;
}

int ZKClass::SetClassName(ZKClass* cls, const ZKString& name, const ZKString& plural) {
    auto entry = LowEntry(&ZKClassTable::setClassName);
    return entry != nullptr ? entry(cls, name, plural) : -1;
}

int ZKClass::SetClassComments(ZKClass* cls, const ZKString& comments) {
    auto entry = LowEntry(&ZKClassTable::setClassComments);
    return entry != nullptr ? entry(cls, comments) : -1;
}

int ZKClass::AddInspectorGUIDesc(ZKClass* cls, ZKGUIDesc* description) {
    auto entry = LowEntry(&ZKClassTable::addInspectorGUIDesc);
    return entry != nullptr ? entry(cls, description) : -1;
}

ZKClass* ZKClass::GetTopClass() {
    auto entry = LowEntry(&ZKClassTable::getTopClass);
    return entry != nullptr ? entry() : nullptr;
}

ZKClass* ZKClass::GetClassOfID(ZKClassID id) {
    auto entry = LowEntry(&ZKClassTable::getClassOfID);
    return entry != nullptr ? entry(id) : nullptr;
}

void ZKClass::GetClassCollection(ZKClassArray* classes, const ZKClass* base, unsigned int flags) {
    auto entry = LowEntry(&ZKClassTable::getClassCollection);
    if (entry != nullptr) {
        entry(classes, base, flags);
    } else {
        // Emptied so that classes from an earlier call are not taken for the answer.
        classes->clear();
    }
}

// The argument list is passed on without a copy. Once an entry has read from it, the caller can
// only end it, not read it again.
ZKObject* ZKClass::NewObjectWithArgs(const ZKContextObject* context, ZKClassID id,
                                     const char* format, va_list arguments) {
    auto entry = LowEntry(&ZKClassTable::newObjectWithArgs);
    return entry != nullptr ? entry(context, id, format, arguments) : nullptr;
}

ZKObject* ZKClass::NewObjectWithArgsText(const ZKContextObject* context, ZKClassID id,
                                         const char* text) {
    auto entry = LowEntry(&ZKClassTable::newObjectWithArgsText);
    return entry != nullptr ? entry(context, id, text) : nullptr;
}

ZKObject* ZKClass::NewObjectFromFile(const ZKContextObject* context, const ZKFile& file,
                                     unsigned int mode) {
    auto entry = LowEntry(&ZKClassTable::newObjectFromFile);
    return entry != nullptr ? entry(context, file, mode) : nullptr;
}

ZKObject* ZKClass::NewObjectFromDictionary(const ZKContextObject* context,
                                           const ZKDictionary& dictionary) {
    auto entry = LowEntry(&ZKClassTable::newObjectFromDictionary);
    return entry != nullptr ? entry(context, dictionary) : nullptr;
}

ZKObject* ZKClass::NewObjectFromOriginal(const ZKContextObject* context, const ZKObject* source) {
    auto entry = LowEntry(&ZKClassTable::newObjectFromOriginal);
    return entry != nullptr ? entry(context, source) : nullptr;
}

int ZKClass::WriteObjectToFile(const ZKObject* object, ZKFile& file) {
    auto entry = LowEntry(&ZKClassTable::writeObjectToFile);
    return entry != nullptr ? entry(object, file) : -1;
}

int ZKClass::WriteObjectToDictionary(const ZKObject* object, ZKDictionary& dictionary) {
    auto entry = LowEntry(&ZKClassTable::writeObjectToDictionary);
    return entry != nullptr ? entry(object, dictionary) : -1;
}

int ZKClass::ReinitObjectFromFile(ZKObject* object, const ZKFile& file) {
    auto entry = LowEntry(&ZKClassTable::reinitObjectFromFile);
    return entry != nullptr ? entry(object, file) : -1;
}

// There is no fallback to a plain delete: without an entry the object is left as it is.
void ZKClass::DeleteObject(ZKObject* object) {
    auto entry = LowEntry(&ZKClassTable::deleteObject);
    if (entry != nullptr) entry(object);
}

// Without a table this gives −1, so a null object from one of the creating services still comes
// with an error status.
int ZKClass::GetErrorNew() {
    auto entry = LowEntry(&ZKClassTable::getErrorNew);
    return entry != nullptr ? entry() : -1;
}

void ZKClass::SetErrorNew(int status) {
    auto entry = LowEntry(&ZKClassTable::setErrorNew);
    if (entry != nullptr) entry(status);
}

// A class that is not found is not stored, so the next look-up asks the registry again and can
// find one registered since. The release store lets a thread that reads the pointer with acquire
// see the class as this thread saw it.
ZKClass* _ZKClassLookUpPtr(std::atomic<ZKClass*>& kept, ZKClassID id) {
    ZKClass* cls = ZKClass::GetClassOfID(id);
    if (cls != nullptr) kept.store(cls, std::memory_order_release);
    return cls;
}

ZKClassQCast _ZKClassLookUpQCastF(std::atomic<ZKClassQCast>& kept, ZKClassID id) {
    const ZKClass* cls = ZKClass::GetClassOfID(id);
    if (cls == nullptr) return kZKNullClassQCast;
    // The bit comes from the class itself and not through the table, hence the null test before
    // it. The null bit returned there is not stored either, which leaves a later look-up free to
    // succeed.
    const ZKClassQCast flag = cls->OwnQCastBit();
    kept.store(flag, std::memory_order_release);
    return flag;
}

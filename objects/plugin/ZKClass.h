#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "kernel/containers/ZTArray.h"
#include "kernel/text/ZKString.h"
#include "objects/plugin/ZKClassID.h"

class ZKClass;
class ZKClassArray;
class ZKContextObject;
class ZKDictionary;
class ZKFile;
class ZKGUIDesc;
class ZKObject;
struct ZKClassTable;

// What an entry procedure hands to the registry for its class. Crosses into the host: its layout
// is fixed.
struct ZKClassInfo {
    ZKClassID classID;
    // The direct ancestor; the root class names itself.
    ZKClassID superClassID;
    // Allocates and returns a new object; null for an abstract class.
    ZKObject* (*classCtor)();
    // Destroys an object made by classCtor; null for an abstract class.
    void (*classDtor)(ZKObject* object);
    // The byte size of the class's instances.
    uint32_t interfaceSize;
    // The programming name, for messages.
    const char* className;
};
static_assert(offsetof(ZKClassInfo, classID) == 0);
static_assert(offsetof(ZKClassInfo, superClassID) == 8);
static_assert(offsetof(ZKClassInfo, classCtor) == 16);
static_assert(offsetof(ZKClassInfo, classDtor) == 24);
static_assert(offsetof(ZKClassInfo, interfaceSize) == 32);
static_assert(offsetof(ZKClassInfo, className) == 40);
static_assert(sizeof(ZKClassInfo) == 48);

// A method slot: a pointer to a member function of ZKObject in its two machine words, the
// function word and the this-adjustment word, as every image stores such pointers. Each slot
// index has one signature (objects/plugin/ZKMethodSlots.h), through which it is stored and
// called. A zero function word means the operation is not defined.
struct ZKMethod {
    uintptr_t function = 0;
    intptr_t adjustment = 0;

    bool IsSet() const { return function != 0; }
    // The same member function: equal function words, and equal adjustments unless the
    // function word is zero.
    friend bool operator==(const ZKMethod& a, const ZKMethod& b) {
        return a.function == b.function && (a.function == 0 || a.adjustment == b.adjustment);
    }
};
static_assert(sizeof(ZKMethod) == 16);

// The number of slots of a class record; slots 0 to 23 carry the object operations.
inline constexpr unsigned int kZKClassSlotCount = 32;
inline constexpr unsigned int kZKObjectSlotCount = 24;

// Class flags.
inline constexpr uint32_t kZKClassFlagClosed = 0x01;    // registration completed: no more changes
inline constexpr uint32_t kZKClassFlagAbstract = 0x10;  // no constructor
inline constexpr uint32_t kZKClassFlagConcrete = 0x20;  // a constructor
inline constexpr uint32_t kZKClassFlagBuiltIn = 0x40;   // registered by the application
inline constexpr uint32_t kZKClassFlagPlugin = 0x80;    // registered by a plug-in bundle
inline constexpr uint32_t kZKClassFlagOwnEdit = 0x200;  // its own editing operation (slot 12)

// The record of one object class: identity, place in the single-inheritance tree, constructor
// and destructor, names, and the declared and resolved method slots through which every object
// operation is dispatched. The registry (ZKClassMgr) creates, links, closes and owns every
// record; a record never moves while registered. Host and plug-ins share records by pointer, so
// the layout is one declaration for both.
//
// The static functions are the class services that every image reaches through the class table
// (ZKClass::sWrapper); an absent table or entry answers as nothing registered (null, −1).
class ZKClass {
public:
    // A record of the information with the flags and the own bit; names default to the class
    // name, slots to none.
    ZKClass(const ZKClassInfo& info, uint32_t flags, ZKClassQCast ownBit)
        : fClassID(info.classID),
          fSuperClassID(info.superClassID),
          fClassCtor(info.classCtor),
          fClassDtor(info.classDtor),
          fOwnQCastBit(ownBit),
          fQCastMask(ownBit),
          fFlags(flags),
          fClassName(info.className),
          fUserName(info.className),
          fUserPluralName(info.className),
          fInterfaceSize(info.interfaceSize) {}
    ZKClass(const ZKClass&) = delete;
    ZKClass& operator=(const ZKClass&) = delete;

    ZKClassID ClassID() const { return fClassID; }
    ZKClassID SuperClassID() const { return fSuperClassID; }
    // Null for the root class and before linking.
    ZKClass* SuperClass() const { return fSuperClass; }
    ZKObject* (*ClassCtor() const)() { return fClassCtor; }
    void (*ClassDtor() const)(ZKObject*) { return fClassDtor; }
    ZKClassQCast OwnQCastBit() const { return fOwnQCastBit; }
    // The own bit before linking, the bits of the whole lineage after.
    ZKClassQCast QCastMask() const { return fQCastMask; }
    uint32_t Flags() const { return fFlags; }
    bool HasFlags(uint32_t flags) const { return (fFlags & flags) == flags; }
    bool IsClosed() const { return (fFlags & kZKClassFlagClosed) != 0; }
    bool IsPlugin() const { return (fFlags & kZKClassFlagPlugin) != 0; }
    // The number of ancestors, 0 for the root class.
    int32_t Depth() const { return fDepth; }
    const ZKString& ClassName() const { return fClassName; }
    const ZKString& UserName() const { return fUserName; }
    const ZKString& UserPluralName() const { return fUserPluralName; }
    const ZKString& Comments() const { return fComments; }
    uint32_t InterfaceSize() const { return fInterfaceSize; }
    // The nearest built-in class from this one upwards, this one included.
    ZKClassID BuiltInAncestorID() const { return fBuiltInAncestorID; }
    // From the root class down to this one, both included.
    const ZTArray<ZKClass*>& Lineage() const { return fLineage; }
    // Whether this class is other or derives from it (null: false).
    bool IsKindOf(const ZKClass* other) const {
        return other != nullptr && (fQCastMask & other->fQCastMask) == other->fQCastMask;
    }

    // What the class itself defines, and the gaps filled from the super class after linking.
    const ZKMethod& DeclaredSlot(unsigned int index) const { return fDeclaredSlots[index]; }
    const ZKMethod& ResolvedSlot(unsigned int index) const { return fResolvedSlots[index]; }
    // Stores a slot of the class's own, as its entry procedure does before registration
    // completes; false (nothing stored) once the class is closed or for an index past the slots.
    bool DeclareSlot(unsigned int index, ZKMethod method) {
        if (IsClosed() || index >= kZKClassSlotCount) return false;
        fDeclaredSlots[index] = method;
        return true;
    }
    // Whether the class declares inspector panels of its own (ZKClassEntry decides it from the
    // class's own declarations): a class that does not is edited with its super class's panels
    // and binds none. The root class declares its own, which are none.
    bool DeclaresOwnPanels() const { return fDeclaresOwnPanels; }
    // Marks the class as declaring its own panels, as its entry procedure does before
    // registration completes; false (nothing marked) once the class is closed.
    bool DeclareOwnPanels() {
        if (IsClosed()) return false;
        fDeclaresOwnPanels = true;
        return true;
    }

    // Class services (the class table's entries).
    //
    // Registers the class of the information (plug-in flag when external is not 0); *cls
    // receives the new record.
    static int ClassSetup(const ZKClassInfo& info, unsigned int external, ZKClass** cls);
    // Names the class: the user name, and the plural (the name followed by "s" when the plural
    // is empty). −1 for a null class; −794 once the class is closed.
    static int SetClassName(ZKClass* cls, const ZKString& name, const ZKString& plural);
    // −1 for a null class; −794 once closed.
    static int SetClassComments(ZKClass* cls, const ZKString& comments);
    // Binds an inspector description to the class, which the application keeps from then on;
    // −1 for a null class or description (or one the application did not make, or bound
    // already), −794 once closed. A class dropped at the end of registration takes its
    // descriptions along.
    static int AddInspectorGUIDesc(ZKClass* cls, ZKGUIDesc* description);
    // The root class record, or null while registration is not complete.
    static ZKClass* GetTopClass();
    // The registered class of the ID, or null.
    static ZKClass* GetClassOfID(ZKClassID id);
    // Empties the array, then (base not null) fills it in registry order with the classes of
    // base's kind that carry every bit of flags.
    static void GetClassCollection(ZKClassArray* classes, const ZKClass* base, unsigned int flags);

    // Object services. The creating functions return the object or null and keep their status
    // for GetErrorNew.
    //
    // An object of the class of the ID, initialised from the argument text formatted from
    // format and arguments (printf rules; null format: no arguments). A text that "%s" or "%c"
    // inserts with a double quote or a control character creates nothing (−396, ZKArgsText.h).
    static ZKObject* NewObjectWithArgs(const ZKContextObject* context, ZKClassID id,
                                       const char* format, va_list arguments)
        ZK_PRINTF_FORMAT(3, 0);
    // The same from an argument text as it stands (null: none), which nothing formats: for a
    // text that is an argument text in itself, as a user or a script wrote it. Null (−1) without
    // a host that offers it.
    static ZKObject* NewObjectWithArgsText(const ZKContextObject* context, ZKClassID id,
                                           const char* text);
    // Reads one object record at the file's position; mode 0 is reserved for re-reading, the
    // document load passes 1, the history 2, copies 3.
    static ZKObject* NewObjectFromFile(const ZKContextObject* context, const ZKFile& file,
                                       unsigned int mode);
    static ZKObject* NewObjectFromDictionary(const ZKContextObject* context,
                                             const ZKDictionary& dictionary);
    // A copy made through the object record; null (−1) for a null source.
    static ZKObject* NewObjectFromOriginal(const ZKContextObject* context, const ZKObject* source);
    // Writes the object record; −1 for a null object.
    static int WriteObjectToFile(const ZKObject* object, ZKFile& file);
    static int WriteObjectToDictionary(const ZKObject* object, ZKDictionary& dictionary);
    // Re-reads an object from a record of its own class; −1 for a null object or other IDs.
    static int ReinitObjectFromFile(ZKObject* object, const ZKFile& file);
    // Runs the delete chain and the class destructor; a null object is ignored.
    static void DeleteObject(ZKObject* object);
    // The status the last creating function kept.
    static int GetErrorNew();
    // Keeps the status for GetErrorNew, for a creation refused before the class was asked
    // (nothing without a host that offers it).
    static void SetErrorNew(int status);

    // Does nothing.
    void DebugPrint() const {}

    // The class table of this image; null until the host's tables are installed or a class of
    // this image is set up.
    static const ZKClassTable* sWrapper;

private:
    friend class ZKClassKernel;
    friend class ZKClassMgr;

    ZKClassID fClassID;
    ZKClassID fSuperClassID;
    ZKClass* fSuperClass = nullptr;
    ZKObject* (*fClassCtor)();
    void (*fClassDtor)(ZKObject*);
    ZKClassQCast fOwnQCastBit;
    ZKClassQCast fQCastMask;
    uint32_t fFlags;
    int32_t fDepth = 0;
    ZKString fClassName;
    ZKString fUserName;
    ZKString fUserPluralName;
    ZKString fComments;
    uint32_t fInterfaceSize;
    // In the padding after the size: the record's other fields keep their places.
    bool fDeclaresOwnPanels = false;
    ZKClassID fBuiltInAncestorID = kZKNullClassID;
    ZTArray<ZKClass*> fLineage;
    ZKMethod fDeclaredSlots[kZKClassSlotCount] = {};
    ZKMethod fResolvedSlots[kZKClassSlotCount] = {};
};

// The registered class of the ID, or null.
inline ZKClass* ZKClassOfID(ZKClassID id) {
    return ZKClass::GetClassOfID(id);
}

// The slow sides of the two below: the lookup, kept in *kept when the class is registered.
ZKClass* _ZKClassLookUpPtr(std::atomic<ZKClass*>& kept, ZKClassID id);
ZKClassQCast _ZKClassLookUpQCastF(std::atomic<ZKClassQCast>& kept, ZKClassID id);

// What the class accessors keep of a class (ZK_DECLARE_CLASS): the record, and its own bit, of
// the registered class of the ID. The kept answer is returned once there is one; until then the
// class is looked up at each call and kept once found, so that a lookup made before registration
// (null, 0) is never kept. Any thread: a kept class stays registered until the class system
// stops.
inline ZKClass* _ZKClassKeptPtr(std::atomic<ZKClass*>& kept, ZKClassID id) {
    ZKClass* cls = kept.load(std::memory_order_acquire);
    return cls != nullptr ? cls : _ZKClassLookUpPtr(kept, id);
}
inline ZKClassQCast _ZKClassKeptQCastF(std::atomic<ZKClassQCast>& kept, ZKClassID id) {
    const ZKClassQCast flag = kept.load(std::memory_order_acquire);
    return flag != kZKNullClassQCast ? flag : _ZKClassLookUpQCastF(kept, id);
}

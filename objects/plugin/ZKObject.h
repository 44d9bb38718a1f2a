#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "kernel/containers/ZTObjectArray.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKConstants.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKMethodSlots.h"

class ZKContextObject;
class ZKDictionary;
class ZKFilePath;
class ZKNode;

// Object memory: every object is allocated with its class pointer hidden in the 8 bytes in front
// of it. Alloc gives size zero-filled bytes after that pointer (null when memory runs out);
// Dealloc frees such a block from the object's address (null ignored).
void* _ZKClassObjectAlloc(ZKClass* cls, size_t size);
ZKClass* _ZKClassObjectGetHiddenClassPtr(const void* object);
void _ZKClassObjectDealloc(void* object);

// The accessors that every object class T provides: its ID, its class record and its own class
// bit. Both are null (0) until the class is registered; a registered answer is kept, a null one
// never is, so that a question asked while the program starts does not hide the class for the
// rest of the run. Cheap enough for the drawing paths once the class is registered.
#define ZK_DECLARE_CLASS(T, id)                                    \
public:                                                            \
    static constexpr ZKClassID _ClassID() {                        \
        return ZKClassIDMake(id);                                  \
    }                                                              \
    static ZKClass* _Class() {                                     \
        static std::atomic<ZKClass*> sClass{nullptr};              \
        return _ZKClassKeptPtr(sClass, _ClassID());                \
    }                                                              \
    static ZKClassQCast _ClassQCastFlag() {                        \
        static std::atomic<ZKClassQCast> sFlag{kZKNullClassQCast}; \
        return _ZKClassKeptQCastF(sFlag, _ClassID());              \
    }

// A class that can have objects adds its class constructor and destructor, and ends the one
// pure virtual function that keeps the others abstract.
#define ZK_DECLARE_CONCRETE_CLASS(T, id)       \
    ZK_DECLARE_CLASS(T, id)                    \
    static ZKObject* _ClassCtor() {            \
        return _ZKClassCtorT<T>();             \
    }                                          \
    static void _ClassDtor(ZKObject* object) { \
        delete object;                         \
    }                                          \
    void _PureVirtualMethod() const override {}

// Object flags.
inline constexpr uint32_t kZKObjectFlagWantsIdle = 0x10;
inline constexpr uint32_t kZKObjectFlagDeletePending = 0x20;
inline constexpr uint32_t kZKObjectFlagIdleChanged = 0x40;  // on a tree's top root object
inline constexpr uint32_t kZKObjectFlagStampsDue = 0x80;    // on a tree's top root object
inline constexpr uint32_t kZKObjectFlagStamp0 = 0x100;      // stamp i: 0x100 << i
inline constexpr uint32_t kZKObjectFlagStamps = 0x1F00;     // the five stamp flags
// Object options, fixed by the class at initialisation.
inline constexpr uint32_t kZKObjectOptionExtraNodeIDs = 0x01;
inline constexpr uint32_t kZKObjectOptionDeferredDelete = 0x08;
// The number of revision stamps (their first value is kZKNullStampVers).
inline constexpr unsigned int kZKObjectStampCount = 5;
// The stamps by index, each advanced when the tree's notifier publishes an edit that set its flag
// (ZKObjectStampFlag) on the object.
//
// The object itself was revised.
inline constexpr unsigned int kZKObjectStampRevised = 0;
// One of its direct children was revised.
inline constexpr unsigned int kZKObjectStampChildRevised = 1;
// Some object below it, at any depth, was revised.
inline constexpr unsigned int kZKObjectStampRevisedBelow = 2;
// Its list of children changed: a child created, deleted or linked.
inline constexpr unsigned int kZKObjectStampChildrenLinks = 3;
// The structure below it changed at any depth.
inline constexpr unsigned int kZKObjectStampLinksBelow = 4;

// The flag that has stamp index advanced at the next publication.
constexpr uint32_t ZKObjectStampFlag(unsigned int index) {
    return kZKObjectFlagStamp0 << index;
}
// The flags of the two link stamps: while either is set, an edit changed (or is about to change)
// the object's children or the structure below it and has not been published yet.
inline constexpr uint32_t kZKObjectFlagLinksPending =
    ZKObjectStampFlag(kZKObjectStampChildrenLinks) | ZKObjectStampFlag(kZKObjectStampLinksBelow);

// The root of every graphic object ("_object"), abstract. Object operations are not virtual
// functions: each is a method slot of the object's class record, called through the class's
// resolved slot (kall functions) or as a chain over every level's declared slot (kalc
// functions). An object is created and destroyed only through its class (ZKClass's object
// services); its destructors only free memory, all clean-up is the delete chain.
//
// Objects are shared with plug-ins by pointer: the fields keep this order in every image.
class ZKObject {
    ZK_DECLARE_CLASS(ZKObject, "_object")

public:
    virtual void _PureVirtualMethod() const = 0;
    virtual ~ZKObject() = default;

    // Objects live in memory from _ZKClassObjectAlloc, placed there by their class constructor.
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void* operator new(size_t) = delete;
    static void operator delete(void* object) { _ZKClassObjectDealloc(object); }

    ZKClass* Class() const { return fClass; }
    ZKClassID ClassID() const { return fClassID; }
    ZKClassQCast QCastMask() const { return fQCastMask; }
    ZKClassID BuiltInAncestorID() const { return fBuiltInAncestorID; }
    // Whether the object is of the class whose own bit is given, or of a subclass; false for 0.
    bool IsKindOf(ZKClassQCast classBit) const {
        return classBit != 0 && (fQCastMask & classBit) == classBit;
    }
    bool IsKindOf(const ZKClass* cls) const {
        return cls != nullptr && (fQCastMask & cls->QCastMask()) == cls->QCastMask();
    }
    // The tree node that owns the object, or null.
    ZKNode* Node() const { return fNode; }
    const ZKContextObject* Context() const { return fContext; }
    uint32_t Options() const { return fOptions; }
    uint32_t Flags() const { return fFlags; }
    int32_t HoldCount() const { return fHoldCount; }
    // The name; the shared empty string while there is none.
    const ZKString& Name() const;
    uint32_t Stamp(unsigned int index) const { return fStamps[index]; }
    // Adds 1 to the stamp: the tree's notifier publishes the edits so.
    void AdvanceStamp(unsigned int index) { ++fStamps[index]; }
    // Whether the stamp differs from the value *seen that a watcher kept; *seen becomes the stamp.
    bool TakeStampChange(unsigned int index, uint32_t* seen) const {
        const bool changed = fStamps[index] != *seen;
        *seen = fStamps[index];
        return changed;
    }
    // Whether the object changed since its document was last saved.
    bool IsModified() const { return fModified != 0; }
    void SetModified(bool modified) { fModified = modified ? 1 : 0; }
    // Sets or clears the flag bits.
    void SetFlags(uint32_t bits, bool on) { fFlags = on ? (fFlags | bits) : (fFlags & ~bits); }
    // A holder keeps the object from deferred deletion until it lets go; each Hold needs one
    // Release.
    void Hold() { ++fHoldCount; }
    void Release() { --fHoldCount; }

    // Gives the object a context; warning 602 when a different one was attached. True.
    bool AttachContextObject(const ZKContextObject* context);
    void DetachContextObject() { fContext = nullptr; }
    // Fixes the object's options (its class does it at initialisation).
    void LowSetupObjectOptions(uint32_t options) { fOptions = options; }

    // The chains over the levels of the object's lineage. Those that return a status stop at
    // the first level that fails and return its status; levels without the slot are passed
    // over.
    //
    // Slot 0, from the root down.
    int kalcInitWithArgs(const ZKArgs& args);
    // Slot 1, from the root down.
    int kalcInitFromFile(const ZKFile& file, unsigned int mode);
    // Slot 2, from the root down.
    int kalcWriteToFile(ZKFile& file) const;
    // Slot 3, from the class up to the root.
    void kalcDelete();
    // Initialisation from a dictionary form: the chain of slot 0 with the arguments "-default",
    // then the properties of the dictionary.
    int kalcInitFromDictionary(const ZKDictionary& dictionary);
    // The dictionary form's properties (not emptied first): the chain of slot 8.
    int kalcWriteToDictionary(ZKDictionary* dictionary) const;
    // Slot 7, from the root down.
    int kalcSetObjectProperties(const ZKDictionary& dictionary);
    // Slot 8, from the root down.
    int kalcGetObjectProperties(ZKDictionary* dictionary) const;
    // One property: slot 7's chain with a dictionary of that key alone.
    int kalcSetObjectProperty(const ZKString& key, const ZKValue& value);
    // One property: slot 8's chain into a new dictionary, then the key's value copied out (its
    // lookup's status when it is missing).
    int kalcGetObjectProperty(const ZKString& key, ZKValue* value) const;
    // Empties the value, then slot 9 of each level from the class up to the root until a level
    // puts a value or fails (its status).
    int kalcGetInstantProperty(const ZKString& key, ZKValue* value) const;

    // Calls through the class's resolved slots.
    //
    // Empties the array and fills it with the child objects (slot 15 with "_object").
    void kallGetChildren(ZTObjectArray<ZKObject>* objects) const;
    void kallGetChildrenOfClass(ZTObjectArray<ZKObject>* objects, ZKClassID id) const;
    // The nearest ancestor's object of the class (slot 14), or null.
    ZKObject* kallGetFirstParentOfClass(ZKClassID id) const;
    bool kallSetName(const ZKString& name, bool onlyIfEmpty);
    const ZKString& kallGetName() const;
    // Performs a command (slot 16) with the arguments split from the formatted text (quotes
    // dropped; "." as decimal point whatever the locale) and an inactive handler: the object
    // cannot change a tree. Its status; −396 without performing anything when a text that "%s"
    // or "%c" inserts holds a double quote or a control character (ZKArgsText.h), logged as "In
    // a command of <ID>, bad parameter: ...".
    int kallExecute(const char* format, ...) ZK_PRINTF_FORMAT(2, 3);
    // The same with arguments made already.
    int kallExecute(const ZKArgs& args);
    // The same with the caller's handler, through which the object may change its tree.
    int kallExecute(ZKHandler& handler, const char* format, ...) ZK_PRINTF_FORMAT(3, 4);
    // Asks for idle calls from the tree's notifier, or gives them up (slot 17): 0, or −1 with
    // the wish cleared outside a tree.
    int kallSetIdling(bool on);
    // One idle call (slot 18).
    void kallIdle();
    // Hands the object a message (slot 19).
    void kallListenToMessage(const ZKMessage& message);
    // The document's working folder (slot 22 with "DocumentWorkingPath"); empty without one.
    ZKFilePath kallGetDocumentWorkingPath() const;

    // The root class has no inspector panel.
    static ZKGUIDesc* BuildInspectorGUIDesc() { return nullptr; }

    // The root class's operations (slots 0 to 23); see the slots' uses in ZKMethodSlots.h.
    //
    // Creates the empty name, sets the stamps to 1, then names the object with the argument
    // "-name:" when there is one.
    int zkmInitWithArgs(const ZKArgs& args);
    // A mode other than 0 creates the name and the stamps as above; then skips 4 reserved bytes
    // and reads the name.
    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    // Writes 4 zero bytes and the name.
    int zkmWriteToFile(ZKFile& file) const;
    // Warns about a held object (708); frees the name.
    void zkmDelete();
    // Null: no children allowed.
    const ZKClass* const* zkmGetAuthoChildClasses() const;
    // False when onlyIfEmpty and the name is not empty, or when the name already is the text;
    // otherwise the name becomes the text: true.
    bool zkmSetName(const ZKString& name, bool onlyIfEmpty);
    const ZKString& zkmGetName() const;
    // A text under "Name" names the object (as slot 5 without onlyIfEmpty); 0.
    int zkmSetObjectProperties(const ZKDictionary& dictionary);
    // Sets "Name" to the name; 0.
    int zkmGetObjectProperties(ZKDictionary* dictionary) const;
    // 0, the value untouched: the root has no instant properties.
    int zkmGetInstantProperty(const ZKString& key, ZKValue* value) const;
    int zkmRandomize(double amount);
    int zkmDraw(const ZGContext& context, const ZKDrawEvent& event) const;
    int zkmEdit(const ZGAffineTransform& transform, ZKEditEvent& event);
    ZGRect zkmGetNaturalBounds() const;
    // The first parent object of the class of the ID; null outside a tree.
    ZKObject* zkmGetFirstParentOfClass(ZKClassID id) const;
    // Empties the array; the children of the class of the ID (none outside a tree).
    void zkmGetChildrenOfClass(ZTObjectArray<ZKObject>* objects, ZKClassID id) const;
    int zkmExecute(ZKHandler& handler, const ZKArgs& args);
    // The wish for idle calls: 0 when it does not change. Otherwise, when the top of the
    // object's node holds an object, flag 0x10 takes the wish and that top object gets 0x40 (the
    // notifier rebuilds its idle list): 0; without one (outside a tree) the wish is cleared: −1.
    int zkmSetIdling(bool on);
    void zkmIdle();
    void zkmListenToMessage(const ZKMessage& message);
    int zkmRenumberExtraNodeIDs(const ZKTreeRenum& renum);
    const unsigned char* zkmGetNStateChanums() const;
    // A document's property; an object that belongs to no document empties the value and logs
    // −788 "An object of class <%s> isn't attached to any document".
    int zkmGetDocumentProperty(const ZKString& key, ZKValue* value) const;
    int zkmInspector(ZKGUIDesc& description, ZKGUIEvent& event);

    // Sets the fields that come from the class record; the class constructor calls it.
    void _SetupClassFields(ZKClass* cls);

protected:
    ZKObject() = default;

private:
    // The node that takes or gives up the object sets and clears its owner field.
    friend class ZKNode;

    ZKClass* fClass = nullptr;
    ZKClassID fClassID = kZKNullClassID;
    ZKClassQCast fQCastMask = kZKNullClassQCast;
    ZKClassID fBuiltInAncestorID = kZKNullClassID;
    ZKNode* fNode = nullptr;
    const ZKContextObject* fContext = nullptr;
    uint32_t fOptions = 0;
    uint32_t fFlags = 0;
    int32_t fHoldCount = 0;
    ZKString* fName = nullptr;
    uint32_t fStamps[kZKObjectStampCount] = {};
    uint8_t fModified = 0;
};

// The class constructor of a concrete class T: allocates the object with its hidden class
// pointer and the class's fields; null when the class is not registered or memory runs out.
// The object's own data is set up by the initialisation chains.
template <class T>
ZKObject* _ZKClassCtorT() {
    ZKClass* cls = T::_Class();
    if (cls == nullptr) return nullptr;
    void* memory = _ZKClassObjectAlloc(cls, sizeof(T));
    if (memory == nullptr) return nullptr;
    T* object = new (memory) T;
    object->_SetupClassFields(_ZKClassObjectGetHiddenClassPtr(object));
    return object;
}

// The null-ended list of the classes, as an object's child-class slot answers it: empty while
// one of them is not registered, and then nothing is kept, so that a list asked for before
// registration does not stay empty for the run; once all are registered, that list for good.
template <class... Classes>
const ZKClass* const* ZKClassListOf() {
    static const ZKClass* const kNone[] = {nullptr};
    if (((Classes::_Class() == nullptr) || ...)) return kNone;
    static const ZKClass* const sClasses[] = {Classes::_Class()..., nullptr};
    return sClasses;
}

// An object of class T (or of the class of the ID, which must be T or derive from it) from an
// argument text formatted as printf does, with a null context; null on failure
// (ZKClass::GetErrorNew tells why), an inserted text that would change the words included
// (ZKClass::NewObjectWithArgs). A registered class of the ID that is not of T's kind is refused
// before anything is constructed, logged as −787 and kept for GetErrorNew (_ZKNewAcceptsKind).

// Whether the class of the ID may make an object of the kind: true for a class of the kind or an
// unknown ID (whose creation fails on its own); otherwise logs −787 "Can't create object, class
// <ID> is not a kind of <kindID>", keeps it for GetErrorNew and gives false. A kind that is not
// registered (null) admits no registered class.
bool _ZKNewAcceptsKind(ZKClassID id, const ZKClass* kind, ZKClassID kindID);
// The object when it is null or of the kind of the class (kindID names it for the log);
// otherwise deletes it through its class, logs −787 "Can't create object, class <ID> is not a
// kind of <kindID>", keeps −787 for GetErrorNew and gives null. A class that is not registered
// (null) has no objects of its kind.
ZKObject* _ZKNewCheckKind(ZKObject* object, const ZKClass* kind, ZKClassID kindID);

template <class T>
T* ZKNew(const char* format, ...) ZK_PRINTF_FORMAT(1, 2);
template <class T>
T* ZKNew(ZKClassID id, const char* format, ...) ZK_PRINTF_FORMAT(2, 3);

template <class T>
T* ZKNew(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    ZKObject* object = ZKClass::NewObjectWithArgs(nullptr, T::_ClassID(), format, arguments);
    va_end(arguments);
    return static_cast<T*>(object);
}

template <class T>
T* ZKNew(ZKClassID id, const char* format, ...) {
    if (!_ZKNewAcceptsKind(id, T::_Class(), T::_ClassID())) return nullptr;
    va_list arguments;
    va_start(arguments, format);
    ZKObject* object = ZKClass::NewObjectWithArgs(nullptr, id, format, arguments);
    va_end(arguments);
    return static_cast<T*>(_ZKNewCheckKind(object, T::_Class(), T::_ClassID()));
}

// An object of class T (or of the class of the ID, of T's kind as ZKNew asks) from an argument
// text as it stands, with a null context: no format, so a "%" is a character and the words are
// the text's own. For texts that are argument texts in themselves (a command's "Args", a
// creation text that a test or a tool wrote); a text from outside never goes into a format.
template <class T>
T* ZKNewWithArgsText(const char* text) {
    return static_cast<T*>(ZKClass::NewObjectWithArgsText(nullptr, T::_ClassID(), text));
}
template <class T>
T* ZKNewWithArgsText(ZKClassID id, const char* text) {
    if (!_ZKNewAcceptsKind(id, T::_Class(), T::_ClassID())) return nullptr;
    ZKObject* object = ZKClass::NewObjectWithArgsText(nullptr, id, text);
    return static_cast<T*>(_ZKNewCheckKind(object, T::_Class(), T::_ClassID()));
}

// Deletes every object of the array through its class, the last first, and empties the array.
void ZKDeletes(ZTObjectArray<ZKObject>* objects);

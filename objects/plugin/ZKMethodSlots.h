#pragma once

#include <bit>
#include <utility>

#include "graphics/geometry/ZGRect.h"
#include "objects/plugin/ZKClass.h"

class ZGContext;
class ZKArgs;
class ZKHandler;
class ZKMessage;
class ZKTreeRenum;
class ZKValue;
struct ZGAffineTransform;
struct ZKDrawEvent;
struct ZKEditEvent;
struct ZKGUIEvent;
template <class T>
class ZTObjectArray;

// The 24 object operations, by slot index. A caller either calls the class's resolved slot or
// runs a chain over every level's declared slot (ZKObject's kalc functions).
enum : unsigned int {
    kZKSlotInitWithArgs = 0,
    kZKSlotInitFromFile = 1,
    kZKSlotWriteToFile = 2,
    kZKSlotDelete = 3,
    kZKSlotGetAuthoChildClasses = 4,
    kZKSlotSetName = 5,
    kZKSlotGetName = 6,
    kZKSlotSetObjectProperties = 7,
    kZKSlotGetObjectProperties = 8,
    kZKSlotGetInstantProperty = 9,
    kZKSlotRandomize = 10,
    kZKSlotDraw = 11,
    kZKSlotEdit = 12,
    kZKSlotGetNaturalBounds = 13,
    kZKSlotGetFirstParentOfClass = 14,
    kZKSlotGetChildrenOfClass = 15,
    kZKSlotExecute = 16,
    kZKSlotSetIdling = 17,
    kZKSlotIdle = 18,
    kZKSlotListenToMessage = 19,
    kZKSlotRenumberExtraNodeIDs = 20,
    kZKSlotGetNStateChanums = 21,
    kZKSlotGetDocumentProperty = 22,
    kZKSlotInspector = 23,
};

// The member-function type of each slot.
template <unsigned int I>
struct ZKSlotSignature;
#define ZK_SLOT_SIGNATURE(index, ...) \
    template <>                       \
    struct ZKSlotSignature<index> {   \
        using Type = __VA_ARGS__;     \
    }
ZK_SLOT_SIGNATURE(kZKSlotInitWithArgs, int(const ZKArgs&));
ZK_SLOT_SIGNATURE(kZKSlotInitFromFile, int(const ZKFile&, unsigned int));
ZK_SLOT_SIGNATURE(kZKSlotWriteToFile, int(ZKFile&) const);
ZK_SLOT_SIGNATURE(kZKSlotDelete, void());
ZK_SLOT_SIGNATURE(kZKSlotGetAuthoChildClasses, const ZKClass* const*() const);
ZK_SLOT_SIGNATURE(kZKSlotSetName, bool(const ZKString&, bool));
ZK_SLOT_SIGNATURE(kZKSlotGetName, const ZKString&() const);
ZK_SLOT_SIGNATURE(kZKSlotSetObjectProperties, int(const ZKDictionary&));
ZK_SLOT_SIGNATURE(kZKSlotGetObjectProperties, int(ZKDictionary*) const);
ZK_SLOT_SIGNATURE(kZKSlotGetInstantProperty, int(const ZKString&, ZKValue*) const);
ZK_SLOT_SIGNATURE(kZKSlotRandomize, int(double));
ZK_SLOT_SIGNATURE(kZKSlotDraw, int(const ZGContext&, const ZKDrawEvent&) const);
ZK_SLOT_SIGNATURE(kZKSlotEdit, int(const ZGAffineTransform&, ZKEditEvent&));
ZK_SLOT_SIGNATURE(kZKSlotGetNaturalBounds, ZGRect() const);
ZK_SLOT_SIGNATURE(kZKSlotGetFirstParentOfClass, ZKObject*(ZKClassID) const);
ZK_SLOT_SIGNATURE(kZKSlotGetChildrenOfClass, void(ZTObjectArray<ZKObject>*, ZKClassID) const);
ZK_SLOT_SIGNATURE(kZKSlotExecute, int(ZKHandler&, const ZKArgs&));
ZK_SLOT_SIGNATURE(kZKSlotSetIdling, int(bool));
ZK_SLOT_SIGNATURE(kZKSlotIdle, void());
ZK_SLOT_SIGNATURE(kZKSlotListenToMessage, void(const ZKMessage&));
ZK_SLOT_SIGNATURE(kZKSlotRenumberExtraNodeIDs, int(const ZKTreeRenum&));
ZK_SLOT_SIGNATURE(kZKSlotGetNStateChanums, const unsigned char*() const);
ZK_SLOT_SIGNATURE(kZKSlotGetDocumentProperty, int(const ZKString&, ZKValue*) const);
ZK_SLOT_SIGNATURE(kZKSlotInspector, int(ZKGUIDesc&, ZKGUIEvent&));
#undef ZK_SLOT_SIGNATURE

// Stores a member function of class T (ZKObject or a class derived from it) as the class's own
// slot I; the signature must be the slot's. False once the class is closed.
template <unsigned int I, class T>
bool ZKDeclareSlot(ZKClass* cls, typename ZKSlotSignature<I>::Type T::*method) {
    using Method = typename ZKSlotSignature<I>::Type ZKObject::*;
    static_assert(sizeof(Method) == sizeof(ZKMethod));
    return cls->DeclareSlot(I, std::bit_cast<ZKMethod>(static_cast<Method>(method)));
}

// Calls a slot I on an object (const for the const operations). The slot must be set.
template <unsigned int I, class Object, class... Args>
decltype(auto) ZKCallSlot(Object* object, const ZKMethod& slot, Args&&... args) {
    using Method = typename ZKSlotSignature<I>::Type ZKObject::*;
    return (object->*std::bit_cast<Method>(slot))(std::forward<Args>(args)...);
}

// Whether a slot is set (its function word is not 0).
inline bool ZKSlotIsSet(const ZKMethod& slot) {
    return slot.IsSet();
}

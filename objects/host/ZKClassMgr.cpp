/*
 * Keeps the object classes in three arrays that each record passes through. Registration appends
 * to fPending. Completion checks the IDs there, sorts the records by ID into fRegistered, removes
 * duplicates, links super classes, then derives lineages and slots, each step relying on the one
 * before. A faulty plug-in record moves to fRejected and the work goes on, while a faulty built-in
 * one makes completion fail and empties the registry. Lookups are binary searches, so fRegistered
 * must stay in ID order from the sort onwards.
 */
#include "objects/host/ZKClassMgr.h"

#include <algorithm>

#include "kernel/system/ZKLog.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKMethodSlots.h"
#include "objects/plugin/ZKObject.h"
#include "objects/plugin/ZKObjectsStatus.h"

ZKClassMgr ZKClassMgr::sShared;

namespace {

constexpr unsigned int kPendingReserve = 20;
constexpr unsigned int kRejectedReserve = 8;

bool LowIsIDCharacter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

int LowLogRegistryClosed() {
    return ZKLogError(kZKErrClassRegistryClosed, "Registering classes stuff is closed");
}

// Deletes a class record with the inspector descriptions bound to it, which would otherwise
// outlive it and serve whatever class keeps its ID.
struct RecordDeleter {
    void operator()(ZKClass* cls) const {
        // The descriptions go first, while the pointer that identifies their class is still valid.
        ZKGUITools::sShared.DeleteInspectorDescsOf(cls);
        delete cls;
    }
};

int LowLogInternalFault() {
    return ZKLogError(kZKErrClassInternal, "Internal classes bad coherency (Fatal Error)");
}

}  // namespace

ZKClassMgr::~ZKClassMgr() {
    // At exit the GUI registry may be gone already: the records alone are freed.
    fRootClass = nullptr;
    fRejected.DeleteAllObjectsWithDeleter();
    fPending.DeleteAllObjectsWithDeleter();
    fRegistered.DeleteAllObjectsWithDeleter();
}

int ZKClassMgr::RegisterBegin() {
    // Calling this twice before the first class is registered still succeeds, since it only
    // reserves capacity.
    if (fCompleted || !fRegistered.empty() || !fPending.empty()) return LowLogRegistryClosed();
    fPending.reserve(kPendingReserve);
    fRejected.reserve(kRejectedReserve);
    return 0;
}

int ZKClassMgr::RegisterClass(const ZKClassInfo& info, bool isPlugin, ZKClass** cls) {
    if (fCompleted || !fRegistered.empty()) {
        *cls = nullptr;
        return LowLogRegistryClosed();
    }
    const uint32_t flags =
        (isPlugin ? kZKClassFlagPlugin : kZKClassFlagBuiltIn) |
        (info.classCtor != nullptr ? kZKClassFlagConcrete : kZKClassFlagAbstract);
    // The bit follows the position among the pending classes: the first gets 1, the third 4. The
    // limit is tested before shifting, because a shift by the full width of the type is undefined;
    // a class past it gets 0, which CheckPendingIDs looks for.
    const size_t count = fPending.size();
    const ZKClassQCast bit = count < kZKClassQCastMaxCount ? ZKClassQCast{1} << count : 0;
    fPending.push_back(new ZKClass(info, flags, bit));
    *cls = fPending.back();
    return 0;
}

// Removing from the end keeps the class bits unique. After a cut back to 5 records, the next class
// takes bit 5 again, which no remaining record holds.
void ZKClassMgr::WithdrawPendingFrom(unsigned int count) {
    while (fPending.size() > count) {
        RecordDeleter()(fPending.back());
        fPending.pop_back();
    }
}

// The pointer is copied before the erase, which shifts the next record into this place. Since
// erasing keeps the order of the rest, GetClassOfID still works in the middle of a pass over
// fRegistered.
void ZKClassMgr::Reject(ZTArray<ZKClass*>* from, unsigned int index) {
    fRejected.push_back((*from)[index]);
    from->erase(from->begin() + index);
}

// After a rejection *index already denotes the following record, so in both cases the calling loop
// goes on without advancing it.
bool ZKClassMgr::Refuse(ZTArray<ZKClass*>* from, unsigned int* index) {
    if ((*from)[*index]->IsPlugin()) {
        Reject(from, *index);
        return true;
    }
    LowLogInternalFault();
    ++*index;
    return false;
}

bool ZKClassMgr::CheckClassID(ZKClassID id, bool isPlugin, ZKString* message) {
    unsigned char bytes[8];
    // Characters are packed from the lowest byte up: 0x6261 gives 'a' then 'b', a valid ID of
    // length 2.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(id >> (8 * i));
    unsigned int length = 0;
    while (length < 8 && bytes[length] != 0) ++length;
    const ZKString shown = ZKClassIDToString(id);
    const char* text = shown.c_str();
    if (bytes[0] == '_' && isPlugin) {
        message->Assignf("ID <%s> is reserved", text);
    } else if (!std::all_of(bytes + (bytes[0] == '_' ? 1 : 0), bytes + length, LowIsIDCharacter)) {
        // The order of the tests decides the message: 'a', 0, 'b' has length 1 but is reported for
        // its null, not as too short. The null ID passes the tests up to the length and fails
        // there. At most seven characters fit, as an ID that fills all eight bytes is refused.
        message->Assignf("ID <%s> contains a bad character", text);
    } else if (length == 8 ||
               !std::all_of(bytes + length, bytes + 8, [](unsigned char b) { return b == 0; })) {
        message->Assignf("ID <%s> contains a null character", text);
    } else if (length < 2) {
        message->Assignf("ID <%s> is too short (2 chars min)", text);
    } else {
        return true;
    }
    return false;
}

// The return value turns false only for a built-in class, yet both loops run to their end so that
// every faulty class is logged.
bool ZKClassMgr::CheckPendingIDs(bool tooMany) {
    bool sound = true;
    for (unsigned int i = 0; i < fPending.size();) {
        ZKClass* cls = fPending[i];
        ZKString message;
        if (CheckClassID(cls->ClassID(), cls->IsPlugin(), &message)) {
            ++i;
            continue;
        }
        ZKLogError(kZKErrClassBadID, "In class <%s>, %s", cls->ClassName().c_str(),
                   message.c_str());
        sound &= Refuse(&fPending, &i);
    }
    if (!tooMany) return sound;
    // Only records without a class bit are refused, so a registry filled exactly to the limit
    // loses nothing. Rejections in the first loop free no bits: a class registered past the limit
    // is refused even if the count has dropped below it.
    for (unsigned int i = 0; i < fPending.size();) {
        ZKClass* cls = fPending[i];
        if (cls->OwnQCastBit() != 0) {
            ++i;
            continue;
        }
        ZKLogError(kZKErrClassTooMany, "Too many classes");
        sound &= Refuse(&fPending, &i);
    }
    return sound;
}

// Relies on the sort by ID, which puts equal IDs side by side. After a rejection i stays, so a
// third class with the same ID is compared with the survivor.
bool ZKClassMgr::DropDuplicates() {
    bool sound = true;
    for (unsigned int i = 0; i + 1 < fRegistered.size();) {
        const ZKClass* first = fRegistered[i];
        const ZKClass* second = fRegistered[i + 1];
        if (first->ClassID() != second->ClassID()) {
            ++i;
            continue;
        }
        ZKLogError(kZKErrClassDuplicate, "Classes <%s> and <%s> has the same unique ID <%s>",
                   first->ClassName().c_str(), second->ClassName().c_str(),
                   ZKClassIDToString(first->ClassID()).c_str());
        // The later registration loses if it is a plug-in class. Otherwise a plug-in class that
        // came first gives way to the built-in one.
        if (second->IsPlugin()) {
            Reject(&fRegistered, i + 1);
        } else if (first->IsPlugin()) {
            Reject(&fRegistered, i);
        } else {
            LowLogInternalFault();
            sound = false;
            ++i;
        }
    }
    return sound;
}

bool ZKClassMgr::ReachesRoot(const ZKClass* cls) const {
    // A chain longer than the number of classes has met a class twice: a cycle that the root
    // never ends.
    for (size_t steps = 0; cls != nullptr && steps <= fRegistered.size(); ++steps) {
        if (cls == fRootClass) return true;
        // Goes by ID rather than by fSuperClass, which LinkSuperClasses is still filling in.
        cls = GetClassOfID(cls->SuperClassID());
    }
    return false;
}

// A class is linked only if the whole chain above it reaches the root, so the order of the records
// doesn't matter. If A derives from B and B from an unknown class, both are refused, whichever
// comes first. After a rejection the pass is repeated over the remaining classes, until one
// removes nothing.
bool ZKClassMgr::LinkSuperClasses() {
    bool removed = true;
    while (removed) {
        removed = false;
        bool sound = true;
        for (unsigned int i = 0; i < fRegistered.size();) {
            ZKClass* cls = fRegistered[i];
            if (cls == fRootClass) {
                // The null link ends the upward walk in LinkLineages; the super-class ID of the
                // root is not looked at.
                cls->fSuperClass = nullptr;
                ++i;
                continue;
            }
            ZKClass* super = GetClassOfID(cls->SuperClassID());
            if (super != nullptr && ReachesRoot(super)) {
                cls->fSuperClass = super;
                ++i;
                continue;
            }
            ZKLogError(kZKErrClassNoSuper, "In class <%s>, super-class <%s> is unknown",
                       cls->ClassName().c_str(), ZKClassIDToString(cls->SuperClassID()).c_str());
            if (Refuse(&fRegistered, &i)) {
                removed = true;
            } else {
                sound = false;
            }
        }
        if (!sound) return false;
    }
    return true;
}

// Walks up from each class, then reverses the list so that the root is at index 0 and the class
// itself at index fDepth. For a plug-in class with bit 32 under a built-in class with bit 4 under
// the root with bit 1, the depth is 2 and the mask 37.
void ZKClassMgr::LinkLineages() {
    for (ZKClass* cls : fRegistered) {
        cls->fLineage.clear();
        cls->fQCastMask = 0;
        cls->fBuiltInAncestorID = kZKNullClassID;
        for (ZKClass* level = cls; level != nullptr; level = level->fSuperClass) {
            cls->fLineage.push_back(level);
            cls->fQCastMask |= level->fOwnQCastBit;
            // The nearest built-in level wins, and a built-in class is its own ancestor here.
            if (cls->fBuiltInAncestorID == kZKNullClassID && !level->IsPlugin()) {
                cls->fBuiltInAncestorID = level->fClassID;
            }
        }
        std::reverse(cls->fLineage.begin(), cls->fLineage.end());
        cls->fDepth = static_cast<int32_t>(cls->fLineage.size()) - 1;
    }
}

void ZKClassMgr::ResolveSlots() {
    // By depth, so that every super class is complete before its subclasses.
    ZTArray<ZKClass*> byDepth = fRegistered;
    // Sorting a copy leaves fRegistered in ID order.
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const ZKClass* a, const ZKClass* b) { return a->fDepth < b->fDepth; });
    for (ZKClass* cls : byDepth) {
        for (unsigned int slot = 0; slot < kZKClassSlotCount; ++slot) {
            cls->fResolvedSlots[slot] = cls->fDeclaredSlots[slot];
            // Slots from kZKObjectSlotCount on are not inherited: they keep what the class
            // declared, set or not.
            if (slot >= kZKObjectSlotCount || ZKSlotIsSet(cls->fDeclaredSlots[slot])) continue;
            if (cls->fSuperClass != nullptr) {
                // One step up is enough, as the super class's resolved entry already holds the
                // method of its nearest ancestor that declares one.
                cls->fResolvedSlots[slot] = cls->fSuperClass->fResolvedSlots[slot];
            } else {
                ZKLogWarning(kZKWarnClassRootSlotMissing,
                             "In class ZKObject, method with index %u is not defined", slot);
            }
        }
    }
    const ZKMethod& rootEdit = fRootClass->fResolvedSlots[kZKSlotEdit];
    for (ZKClass* cls : fRegistered) {
        // Resolved slots are compared, so a class that inherits another edit method from a class
        // between it and the root gets the flag too.
        if (cls->fResolvedSlots[kZKSlotEdit] != rootEdit) {
            cls->fFlags |= kZKClassFlagOwnEdit;
        } else {
            cls->fFlags &= ~kZKClassFlagOwnEdit;
        }
    }
}

int ZKClassMgr::RegisterComplete(ZKStringArray* unloadedNames) {
    if (fCompleted || !fRegistered.empty()) return LowLogRegistryClosed();
    // Set before any check, so a failed completion closes the registry as well.
    fCompleted = true;
    const bool tooMany = fPending.size() >= kZKClassQCastMaxCount;
    bool sound = CheckPendingIDs(tooMany);
    if (sound) {
        // If the ID check failed, the records are still in fPending, where Terminate finds them.
        fRegistered.swap(fPending);
        // Stability keeps classes with equal IDs in registration order, on which the choice in
        // DropDuplicates depends.
        std::stable_sort(
            fRegistered.begin(), fRegistered.end(),
            [](const ZKClass* a, const ZKClass* b) { return a->ClassID() < b->ClassID(); });
        sound = DropDuplicates();
    }
    if (sound) {
        // Looked up after the duplicates are gone, so that the pointer denotes the record that was
        // kept.
        fRootClass = GetClassOfID(ZKObject::_ClassID());
        sound = LinkSuperClasses();
    }
    if (sound) {
        LinkLineages();
        ResolveSlots();
        for (ZKClass* cls : fRegistered) cls->fFlags |= kZKClassFlagClosed;
    }
    if (unloadedNames != nullptr) {
        // The names must be read before the records are deleted below; they are reported even when
        // completion fails.
        for (const ZKClass* cls : fRejected) unloadedNames->push_back(cls->ClassName());
    }
    fRejected.DeleteAllObjectsWithDeleter<RecordDeleter>();
    if (sound) return 0;
    Terminate();
    return kZKErrClassInternal;
}

ZKClass* ZKClassMgr::GetClassOfID(ZKClassID id) const {
    if (id == kZKNullClassID) return nullptr;
    auto it =
        std::lower_bound(fRegistered.begin(), fRegistered.end(), id,
                         [](const ZKClass* cls, ZKClassID key) { return cls->ClassID() < key; });
    // The search stops at the first ID not below the key, which may be a larger one: with 3, 7 and
    // 9 registered, 5 stops at 7 and yields null.
    return it != fRegistered.end() && (*it)->ClassID() == id ? *it : nullptr;
}

void ZKClassMgr::GetClassCollection(ZKClassArray* classes, const ZKClass* base,
                                    unsigned int flags) const {
    classes->clear();
    classes->reserve(fRegistered.size() / 2);
    // Without a base the result is empty, not the whole registry.
    if (base == nullptr) return;
    for (const ZKClass* cls : fRegistered) {
        if (cls->IsKindOf(base) && cls->HasFlags(flags)) classes->push_back(cls);
    }
}

// fCompleted is left as it is: a registry that has completed stays closed, and one that has not
// can start again, empty.
void ZKClassMgr::Terminate() {
    fRootClass = nullptr;
    fRejected.DeleteAllObjectsWithDeleter<RecordDeleter>();
    fPending.DeleteAllObjectsWithDeleter<RecordDeleter>();
    fRegistered.DeleteAllObjectsWithDeleter<RecordDeleter>();
}

#pragma once

#include "kernel/containers/ZTArray.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"
#include "objects/plugin/ZKClass.h"

class ZKClassArray;

// The registry of object classes. Registration is open until RegisterComplete, which checks every
// class, drops faulty plug-in classes, links each class to its super class, computes the class
// masks, lineages and resolved slots, and closes the records; a fault in a built-in class fails
// the whole class system. A registry registers once in its life: after completion (successful
// or not) it refuses every further registration with −798, since entry procedures set their
// classes up only once per process. Afterwards it answers lookups until Terminate.
//
// The registry owns every record it holds. Main thread only.
class ZKClassMgr {
public:
    ZKClassMgr() = default;
    // Deletes the records still held (not their descriptions: at exit the GUI registry may be
    // gone already).
    ~ZKClassMgr();
    ZKClassMgr(const ZKClassMgr&) = delete;
    ZKClassMgr& operator=(const ZKClassMgr&) = delete;

    // −798 when classes are registered or pending, or the registry has completed once;
    // otherwise 0.
    int RegisterBegin();
    // Creates the record of the information (flag 0x80 for a plug-in, else 0x40; 0x20 with a
    // constructor, else 0x10) with the next class bit (none from the 65th class on), appends it
    // to the pending classes and stores it in *cls. −798 (*cls null) once completed.
    int RegisterClass(const ZKClassInfo& info, bool isPlugin, ZKClass** cls);
    // Deletes the classes registered after the first count pending ones: those whose entry
    // procedure failed after setting them up, with their inspector descriptions.
    void WithdrawPendingFrom(unsigned int count);
    unsigned int PendingCount() const { return static_cast<unsigned int>(fPending.size()); }
    // Completes registration; the class names of the rejected plug-in classes are appended to
    // *unloadedNames (when given), each once, in order of rejection, and the rejected classes are
    // deleted with their inspector descriptions. 0, or −799 when a built-in
    // class is faulty (nothing stays registered then), or −798 when already completed.
    int RegisterComplete(ZKStringArray* unloadedNames);

    // The root class "_object" once registration has completed; null before and after
    // Terminate.
    ZKClass* GetTopClass() const { return fRootClass; }
    // The registered class of the ID; null for the null ID or before completion.
    ZKClass* GetClassOfID(ZKClassID id) const;
    // Empties the array; with a base, appends in registry order every registered class of the
    // base's kind whose flags hold every bit of flags.
    void GetClassCollection(ZKClassArray* classes, const ZKClass* base, unsigned int flags) const;
    // The registered classes, sorted by ID.
    const ZTArray<ZKClass*>& RegisteredClasses() const { return fRegistered; }

    // Whether the ID may name a class (a plug-in class when isPlugin); otherwise false with the
    // reason in *message.
    static bool CheckClassID(ZKClassID id, bool isPlugin, ZKString* message);

    // Deletes every record, the last first, with its inspector descriptions; the root class
    // becomes null.
    void Terminate();

    // Does nothing.
    void DebugPrint() const {}

    // The application's registry.
    static ZKClassMgr sShared;

private:
    // Moves a class to the rejected ones, keeping the order of the others.
    void Reject(ZTArray<ZKClass*>* from, unsigned int index);
    // A faulty class at *index: a plug-in class is rejected (true); a built-in class stays, the
    // fault is logged as fatal and *index moves past it (false).
    bool Refuse(ZTArray<ZKClass*>* from, unsigned int* index);
    // Completion steps; each returns false when a built-in class is faulty.
    bool CheckPendingIDs(bool tooMany);
    bool DropDuplicates();
    bool LinkSuperClasses();
    // Whether the chain of super classes of cls reaches the root class.
    bool ReachesRoot(const ZKClass* cls) const;
    void LinkLineages();
    void ResolveSlots();

    ZKClass* fRootClass = nullptr;
    ZTArray<ZKClass*> fRegistered;
    ZTArray<ZKClass*> fPending;
    ZTArray<ZKClass*> fRejected;
    bool fCompleted = false;
};

#pragma once

#include "kernel/containers/ZTArray.h"
#include "kernel/containers/ZTNumberArray.h"
#include "kernel/containers/ZTObjectArray.h"
#include "kernel/text/ZKString.h"
#include "objects/plugin/ZKClassID.h"

class ZKClass;
class ZKObject;

// An array of class IDs.
using ZKClassIDArray = ZTNumberArray<ZKClassID>;

// An ordered array of class records; it does not own them. Indexes are unsigned 32-bit,
// 0xFFFFFFFF for nothing found.
class ZKClassArray : public ZTArray<const ZKClass*> {
public:
    using ZTArray<const ZKClass*>::ZTArray;

    // The first entry that is the class: true and its index, or false and 0xFFFFFFFF; a null
    // class gives false and leaves *index alone. index may be null.
    bool FindClass(const ZKClass* cls, unsigned int* index) const;
    // The first entry with the ID; the null ID is never found.
    bool FindClassByID(ZKClassID id, unsigned int* index) const;
    // Ascending by user name (byte order), or by ID as unsigned numbers; not stable.
    void SortByUserName();
    void SortByID();
    // The deepest class of which every non-null entry is a kind: the root class for an empty
    // array or one of null entries; null while registration is not complete.
    const ZKClass* GetCommonBaseClass() const;

    // Empties ids and appends the ID of every entry (a null entry gives the null ID, or is left
    // out with skipNull, which then makes the result false).
    bool GrabClassIDs(ZKClassIDArray* ids, bool skipNull) const;
    // Empties the array and appends the registered class of each ID (an unknown ID gives a null
    // entry, or is left out with skipUnknown, which then makes the result false).
    bool FillWithClassIDs(const ZKClassIDArray& ids, bool skipUnknown);
    // The IDs as one text, each followed by "; ", the last character then removed
    // ("_layer; _lyGrup;"); null entries as in GrabClassIDs.
    bool GrabAsStringList(ZKString* text, bool skipNull) const;
    // The text split at "," and ";" (pieces trimmed), each piece's first seven characters taken
    // as an ID and looked up as in FillWithClassIDs; an empty last piece names no class.
    bool FillWithStringList(const ZKString& text, bool skipUnknown);
};

// Over arrays of objects, which they do not own.
//
// The common base class of the classes of the non-null objects (as ZKClassArray's).
const ZKClass* ZTObjectArray_GetCommonBaseClass(const ZTObjectArray<ZKObject>& objects);
// Empties classes and appends the distinct classes of the non-null objects in order of first
// appearance.
void ZTObjectArray_GrabClasses(const ZTObjectArray<ZKObject>& objects, ZKClassArray* classes);
// Empties out; for a class, appends in order every non-null object of it or of a subclass.
void ZTObjectArray_GrabObjectsOfClass(const ZTObjectArray<ZKObject>& objects,
                                      ZTObjectArray<ZKObject>* out, const ZKClass* cls);

/*
 * Searches, sorts and converts lists of borrowed class records, and finds the deepest common
 * ancestor of a set of classes. Text passes through an ID array in both directions, so the string
 * functions take their null and unknown handling from the ID functions. The common base search is
 * one template, fed with classes either from a class array or from the objects of an object array.
 */
#include "objects/plugin/ZKClassArray.h"

#include <algorithm>

#include "kernel/text/ZKStringArray.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKObject.h"

namespace {

// The deepest class of which every class the source gives is a kind; next() gives the classes
// in turn (null entries included) and false at the end.
template <class Next>
const ZKClass* LowCommonBaseClass(Next next) {
    const ZKClass* root = ZKClass::GetTopClass();
    if (root == nullptr) return nullptr;
    const ZKClass* base = nullptr;
    const ZKClass* cls;
    // The candidate starts as the first non-null class and only moves up, so one pass is enough.
    // With A and B both directly under P, A is the candidate, B is not a kind of A, and the
    // candidate becomes P; a later subclass of P leaves it there. Reaching the root ends the
    // climbing.
    while (next(&cls)) {
        if (cls == nullptr) continue;
        if (base == nullptr) {
            base = cls;
            continue;
        }
        while (base != root && base != nullptr && !cls->IsKindOf(base)) base = base->SuperClass();
    }
    return base != nullptr ? base : root;
}

}  // namespace

bool ZKClassArray::FindClass(const ZKClass* cls, unsigned int* index) const {
    if (cls == nullptr) return false;
    return Find(cls, index);
}

bool ZKClassArray::FindClassByID(ZKClassID id, unsigned int* index) const {
    if (id == kZKNullClassID) {
        if (index != nullptr) *index = kZKNotFound;
        return false;
    }
    // Null entries are tested before the ID is read, since FillWithClassIDs can store them.
    return FindIf([id](const ZKClass* cls) { return cls != nullptr && cls->ClassID() == id; },
                  index);
}

void ZKClassArray::SortByUserName() {
    // Both records are dereferenced, so the array must hold no null entry here; the same goes for
    // SortByID.
    std::sort(begin(), end(), [](const ZKClass* a, const ZKClass* b) {
        return a->UserName().Compare(b->UserName()) < 0;
    });
}

void ZKClassArray::SortByID() {
    // The last character weighs most: "ba" (0x6162) comes before "ab" (0x6261).
    std::sort(begin(), end(),
              [](const ZKClass* a, const ZKClass* b) { return a->ClassID() < b->ClassID(); });
}

const ZKClass* ZKClassArray::GetCommonBaseClass() const {
    size_t i = 0;
    return LowCommonBaseClass([this, &i](const ZKClass** cls) {
        if (i == size()) return false;
        *cls = (*this)[i++];
        return true;
    });
}

bool ZKClassArray::GrabClassIDs(ZKClassIDArray* ids, bool skipNull) const {
    ids->clear();
    bool complete = true;
    for (const ZKClass* cls : *this) {
        if (cls == nullptr && skipNull) {
            complete = false;
            continue;
        }
        // Without skipNull the IDs stay index for index with the entries.
        ids->push_back(cls != nullptr ? cls->ClassID() : kZKNullClassID);
    }
    return complete;
}

bool ZKClassArray::FillWithClassIDs(const ZKClassIDArray& ids, bool skipUnknown) {
    clear();
    bool complete = true;
    for (ZKClassID id : ids) {
        const ZKClass* cls = ZKClassOfID(id);
        if (cls == nullptr && skipUnknown) {
            complete = false;
            continue;
        }
        push_back(cls);
    }
    return complete;
}

bool ZKClassArray::GrabAsStringList(ZKString* text, bool skipNull) const {
    text->Clear();
    ZKClassIDArray ids;
    const bool complete = GrabClassIDs(&ids, skipNull);
    for (ZKClassID id : ids) text->Append(ZKClassIDToString(id)).Append("; ");
    // Drops only the final space, so the text still ends in ";".
    text->RemoveLastChars(1);
    return complete;
}

bool ZKClassArray::FillWithStringList(const ZKString& text, bool skipUnknown) {
    ZKClassIDArray ids;
    for (const ZKString& piece : text.SplitToArray()) ids.push_back(ZKClassIDFromText(piece));
    return FillWithClassIDs(ids, skipUnknown);
}

const ZKClass* ZTObjectArray_GetCommonBaseClass(const ZTObjectArray<ZKObject>& objects) {
    size_t i = 0;
    return LowCommonBaseClass([&objects, &i](const ZKClass** cls) {
        if (i == objects.size()) return false;
        const ZKObject* object = objects[i++];
        *cls = object != nullptr ? object->Class() : nullptr;
        return true;
    });
}

void ZTObjectArray_GrabClasses(const ZTObjectArray<ZKObject>& objects, ZKClassArray* classes) {
    classes->clear();
    for (const ZKObject* object : objects) {
        if (object != nullptr) classes->PushUniqueItem(object->Class());
    }
}

void ZTObjectArray_GrabObjectsOfClass(const ZTObjectArray<ZKObject>& objects,
                                      ZTObjectArray<ZKObject>* out, const ZKClass* cls) {
    // out must be a different array from objects, because it is emptied before objects is read.
    out->clear();
    if (cls == nullptr) return;
    for (ZKObject* object : objects) {
        if (object != nullptr && object->IsKindOf(cls)) out->push_back(object);
    }
}

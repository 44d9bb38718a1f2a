/*
 * Implements class set-up and the life cycle of objects: creation from arguments, file, dictionary
 * or another object, writing, re-reading and deletion. The creating functions share one path:
 * LowConstruct makes the bare object and attaches its context, an initialisation chain fills it,
 * and LowInitFailed disposes of it if the chain fails. They report failure as a null object plus a
 * status in sErrorNew, whereas the writing and re-reading functions return their status directly.
 * File records begin with two class IDs whose order must agree between the writer and both
 * readers.
 */
#include "objects/host/ZKClassKernel.h"

#include <bit>
#include <cstring>

#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/plugin/ZKArgsText.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKObject.h"
#include "objects/plugin/ZKObjectsStatus.h"

// One status shared by all creations, so the next creation overwrites it. It must be read right
// after the creating call it concerns.
int ZKClassKernel::sErrorNew = 0;

namespace {

// The key of the class ID in the dictionary form.
const ZKString kKeyClass("Class");

int LowLogClassClosed(const ZKClass* cls) {
    return ZKLogError(kZKErrClassClosed, "Class <%s> is already inited", cls->ClassName().c_str());
}

}  // namespace

int ZKClassKernel::ClassSetup(const ZKClassInfo& info, unsigned int external, ZKClass** cls) {
    return ZKClassMgr::sShared.RegisterClass(info, external != 0, cls);
}

int ZKClassKernel::SetClassName(ZKClass* cls, const ZKString& name, const ZKString& plural) {
    if (cls == nullptr) return kZKErrGeneric;
    if (cls->IsClosed()) return LowLogClassClosed(cls);
    cls->fUserName = name;
    // Without a plural of its own a class gets the name plus "s": "Marker" becomes "Markers".
    // Irregular plurals have to be passed in.
    cls->fUserPluralName = plural.IsEmpty() ? name + "s" : plural;
    return 0;
}

int ZKClassKernel::SetClassComments(ZKClass* cls, const ZKString& comments) {
    if (cls == nullptr) return kZKErrGeneric;
    if (cls->IsClosed()) return LowLogClassClosed(cls);
    cls->fComments = comments;
    return 0;
}

int ZKClassKernel::AddInspectorGUIDesc(ZKClass* cls, ZKGUIDesc* description) {
    if (cls == nullptr) return kZKErrGeneric;
    if (cls->IsClosed()) return LowLogClassClosed(cls);
    if (description == nullptr || description->Mirror() == nullptr) return kZKErrGeneric;
    return description->Mirror()->SetInspectorAssocClass(cls);
}

ZKClass* ZKClassKernel::GetTopClass() {
    return ZKClassMgr::sShared.GetTopClass();
}

ZKClass* ZKClassKernel::GetClassOfID(ZKClassID id) {
    return ZKClassMgr::sShared.GetClassOfID(id);
}

void ZKClassKernel::GetClassCollection(ZKClassArray* classes, const ZKClass* base,
                                       unsigned int flags) {
    ZKClassMgr::sShared.GetClassCollection(classes, base, flags);
}

// Each failure here sets sErrorNew, but success leaves the old value standing, since the object is
// not initialised yet. The caller must therefore clear the status once its chain has succeeded.
ZKObject* ZKClassKernel::LowConstruct(const ZKContextObject* context, ZKClassID id) {
    const ZKClass* cls = ZKClassMgr::sShared.GetClassOfID(id);
    const ZKString idText = ZKClassIDToString(id);
    if (cls == nullptr) {
        sErrorNew = ZKLogError(kZKErrObjUnknownClass, "Can't create object, class <%s> is unknown",
                               idText.c_str());
        return nullptr;
    }
    if (cls->ClassCtor() == nullptr) {
        sErrorNew = ZKLogError(kZKErrObjAbstract, "Can't create object, class <%s> is abstract",
                               idText.c_str());
        return nullptr;
    }
    ZKObject* object = cls->ClassCtor()();
    if (object == nullptr) {
        sErrorNew =
            ZKLogError(kZKErrGeneric, "Can't create object, class <%s> gave none", idText.c_str());
        return nullptr;
    }
    // The context is attached before any initialisation chain runs, so the chain can already rely
    // on it.
    object->AttachContextObject(context);
    return object;
}

ZKObject* ZKClassKernel::LowInitFailed(ZKObject* object, int err) {
    ZKLogWarning(kZKWarnObjCantInit, "Can't init object of class <%s>",
                 ZKClassIDToString(object->ClassID()).c_str());
    DeleteObject(object);
    // Stored last, so that a status set by code running during the deletion cannot replace the
    // failure being reported.
    sErrorNew = err;
    return nullptr;
}

ZKObject* ZKClassKernel::NewObjectWithArgs(const ZKContextObject* context, ZKClassID id,
                                           const char* format, va_list arguments) {
    ZKString formatted;
    const ZKString where = ZKString("the creation text of <") + ZKClassIDToString(id) + ">";
    if (int err = ZKArgsTextFormatv(&formatted, where.c_str(), format, arguments)) {
        sErrorNew = err;
        return nullptr;
    }
    return LowNewWithArgs(context, id, formatted);
}

// The text bypasses the formatter, so a percent sign in it is plain text. Use this entry for text
// that was not written as a format.
ZKObject* ZKClassKernel::NewObjectWithArgsText(const ZKContextObject* context, ZKClassID id,
                                               const char* text) {
    return LowNewWithArgs(context, id, ZKString(text != nullptr ? text : ""));
}

ZKObject* ZKClassKernel::LowNewWithArgs(const ZKContextObject* context, ZKClassID id,
                                        const ZKString& arguments) {
    ZKObject* object = LowConstruct(context, id);
    if (object == nullptr) return nullptr;
    // The chain expects the class ID in front of the arguments: for an ID text "ABCD" and
    // arguments "-w 5" it receives "ABCD -w 5". With no arguments the blank after the ID remains.
    ZKString text = ZKClassIDToString(id);
    text.Append(" ");
    text.Append(arguments);
    if (int err = object->kalcInitWithArgs(ZKArgs(text, true))) return LowInitFailed(object, err);
    object->kallSetName(object->Class()->UserName(), true);
    sErrorNew = 0;
    return object;
}

ZKObject* ZKClassKernel::NewObjectFromFile(const ZKContextObject* context, const ZKFile& file,
                                           unsigned int mode) {
    ZKClassID ancestorID = kZKNullClassID;
    ZKClassID id = kZKNullClassID;
    // The ancestor ID is read only to move past it; the class to construct comes from the second
    // ID. Swapping the two reads would create an object of the ancestor's class instead.
    if (int err = ZKFileReadZKClassID(file, &ancestorID)) {
        sErrorNew = err;
        return nullptr;
    }
    if (int err = ZKFileReadZKClassID(file, &id)) {
        sErrorNew = err;
        return nullptr;
    }
    ZKObject* object = LowConstruct(context, id);
    if (object == nullptr) return nullptr;
    if (int err = object->kalcInitFromFile(file, mode)) return LowInitFailed(object, err);
    sErrorNew = 0;
    return object;
}

ZKObject* ZKClassKernel::NewObjectFromDictionary(const ZKContextObject* context,
                                                 const ZKDictionary& dictionary) {
    ZKObject* object = LowConstruct(context, ZKValueGetasZKClassID(dictionary.GetValue(kKeyClass)));
    if (object == nullptr) return nullptr;
    if (int err = object->kalcInitFromDictionary(dictionary)) return LowInitFailed(object, err);
    sErrorNew = 0;
    return object;
}

// Copies by way of the file form, so the new object receives what the source's class writes to a
// record and nothing else. State kept out of the record is not carried over. The memory stream
// lives only for this call, so the copy must not hold on to it.
ZKObject* ZKClassKernel::NewObjectFromOriginal(const ZKContextObject* context,
                                               const ZKObject* source) {
    if (source == nullptr) {
        sErrorNew = kZKErrGeneric;
        return nullptr;
    }
    ZKFile stream(kZKFileMemory);
    int err = stream.CreateForReadWrite();
    if (err == 0) err = WriteObjectToFile(source, stream);
    // Writing leaves the position at the end of the record; without going back to 0 the reader
    // would find no IDs.
    if (err == 0) err = stream.SetPos(0);
    if (err != 0) {
        sErrorNew = err;
        return nullptr;
    }
    return NewObjectFromFile(context, stream, 3);
}

int ZKClassKernel::WriteObjectToFile(const ZKObject* object, ZKFile& file) {
    if (object == nullptr) return kZKErrGeneric;
    // Both identifiers in one write, in their file form: the eight bytes in memory order.
    static_assert(sizeof(ZKClassID) == 8 && std::endian::native == std::endian::little);
    const ZKClassID ancestor = object->BuiltInAncestorID(), own = object->ClassID();
    // The fast path fills room inside the file's buffer; when none is given, an ordinary write
    // takes over and reports its own errors. Both give the same 16 bytes: the ancestor ID at 0 to
    // 7, the object's own ID at 8 to 15.
    if (unsigned char* room = file.TakeWriteRoom(2 * sizeof(ZKClassID))) {
        std::memcpy(room, &ancestor, sizeof ancestor);
        std::memcpy(room + sizeof ancestor, &own, sizeof own);
    } else {
        const ZKClassID ids[2] = {ancestor, own};
        if (int err = file.Write(ids, sizeof ids)) return err;
    }
    return object->kalcWriteToFile(file);
}

int ZKClassKernel::WriteObjectToDictionary(const ZKObject* object, ZKDictionary& dictionary) {
    if (object == nullptr) return kZKErrGeneric;
    if (int err = dictionary.SetValue(kKeyClass, ZKValueSetasZKClassID(object->ClassID()))) {
        return err;
    }
    return object->kalcWriteToDictionary(&dictionary);
}

int ZKClassKernel::ReinitObjectFromFile(ZKObject* object, const ZKFile& file) {
    if (object == nullptr) return kZKErrGeneric;
    ZKClassID ancestorID = kZKNullClassID;
    ZKClassID id = kZKNullClassID;
    int err = ZKFileReadZKClassID(file, &ancestorID);
    if (err == 0) err = ZKFileReadZKClassID(file, &id);
    // The IDs are compared before the chain runs, so a record of another class leaves the object
    // as it was. A chain that fails midway may already have changed it. Unlike the creating
    // functions, this one neither deletes the object nor touches sErrorNew.
    if (err == 0 && (ancestorID != object->BuiltInAncestorID() || id != object->ClassID())) {
        err = kZKErrGeneric;
    }
    if (err == 0) err = object->kalcInitFromFile(file, 0);
    if (err == 0) return 0;
    // The ID shown is the one read from the file, not the object's; it is still the null ID if
    // reading stopped before it.
    ZKLogWarning(kZKWarnObjCantReinit, "Can't reinit object of class <%s>",
                 ZKClassIDToString(id).c_str());
    return err;
}

// Deletion has two steps: kalcDelete runs while the object is whole, then the class record's
// destructor function, the counterpart of the ClassCtor used in LowConstruct, disposes of it. The
// class is fetched from the object after the first step, so kalcDelete must leave the object
// itself alive.
void ZKClassKernel::DeleteObject(ZKObject* object) {
    if (object == nullptr) return;
    object->kalcDelete();
    object->Class()->ClassDtor()(object);
}

int ZKClassKernel::GetErrorNew() {
    return sErrorNew;
}

void ZKClassKernel::SetErrorNew(int status) {
    sErrorNew = status;
}

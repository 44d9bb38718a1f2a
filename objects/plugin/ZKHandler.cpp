/*
 * Carries an object's edits of the document tree to the host, which works through a mirror created
 * in the constructor and kept in fMirror. Requests pick a member of the host's handler table;
 * those returning a value also supply a fallback. Single-object requests are wrapped in an array
 * and take the same path as the array versions.
 */
#include "objects/plugin/ZKHandler.h"

#include "kernel/system/ZKStatus.h"
#include "objects/plugin/ZKMirrorCall.h"

namespace {

// The objects of a single-object request: none for a null object.
ZTObjectArray<ZKObject> LowOne(ZKObject* object) {
    ZTObjectArray<ZKObject> objects;
    if (object != nullptr) objects.push_back(object);
    return objects;
}

}  // namespace

ZKHandler::ZKHandler(WKTreeHandler* treeHandler) {
    // Without the table or its entry, fMirror keeps the null initializer from the class.
    if (gZKHandlerWrap != nullptr && gZKHandlerWrap->mirrorConstructor != nullptr) {
        fMirror = gZKHandlerWrap->mirrorConstructor(this, treeHandler);
    }
}

ZKHandler::~ZKHandler() {
    if (gZKHandlerWrap != nullptr && gZKHandlerWrap->mirrorDestructor != nullptr) {
        // The host receives the handler, not fMirror, so the handler's members must still be
        // intact here.
        gZKHandlerWrap->mirrorDestructor(this);
    }
}

bool ZKHandler::IsActive() const {
    return ZKMirrorCall(gZKHandlerWrap, fMirror, &ZKHandlerTable::isActive, false);
}

void ZKHandler::SetActionName(const ZKString& name) {
    ZKMirrorCallVoid(gZKHandlerWrap, fMirror, &ZKHandlerTable::setActionName, name);
}

const ZKString& ZKHandler::ActionName() const {
    // The result is a reference, so the fallback must be an object that outlives this call.
    return ZKMirrorCall(gZKHandlerWrap, fMirror, &ZKHandlerTable::actionName, kZKNullString);
}

ZKObjectMasterLayer* ZKHandler::GetMasterLayer() const {
    return ZKMirrorCall(gZKHandlerWrap, fMirror, &ZKHandlerTable::getMasterLayer, nullptr);
}

int ZKHandler::AddObjects(const ZTObjectArray<ZKObject>& objects, ZKObject* parent,
                          ZKHandlerLinkMode mode) {
    return ZKMirrorCall(gZKHandlerWrap, fMirror, &ZKHandlerTable::addObjects, kZKErrGeneric,
                        objects, parent, mode);
}

int ZKHandler::DeleteObjects(const ZTObjectArray<ZKObject>& objects) {
    return ZKMirrorCall(gZKHandlerWrap, fMirror, &ZKHandlerTable::deleteObjects, kZKErrGeneric,
                        objects);
}

int ZKHandler::ReviseObjects(const ZTObjectArray<ZKObject>& objects) {
    return ZKMirrorCall(gZKHandlerWrap, fMirror, &ZKHandlerTable::reviseObjects, kZKErrGeneric,
                        objects);
}

int ZKHandler::AddObject(ZKObject* object, ZKObject* parent, ZKHandlerLinkMode mode) {
    // The temporary array lives until AddObjects returns; a reference to it kept longer would
    // dangle.
    return AddObjects(LowOne(object), parent, mode);
}

int ZKHandler::DeleteObject(ZKObject* object) {
    return DeleteObjects(LowOne(object));
}

int ZKHandler::ReviseObject(ZKObject* object) {
    return ReviseObjects(LowOne(object));
}

#pragma once

#include "kernel/containers/ZTObjectArray.h"
#include "kernel/text/ZKString.h"
#include "objects/plugin/ZKInterfaceRecord.h"

class ZKObject;
class ZKObjectMasterLayer;
class WKTreeHandler;

// What an object that performs a command (method slot 16) is given to change the document tree
// it works on: add, delete and revise objects, and name the whole change for the undo history.
// Each request becomes one undoable tree action of the document's tree handler. A handler made
// without a tree handler is inactive: every change request fails with −1, while the action name
// may still be set and read.
//
// The handler keeps nothing but its host-side mirror, which the application makes and deletes
// through the handler table of this image; without that table the handler is inactive and its
// action name stays empty. It never owns the objects it is given. Main thread only.
class ZKHandler {
public:
    // A handler over the document's tree handler; null makes an inactive handler.
    explicit ZKHandler(WKTreeHandler* treeHandler);
    ~ZKHandler();
    ZKHandler(const ZKHandler&) = delete;
    ZKHandler& operator=(const ZKHandler&) = delete;

    // Whether change requests reach a tree.
    bool IsActive() const;
    // Names the change; the caller records the undo group under this name.
    void SetActionName(const ZKString& name);
    // The name given, empty at first.
    const ZKString& ActionName() const;
    // The document's master layer; null when inactive or when the document has none.
    ZKObjectMasterLayer* GetMasterLayer() const;

    // Adds new objects to the tree, linked to the parent object by the mode (1 first child, 2
    // last child, 3 before the parent, 4 after it; 0 is last child); with a null parent the tree
    // chooses where. On success the tree owns the objects. −1 when inactive; otherwise the tree
    // handler's status.
    int AddObjects(const ZTObjectArray<ZKObject>& objects, ZKObject* parent,
                   ZKHandlerLinkMode mode);
    // Deletes the objects' nodes from the tree. −1 when inactive, else the tree handler's status.
    int DeleteObjects(const ZTObjectArray<ZKObject>& objects);
    // Records objects the caller already changed in place as revised. −1 when inactive, else the
    // tree handler's status.
    int ReviseObjects(const ZTObjectArray<ZKObject>& objects);
    // The same for one object; a null object makes an empty request.
    int AddObject(ZKObject* object, ZKObject* parent, ZKHandlerLinkMode mode);
    int DeleteObject(ZKObject* object);
    int ReviseObject(ZKObject* object);

    // The host-side mirror; null after the mirror was deleted or without handler table.
    ZKHandlerMirror* Mirror() const { return fMirror; }

private:
    friend class ZKHandlerMirror;

    ZKHandlerMirror* fMirror = nullptr;
};

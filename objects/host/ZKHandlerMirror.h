#pragma once

#include "kernel/containers/ZTObjectArray.h"
#include "kernel/text/ZKString.h"
#include "objects/plugin/ZKInterfaceRecord.h"

class ZKHandler;
class ZKObject;
class ZKObjectMasterLayer;
class WKTreeHandler;

// The tree actions behind active handlers: what the document's tree handler does for each
// request. The document engine installs them with its tree handler; until then they are absent
// and every request of an active handler fails with −1. Each entry makes one undoable tree action
// and returns the tree handler's status unchanged; each action is named after the name the
// object has given its change so far.
struct ZKHandlerTreeActions {
    // Adds the new objects, linked to the node of the parent object by the mode (1 to 4; the
    // mirror has already turned 0 into 2); a null parent, or one outside the tree, lets the tree
    // choose the target. On failure the objects stay the caller's.
    int (*addNewObjects)(WKTreeHandler* treeHandler, const ZKString& actionName,
                         const ZTObjectArray<ZKObject>& objects, ZKObject* parent,
                         ZKHandlerLinkMode mode);
    // Deletes the nodes that own the objects.
    int (*deleteObjects)(WKTreeHandler* treeHandler, const ZKString& actionName,
                         const ZTObjectArray<ZKObject>& objects);
    // Records the objects, changed in place, as revised.
    int (*reviseObjects)(WKTreeHandler* treeHandler, const ZKString& actionName,
                         const ZTObjectArray<ZKObject>& objects);
    // The document's master layer, or null.
    ZKObjectMasterLayer* (*masterLayer)(const WKTreeHandler* treeHandler);
};

// The application's side of one ZKHandler: the document's tree handler (null: inactive) and the
// name of the change. The handler table's entries run these members; the mirror is made and
// deleted by the table's constructor and destructor entries for the handler that owns it.
class ZKHandlerMirror {
public:
    ZKHandlerMirror(ZKHandler* handler, WKTreeHandler* treeHandler)
        : fHandler(handler), fTreeHandler(treeHandler) {}
    ZKHandlerMirror(const ZKHandlerMirror&) = delete;
    ZKHandlerMirror& operator=(const ZKHandlerMirror&) = delete;

    // The table's constructor entry: makes the mirror, stores it in the handler and returns it;
    // null (nothing made) for a null handler.
    static ZKHandlerMirror* KerMirrorConstructor(ZKHandler* handler, WKTreeHandler* treeHandler);
    // The table's destructor entry: deletes the handler's mirror and clears its pointer; nothing
    // for a null handler or mirror.
    static void KerMirrorDestructor(ZKHandler* handler);

    ZKHandler* Handler() const { return fHandler; }
    WKTreeHandler* TreeHandler() const { return fTreeHandler; }

    // True with a tree handler.
    bool IsActive() const { return fTreeHandler != nullptr; }
    void SetActionName(const ZKString& name) { fActionName = name; }
    const ZKString& ActionName() const { return fActionName; }
    // The tree handler's master layer; null when inactive or without installed tree actions.
    ZKObjectMasterLayer* GetMasterLayer() const;
    // −1 when inactive or without installed tree actions; otherwise one tree action each, its
    // status returned. Adding links with mode 2 (last child) when given 0.
    int AddObjects(const ZTObjectArray<ZKObject>& objects, ZKObject* parent,
                   ZKHandlerLinkMode mode);
    int DeleteObjects(const ZTObjectArray<ZKObject>& objects);
    int ReviseObjects(const ZTObjectArray<ZKObject>& objects);

    // Installs the tree actions of active handlers (null: none); the actions must outlive every
    // handler.
    static void SetTreeActions(const ZKHandlerTreeActions* actions) { sTreeActions = actions; }

private:
    ZKHandler* fHandler;
    WKTreeHandler* fTreeHandler;
    ZKString fActionName;

    static const ZKHandlerTreeActions* sTreeActions;
};

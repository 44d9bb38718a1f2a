/*
 * Passes the requests of a document action handler on to the functions in sTreeActions, one table
 * shared by every mirror. Each request first gets its function through LowAction, then calls it
 * with the mirror's own tree handler and, for changes, its action name. When there is no function
 * to call, changes return kZKErrGeneric and the master layer is null.
 */
#include "objects/host/ZKHandlerMirror.h"

#include "kernel/system/ZKStatus.h"
#include "objects/plugin/ZKHandler.h"

const ZKHandlerTreeActions* ZKHandlerMirror::sTreeActions = nullptr;

namespace {

// The link mode of the last child, which 0 stands for.
constexpr ZKHandlerLinkMode kLinkLastChild = 2;

// The tree action at the entry, when the handler is active and the action installed.
template <class Action>
Action LowAction(const ZKHandlerMirror& mirror, const ZKHandlerTreeActions* actions,
                 Action ZKHandlerTreeActions::*entry) {
    // An installed table may still have a null entry, which is returned as such, so the callers'
    // single null test covers all three cases.
    if (!mirror.IsActive() || actions == nullptr) return nullptr;
    return actions->*entry;
}

}  // namespace

ZKHandlerMirror* ZKHandlerMirror::KerMirrorConstructor(ZKHandler* handler,
                                                       WKTreeHandler* treeHandler) {
    if (handler == nullptr) return nullptr;
    handler->fMirror = new ZKHandlerMirror(handler, treeHandler);
    return handler->fMirror;
}

void ZKHandlerMirror::KerMirrorDestructor(ZKHandler* handler) {
    if (handler == nullptr) return;
    delete handler->fMirror;
    // Clearing the pointer makes a repeated call harmless, as deleting null does nothing.
    handler->fMirror = nullptr;
}

ZKObjectMasterLayer* ZKHandlerMirror::GetMasterLayer() const {
    auto action = LowAction(*this, sTreeActions, &ZKHandlerTreeActions::masterLayer);
    return action != nullptr ? action(fTreeHandler) : nullptr;
}

int ZKHandlerMirror::AddObjects(const ZTObjectArray<ZKObject>& objects, ZKObject* parent,
                                ZKHandlerLinkMode mode) {
    auto action = LowAction(*this, sTreeActions, &ZKHandlerTreeActions::addNewObjects);
    if (action == nullptr) return kZKErrGeneric;
    // Only 0 is replaced; other modes pass through unchecked.
    return action(fTreeHandler, fActionName, objects, parent, mode == 0 ? kLinkLastChild : mode);
}

int ZKHandlerMirror::DeleteObjects(const ZTObjectArray<ZKObject>& objects) {
    auto action = LowAction(*this, sTreeActions, &ZKHandlerTreeActions::deleteObjects);
    return action != nullptr ? action(fTreeHandler, fActionName, objects) : kZKErrGeneric;
}

int ZKHandlerMirror::ReviseObjects(const ZTObjectArray<ZKObject>& objects) {
    auto action = LowAction(*this, sTreeActions, &ZKHandlerTreeActions::reviseObjects);
    return action != nullptr ? action(fTreeHandler, fActionName, objects) : kZKErrGeneric;
}

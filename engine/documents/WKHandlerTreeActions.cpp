#include "engine/documents/WKHandlerTreeActions.h"

#include "engine/documents/WKTreeHandler.h"
#include "objects/host/ZKHandlerMirror.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKObject.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"

namespace {

// A parameter on the handler's tree, named after the change and the command in progress.
ZKTreeActionParam NamedParam(WKTreeHandler* handler, const ZKString& name) {
    ZKTreeActionParam param(handler->Tree());
    param.SetActionName(handler->CurrentCommand().ID(), name);
    return param;
}

int AddNewObjects(WKTreeHandler* handler, const ZKString& name,
                  const ZTObjectArray<ZKObject>& objects, ZKObject* parent,
                  ZKHandlerLinkMode mode) {
    ZKTreeActionParam param = NamedParam(handler, name);
    param.WithNewObjects(objects);
    if (parent != nullptr && handler->Tree()->IsOwnerOfObject(parent)) {
        param.WithTargetNode(parent->Node(), static_cast<ZKLinkMode>(mode));
    } else {
        // Where a move or copy without target would put them.
        param.WithTargetNode(
            handler->GetDefaultFolderTargetNode(ZTObjectArray_GetCommonBaseClass(objects), false),
            kZKLinkModeLastChild);
    }
    return handler->DoAddNewObjects(param);
}

int DeleteObjects(WKTreeHandler* handler, const ZKString& name,
                  const ZTObjectArray<ZKObject>& objects) {
    ZKTreeActionParam param = NamedParam(handler, name);
    param.WithTreeObjects(objects);
    return handler->DoDelete(param);
}

int ReviseObjects(WKTreeHandler* handler, const ZKString& name,
                  const ZTObjectArray<ZKObject>& objects) {
    ZKTreeActionParam param = NamedParam(handler, name);
    param.WithTreeObjects(objects);
    return handler->DoReviseObjects(param, ZKDictionary(), false);
}

ZKObjectMasterLayer* MasterLayer(const WKTreeHandler* handler) {
    return handler->GetObjectMasterLayer();
}

constexpr ZKHandlerTreeActions kActions{&AddNewObjects, &DeleteObjects, &ReviseObjects,
                                        &MasterLayer};

}  // namespace

void WKInstallHandlerTreeActions() {
    ZKHandlerMirror::SetTreeActions(&kActions);
}

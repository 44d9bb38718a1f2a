/*
 * Connects this image to the host: the entry record is checked, its tables go into globals that
 * wrappers such as ZKHandler read, then the class is registered. Each accepted setup overwrites
 * those globals for the whole image.
 */
#include "objects/plugin/ZKInterfaceRecord.h"

#include "graphics/low/ZGDisplayScale.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "objects/plugin/ZKObjectsStatus.h"

ZKKernelHostTable* gZKWrap = nullptr;
const ZKHandlerTable* gZKHandlerWrap = nullptr;
const ZKGUICtrlTable* gZKGUICtrlWrap = nullptr;
const ZKGUIDescTable* gZKGUIDescWrap = nullptr;

int _ZKClassSetupT(void* record, const ZKClassInfo& info, ZKClass** cls) {
    const auto* interface = static_cast<const ZKInterfaceRecord*>(record);
    if (cls == nullptr || interface == nullptr || *cls != nullptr ||
        interface->magic != kZKInterfaceMagic) {
        return ZKLogError(kZKErrGeneric, "Can't complete ZKClassSetup() of class <%s>",
                          info.className);
    }
    // Version 0x00030800 passes; 0x000307FF is refused, as its low half has no bit of 0xF800 set.
    if (!ZKInterfaceVersionIsAccepted(interface->version)) {
        return ZKLogError(kZKErrClassBadInterface,
                          "Application API is not appropriate for class <%s>", info.className);
    }
    // Stored only after both checks, so a refused record leaves the earlier tables in place; a
    // failing ClassSetup does not restore them.
    gZKWrap = interface->kernelTable;
    ZKClass::sWrapper = interface->classTable;
    gZKHandlerWrap = interface->handlerTable;
    gZKGUICtrlWrap = interface->guiCtrlTable;
    gZKGUIDescWrap = interface->guiDescTable;
    // Only a procedure the host offers is installed: an absent one must not take away the
    // procedure this image already has.
    if (gZKWrap != nullptr && gZKWrap->logMessage != nullptr) {
        ZKSetCustomLogMessageProc(gZKWrap->logMessage, false);
    }
    gZGDisplayScale = interface->displayScale;
    return ZKClass::ClassSetup(info, interface->external, cls);
}

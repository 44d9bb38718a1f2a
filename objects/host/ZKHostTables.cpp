/*
 * Builds the tables of function pointers through which interface-side code reaches the
 * application's services, and publishes them. Each table is filled once by a lambda called on the
 * spot, which starts from a zeroed table, so an entry that is not assigned stays null. Install
 * then stores the tables' addresses in the interface globals, and the accessors return references
 * to the same objects. The tables have static storage, so those pointers stay valid until the
 * program ends.
 */
#include "objects/host/ZKHostTables.h"

#include "engine/env/WKLibEnv.h"
#include "objects/gui/ZKGUICtrlMirror.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/host/ZKClassKernel.h"
#include "objects/host/ZKHandlerMirror.h"
#include "objects/plugin/WKServices.h"

namespace {

template <class Table>
constexpr ZKTableHeader LowHeader(uint32_t tag) {
    // The size comes from the struct itself, so a new entry changes it in the header without an
    // edit here. The last member is zeroed.
    return ZKTableHeader{tag, kZKTableVersion, sizeof(Table), {}};
}

// Not const, unlike the other tables, because KernelTable hands it out for the application to fill
// in further entries.
ZKKernelHostTable sKernelTable = [] {
    ZKKernelHostTable table{};
    // This table gets its version directly; it has no tag or size from LowHeader.
    table.version = kZKInterfaceVersion;
    table.applicationProperty = &WKLibEnv::GetApplicationProperty;
    table.standardPath = &WKLibEnv::GetStandardPath;
    table.localeSetDomain = &WKLocaleSetDomain;
    table.localeGetString = &WKLocaleGetString;
    return table;
}();

// Entries are assigned by name, so the order of these lines is free and the struct alone fixes the
// layout. An entry added to the struct but forgotten here still compiles and is null at run time.
const ZKClassTable sClassTable = [] {
    ZKClassTable table{};
    table.header = LowHeader<ZKClassTable>(kZKTableTagClass);
    table.classSetup = &ZKClassKernel::ClassSetup;
    table.setClassName = &ZKClassKernel::SetClassName;
    table.setClassComments = &ZKClassKernel::SetClassComments;
    table.addInspectorGUIDesc = &ZKClassKernel::AddInspectorGUIDesc;
    table.getTopClass = &ZKClassKernel::GetTopClass;
    table.getClassOfID = &ZKClassKernel::GetClassOfID;
    table.getClassCollection = &ZKClassKernel::GetClassCollection;
    table.newObjectWithArgs = &ZKClassKernel::NewObjectWithArgs;
    table.newObjectFromFile = &ZKClassKernel::NewObjectFromFile;
    table.newObjectFromDictionary = &ZKClassKernel::NewObjectFromDictionary;
    table.newObjectFromOriginal = &ZKClassKernel::NewObjectFromOriginal;
    table.writeObjectToFile = &ZKClassKernel::WriteObjectToFile;
    table.writeObjectToDictionary = &ZKClassKernel::WriteObjectToDictionary;
    table.reinitObjectFromFile = &ZKClassKernel::ReinitObjectFromFile;
    table.deleteObject = &ZKClassKernel::DeleteObject;
    table.getErrorNew = &ZKClassKernel::GetErrorNew;
    table.setErrorNew = &ZKClassKernel::SetErrorNew;
    table.newObjectWithArgsText = &ZKClassKernel::NewObjectWithArgsText;
    return table;
}();

// The first two entries are static functions that take the handler, while the others are pointers
// to members and need a mirror to be called on. A caller therefore runs mirrorConstructor first,
// uses the mirror it returns for the other entries, and ends with mirrorDestructor, after which
// that mirror is gone.
const ZKHandlerTable sHandlerTable = [] {
    ZKHandlerTable table{};
    table.header = LowHeader<ZKHandlerTable>(kZKTableTagHandler);
    table.mirrorConstructor = &ZKHandlerMirror::KerMirrorConstructor;
    table.mirrorDestructor = &ZKHandlerMirror::KerMirrorDestructor;
    table.isActive = &ZKHandlerMirror::IsActive;
    table.setActionName = &ZKHandlerMirror::SetActionName;
    table.actionName = &ZKHandlerMirror::ActionName;
    table.getMasterLayer = &ZKHandlerMirror::GetMasterLayer;
    table.addObjects = &ZKHandlerMirror::AddObjects;
    table.deleteObjects = &ZKHandlerMirror::DeleteObjects;
    table.reviseObjects = &ZKHandlerMirror::ReviseObjects;
    return table;
}();

// The compiler checks each assignment against the type of the entry, and if a member function is
// overloaded that type selects the overload. It can't notice two functions of the same signature
// being exchanged, so the names on both sides of a line have to correspond.
const ZKGUICtrlTable sGUICtrlTable = [] {
    using M = ZKGUICtrlMirror;
    ZKGUICtrlTable table{};
    table.header = LowHeader<ZKGUICtrlTable>(kZKTableTagGUICtrl);
    table.mirrorConstructor = &M::KerMirrorConstructor;
    table.mirrorDestructor = &M::KerMirrorDestructor;
    table.setPrivateInfo = &M::SetPrivateInfo;
    table.getPrivateInfo = &M::GetPrivateInfo;
    table.setBounds = &M::SetBounds;
    table.getBounds = &M::GetBounds;
    table.setTitle = &M::SetTitle;
    table.getTitle = &M::GetTitle;
    table.setRange = &M::SetRange;
    table.getRange = &M::GetRange;
    table.setXPMIcon = &M::SetXPMIcon;
    table.getXPMIcon = &M::GetXPMIcon;
    table.setMenuItemList = &M::SetMenuItemList;
    table.getMenuItemAtIndex = &M::GetMenuItemAtIndex;
    table.getMenuItemCount = &M::GetMenuItemCount;
    table.setMenuIndex = &M::SetMenuIndex;
    table.getMenuIndex = &M::GetMenuIndex;
    table.setMenuItem = &M::SetMenuItem;
    table.getMenuItem = &M::GetMenuItem;
    // The value entries come in pairs: each type read by a getter here has its setter in the group
    // that follows, and a new value type needs a line in both.
    table.getValuePrecision = &M::GetValuePrecision;
    table.getValueAsString = &M::GetValueAsString;
    table.getValueAsBool = &M::GetValueAsBool;
    table.getValueAsSInt = &M::GetValueAsSInt;
    table.getValueAsUInt = &M::GetValueAsUInt;
    table.getValueAsFloat32 = &M::GetValueAsFloat32;
    table.getValueAsFloat64 = &M::GetValueAsFloat64;
    table.getValueAsTimeHMS = &M::GetValueAsTimeHMS;
    table.getValueAsZGColor = &M::GetValueAsZGColor;
    table.setValuePrecision = &M::SetValuePrecision;
    table.setValueAsString = &M::SetValueAsString;
    table.setValueAsBool = &M::SetValueAsBool;
    table.setValueAsSInt = &M::SetValueAsSInt;
    table.setValueAsUInt = &M::SetValueAsUInt;
    table.setValueAsFloat32 = &M::SetValueAsFloat32;
    table.setValueAsFloat64 = &M::SetValueAsFloat64;
    table.setValueAsTimeHMS = &M::SetValueAsTimeHMS;
    table.setValueAsZGColor = &M::SetValueAsZGColor;
    table.refresh = &M::Refresh;
    return table;
}();

// Follows the same pattern as the control table, with ZKGUIDescMirror behind every entry and its
// own tag in the header.
const ZKGUIDescTable sGUIDescTable = [] {
    using M = ZKGUIDescMirror;
    ZKGUIDescTable table{};
    table.header = LowHeader<ZKGUIDescTable>(kZKTableTagGUIDesc);
    table.mirrorConstructor = &M::KerMirrorConstructor;
    table.mirrorDestructor = &M::KerMirrorDestructor;
    table.setPrivateInfo = &M::SetPrivateInfo;
    table.getPrivateInfo = &M::GetPrivateInfo;
    table.setPanelSize = &M::SetPanelSize;
    table.getPanelSize = &M::GetPanelSize;
    table.setPanelTitle = &M::SetPanelTitle;
    table.getPanelTitle = &M::GetPanelTitle;
    table.addController = &M::AddController;
    table.getController = &M::GetController;
    table.getControllerCount = &M::GetControllerCount;
    table.openModalDialog = &M::OpenModalDialog;
    table.closeDialog = &M::CloseDialog;
    return table;
}();

}  // namespace

// Only addresses are stored, so a repeated call changes nothing. The globals are plain pointers
// written without locking, so this has to be done before other threads read them. The tables'
// contents are certain only once the static initialisers of this file have run, so the initialiser
// of a global elsewhere shouldn't call through them.
void ZKHostTables::Install() {
    gZKWrap = &sKernelTable;
    ZKClass::sWrapper = &sClassTable;
    gZKHandlerWrap = &sHandlerTable;
    gZKGUICtrlWrap = &sGUICtrlTable;
    gZKGUIDescWrap = &sGUIDescTable;
}

// This is the very object gZKWrap points to after Install, so entries filled in through the
// reference take effect for interface-side code whether they are set before or after that call.
ZKKernelHostTable& ZKHostTables::KernelTable() {
    return sKernelTable;
}

// Gives read-only access, as do the three accessors below; these tables are complete as built and
// nothing is filled in later.
const ZKClassTable& ZKHostTables::ClassTable() {
    return sClassTable;
}

const ZKHandlerTable& ZKHostTables::HandlerTable() {
    return sHandlerTable;
}

const ZKGUICtrlTable& ZKHostTables::GUICtrlTable() {
    return sGUICtrlTable;
}

const ZKGUIDescTable& ZKHostTables::GUIDescTable() {
    return sGUIDescTable;
}

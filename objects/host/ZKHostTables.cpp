#include "objects/host/ZKHostTables.h"

#include "engine/env/WKLibEnv.h"
#include "objects/host/ZKClassKernel.h"
#include "objects/plugin/WKServices.h"

namespace {

template <class Table>
constexpr ZKTableHeader LowHeader(uint32_t tag) {
    return ZKTableHeader{tag, kZKTableVersion, sizeof(Table), {}};
}

ZKKernelHostTable sKernelTable = [] {
    ZKKernelHostTable table{};
    table.version = kZKInterfaceVersion;
    table.applicationProperty = &WKLibEnv::GetApplicationProperty;
    table.standardPath = &WKLibEnv::GetStandardPath;
    table.localeSetDomain = &WKLocaleSetDomain;
    table.localeGetString = &WKLocaleGetString;
    return table;
}();

const ZKClassTable sClassTable = [] {
    ZKClassTable table{};
    table.header = LowHeader<ZKClassTable>(kZKTableTagClass);
    table.classSetup = &ZKClassKernel::ClassSetup;
    table.setClassName = &ZKClassKernel::SetClassName;
    table.setClassComments = &ZKClassKernel::SetClassComments;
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
    return table;
}();

// A table of mirrors that do not exist yet: its header only.
template <class Table>
constexpr Table LowHeaderOnly(uint32_t tag) {
    Table table{};
    table.header = LowHeader<Table>(tag);
    return table;
}

const ZKHandlerTable sHandlerTable = LowHeaderOnly<ZKHandlerTable>(kZKTableTagHandler);
const ZKGUICtrlTable sGUICtrlTable = LowHeaderOnly<ZKGUICtrlTable>(kZKTableTagGUICtrl);
const ZKGUIDescTable sGUIDescTable = LowHeaderOnly<ZKGUIDescTable>(kZKTableTagGUIDesc);

}  // namespace

void ZKHostTables::Install() {
    gZKWrap = &sKernelTable;
    ZKClass::sWrapper = &sClassTable;
    gZKHandlerWrap = &sHandlerTable;
    gZKGUICtrlWrap = &sGUICtrlTable;
    gZKGUIDescWrap = &sGUIDescTable;
}

ZKKernelHostTable& ZKHostTables::KernelTable() {
    return sKernelTable;
}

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

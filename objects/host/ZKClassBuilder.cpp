/*
 * Registers the classes in two stages between RegisterBegin and RegisterComplete: first a fixed
 * table of built-in entry procedures, then the executables found in plug-in bundles. Both stages
 * meet in CreateClassWithEntryProc, which hands the entry procedure a record of service tables and
 * undoes its registrations when it fails. A failing built-in class stops the build, while a
 * failing bundle only has its name listed. The same table of built-in classes also drives the
 * check of object sizes against the plug-in interface.
 */
#include "objects/host/ZKClassBuilder.h"

#include "graphics/low/ZGDisplayScale.h"
#include "kernel/files/ZKDirectoryParser.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "objects/folders/ZKObjectAlgo.h"
#include "objects/folders/ZKObjectFolderRoot.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKObjectRoot.h"
#include "objects/layers/ZKObjectLayer.h"
#include "objects/layers/ZKObjectLayerBack.h"
#include "objects/layers/ZKObjectLayerFore.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/layers/ZKObjectLayerSignal.h"
#include "objects/layers/ZKObjectLayerSpectro.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/linux/ZKPluginLoaderLinux.h"
#include "objects/plugin/WKServices.h"
#include "objects/plugin/ZKInterfaceSizes.h"
#include "objects/plugin/ZKObject.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectShape.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "objects/shapes/ZKObjectSymbolVect.h"

ZKStringArray ZKClassBuilder::sUnloadedPluginNames;
ZTArray<std::string> ZKClassBuilder::sLoadedPlugins;

namespace {

constexpr unsigned int kUnloadedReserve = 8;

// A built-in class: its entry procedure, its programming name, its size in this image and its
// index in the interface's size table, in the fixed order of registration.
struct BuiltInClass {
    ZKEntryProc entry;
    const char* name;
    unsigned int size;
    unsigned int index;
};

// Both the registration and the size check walk this table, so a new built-in class needs one row
// with all four values. Row order is registration order: ZKObject's entry procedure runs first and
// ZKObjectAlgo's last. The sizes come from sizeof and follow the classes by themselves, but the
// index must name the same class as the rest of the row.
constexpr BuiltInClass kBuiltInClasses[] = {
    {&pluginMain_ZKObject, "ZKObject", sizeof(ZKObject), kZKInterfaceIndexObject},
    {&pluginMain_ZKObjectMasterLayer, "ZKObjectMasterLayer", sizeof(ZKObjectMasterLayer),
     kZKInterfaceIndexObjectMasterLayer},
    {&ZKObjectFolderRoot::pluginMain, "ZKObjectFolderRoot", sizeof(ZKObjectFolderRoot),
     kZKInterfaceIndexFolderRoot},
    {&ZKObjectFolderShape::pluginMain, "ZKObjectFolderShape", sizeof(ZKObjectFolderShape),
     kZKInterfaceIndexFolderShape},
    {&pluginMain_ZKObjectLayer, "ZKObjectLayer", sizeof(ZKObjectLayer),
     kZKInterfaceIndexObjectLayer},
    {&pluginMain_ZKObjectLayerBack, "ZKObjectLayerBack", sizeof(ZKObjectLayerBack),
     kZKInterfaceIndexObjectLayerBack},
    {&pluginMain_ZKObjectLayerFore, "ZKObjectLayerFore", sizeof(ZKObjectLayerFore),
     kZKInterfaceIndexObjectLayerFore},
    {&pluginMain_ZKObjectLayerGroup, "ZKObjectLayerGroup", sizeof(ZKObjectLayerGroup),
     kZKInterfaceIndexObjectLayerGroup},
    {&pluginMain_ZKObjectLayerMarker, "ZKObjectLayerMarker", sizeof(ZKObjectLayerMarker),
     kZKInterfaceIndexObjectLayerMarker},
    {&pluginMain_ZKObjectLayerSymbol, "ZKObjectLayerSymbol", sizeof(ZKObjectLayerSymbol),
     kZKInterfaceIndexObjectLayerSymbol},
    {&pluginMain_ZKObjectLayerSignal, "ZKObjectLayerSignal", sizeof(ZKObjectLayerSignal),
     kZKInterfaceIndexObjectLayerSignal},
    {&pluginMain_ZKObjectLayerSpectro, "ZKObjectLayerSpectro", sizeof(ZKObjectLayerSpectro),
     kZKInterfaceIndexObjectLayerSpectro},
    {&pluginMain_ZKObjectShape, "ZKObjectShape", sizeof(ZKObjectShape),
     kZKInterfaceIndexObjectShape},
    {&pluginMain_ZKObjectMarker, "ZKObjectMarker", sizeof(ZKObjectMarker),
     kZKInterfaceIndexObjectMarker},
    {&pluginMain_ZKObjectSymbol, "ZKObjectSymbol", sizeof(ZKObjectSymbol),
     kZKInterfaceIndexObjectSymbol},
    {&pluginMain_ZKObjectSymbolAlias, "ZKObjectSymbolAlias", sizeof(ZKObjectSymbolAlias),
     kZKInterfaceIndexObjectSymbolAlias},
    {&pluginMain_ZKObjectSymbolGroup, "ZKObjectSymbolGroup", sizeof(ZKObjectSymbolGroup),
     kZKInterfaceIndexObjectSymbolGroup},
    {&pluginMain_ZKObjectSymbolVect, "ZKObjectSymbolVect", sizeof(ZKObjectSymbolVect),
     kZKInterfaceIndexObjectSymbolVect},
    {&ZKObjectAlgo::pluginMain, "ZKObjectAlgo", sizeof(ZKObjectAlgo), kZKInterfaceIndexAlgo},
};

}  // namespace

int ZKClassBuilder::LoadPluginsAndBuildClasses() {
    sUnloadedPluginNames.clear();
    sUnloadedPluginNames.reserve(kUnloadedReserve);
    if (int err = ZKClassMgr::sShared.RegisterBegin()) return err;
    if (int err = BuildInternalClasses()) return err;
    // The result is not looked at because it is 0 on every path; failed bundles are reported
    // through sUnloadedPluginNames, which is passed on to the completion step.
    BuildExternalClasses();
    return ZKClassMgr::sShared.RegisterComplete(&sUnloadedPluginNames);
}

int ZKClassBuilder::BuildInternalClasses() {
    for (const BuiltInClass& builtIn : kBuiltInClasses) {
        if (int err = CreateClassWithEntryProc(builtIn.entry, builtIn.name, false)) return err;
    }
    return 0;
}

int ZKClassBuilder::BuildExternalClasses() {
    const ZKFilePathArray folders = ZKPluginLoaderLinux::CanonicalFolders(
        {WKGetStandardPath(kWKStdPathAppPlugins), WKGetStandardPath(kWKStdPathUserPlugins)});
    ZKDirectoryParserForFilesWithExtension parser("bundle");
    // A walk that fails as a whole counts as having no plug-ins, so start-up goes on with the
    // built-in classes alone.
    if (parser.GrabFilePaths(folders, true, nullptr) != 0) return 0;
    // In path order, so that the classes register in the same order at every start.
    ZKFilePathArray bundles = parser.FoundFilePaths();
    bundles.SortByFilePath();
    for (const ZKFilePath& bundle : bundles) {
        // One bad bundle does not keep the later ones from loading: its short name is noted and
        // the loop goes on.
        if (CreateClassWithPlugin(bundle, folders) != 0) {
            sUnloadedPluginNames.push_back(bundle.ShortFileName());
        }
    }
    return 0;
}

int ZKClassBuilder::CreateClassWithEntryProc(ZKEntryProc procedure, const ZKString& name,
                                             bool external) {
    if (procedure == nullptr) return kZKErrGeneric;
    // The braces zero the record, so a field not assigned below reaches the entry procedure as
    // zero or null.
    ZKInterfaceRecord record{};
    record.magic = kZKInterfaceMagic;
    record.version = kZKInterfaceVersion;
    record.external = external ? 1 : 0;
    record.displayScale = gZGDisplayScale;
    record.kernelTable = gZKWrap;
    record.classTable = ZKClass::sWrapper;
    record.handlerTable = gZKHandlerWrap;
    record.guiCtrlTable = gZKGUICtrlWrap;
    record.guiDescTable = gZKGUIDescWrap;
    // The count is taken before the call because it marks where this procedure's own registrations
    // begin. If 19 classes are pending and the procedure registers two before failing, withdrawing
    // from 19 drops those two and leaves the earlier 19 in place.
    const unsigned int pending = ZKClassMgr::sShared.PendingCount();
    const int result = procedure(&record);
    if (result == 0) return 0;
    // A class whose entry procedure failed after setting it up is only half made.
    ZKClassMgr::sShared.WithdrawPendingFrom(pending);
    // The caller gets the general entry failure status; the number the procedure itself returned
    // survives only in the logged text.
    return ZKLogError(kZKErrClassEntryFailed, "In class <%s>, pluginMain() has returned error %d",
                      name.c_str(), result);
}

// Identity is decided by the executable's real path, not by the bundle's name. When CheckBundle
// refuses the bundle, its reason is not used here: control falls through to LoadPlugin, whose
// status is the one returned. A repeated executable gives 0, so its bundle is not listed as
// unloaded.
int ZKClassBuilder::CreateClassWithPlugin(const ZKFilePath& bundle,
                                          const ZKFilePathArray& folders) {
    std::string realPath;
    std::string reason;
    // An executable reached a second time, under another bundle's name, has run already.
    if (ZKPluginLoaderLinux::CheckBundle(bundle, folders, &realPath, &reason) &&
        sLoadedPlugins.Find(realPath)) {
        return 0;
    }
    ZKEntryProc entry = nullptr;
    if (int err = ZKPluginLoaderLinux::LoadPlugin(bundle, folders, &entry, &realPath)) return err;
    // The path is recorded before the entry procedure runs, so an executable counts as loaded even
    // if that procedure then fails. Recording it afterwards would let a second bundle leading to
    // the same file run it again.
    sLoadedPlugins.push_back(realPath);
    return CreateClassWithEntryProc(entry, bundle.ShortFileName(), true);
}

int ZKClassBuilder::_CheckKerIntObjectSize(const char* name, unsigned int kernelSize,
                                           unsigned int index) {
    const unsigned int interfaceSize = ZKSizeofInterfaceObject(index);
    if (kernelSize == interfaceSize) return 0;
    ZKLog("### ZKLib Fatal Error: sizeof(%s) is %u in Kernel and %u in Interface.\n", name,
          kernelSize, interfaceSize);
    return kZKErrClassInternal;
}

// Keeps the first failure as the result but still visits the remaining rows, so one run logs every
// class whose size differs. With rows giving 0, −799, 0, −799, two lines are logged and −799 is
// returned.
int ZKClassBuilder::CheckPluginInterfaceCoherency() {
    int status = 0;
    for (const BuiltInClass& builtIn : kBuiltInClasses) {
        const int err = _CheckKerIntObjectSize(builtIn.name, builtIn.size, builtIn.index);
        if (status == 0) status = err;
    }
    return status;
}

/*
 * Starts and stops the engine and builds the document that holds the default shapes. Initialize
 * brings up the kernel, the preferences and the paths, checks the object classes against the
 * plug-in interface, then installs the host tables and the sound access before it declares the
 * engine started. LoadPlugins works only after that, and Terminate takes the parts down and
 * declares the engine stopped. The engine state kept by WKLibEnv decides which of these calls go
 * through, while the coherency check and the registration flag live in this unit's own statics.
 */
#include "engine/start/WKLibStart.h"

#include <algorithm>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKHandlerTreeActions.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/env/WKEngineStatus.h"
#include "engine/env/WKLibBasicOptions.h"
#include "engine/env/WKLibEnv.h"
#include "engine/prefs/WKPrefs.h"
#include "engine/start/WKSoundAccess.h"
#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKSys.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/signal/WKSigTables.h"
#include "tree/core/ZKTree.h"
#include "tree/models/ZKTreeSelModel.h"
#include "tree/selections/ZKTreePasteboard.h"

namespace {

constexpr const char* kProductName = "Zonoscribe";
constexpr const char* kProductVersion = "3.9.1b";
// The format's signature "ZKOS" and its current and oldest versions.
constexpr uint32_t kDocumentsSignature = 0x5A4B4F53;

// Initialize calls the check through this pointer, so a replacement takes effect only when it is
// set before the start.
int (*sCoherencyCheck)() = &WKLibStart::CheckPluginInterfaceCoherency;

// The document types and the tree actions stay registered for the process's life: a start after
// a stop does not register them twice.
bool sRegisteredOnce = false;

// Adds the object as the last child of the target through the document's handler: the handler's
// error, the object deleted, when it was not added.
int AddLastChild(WKDocument* document, ZKObject* object, ZKNode* target) {
    // A null object means that its creation failed, so callers can pass the result of ZKNew
    // unchecked and get the creation error from here.
    if (object == nullptr) return ZKClass::GetErrorNew();
    ZKTreeActionParam param(document->Tree());
    param.WithNewObject(object).WithTargetNode(target, kZKLinkModeLastChild);
    if (const int err = document->TreeHandler().DoAddNewObjects(param)) {
        // The handler did not take the object, so it is deleted here; callers must not touch it
        // after an error.
        ZKClass::DeleteObject(object);
        return err;
    }
    return 0;
}

// A folder of shapes named with the locale's text, the last child of the root; its node.
int AddFolder(WKDocument* document, const char* name, ZKNode** node) {
    // The name is looked up in the current locale domain, which the caller has to set first.
    ZKObject* folder = ZKNew<ZKObjectFolderShape>("-name:\"%s\"", WKLocaleGetString(name));
    if (const int err = AddLastChild(document, folder, document->Tree()->GetNode(kZKRootNodeID))) {
        return err;
    }
    *node = folder->Node();
    return 0;
}

}  // namespace

int WKLibStart::Initialize(bool logWelcome) {
    // A second start without a stop in between is refused and changes nothing.
    if (WKLibEnv::IsInitialized()) return kWKErrEngineState;
    ZKSys::Initialize();
    if (logWelcome) LogWelcome();
    ZKFile::SetPreferedModeCache(gWKLib.TempFileCache() ? kZKFileTemporary : kZKFileMemory);
    WKSig::InitTables();
    // From here on a change of the switches reaches the sound engine with the preferences; the
    // defaults below hand both over once.
    WKLibBasicOptions::SetHandOver(&WKPrefs::HandOverSharedToSound);
    WKPrefs::sShared.SetupDefaults();
    WKLibEnv::InitStandardPaths();
    // A failed check returns before any registration or table is installed and leaves the state
    // stopped, so a later call runs the whole start again.
    if (const int err = sCoherencyCheck()) {
        WKLibEnv::EnterStopped();
        return ZKLogError(err,
                          "The engine can't start: the object classes differ from the "
                          "plug-in interface");
    }
    if (!sRegisteredOnce) {
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        WKInstallHandlerTreeActions();
        sRegisteredOnce = true;
    }
    ZKHostTables::Install();
    WKInstallSoundAccess(ZKHostTables::KernelTable());
    // The state changes only once everything above is in place; until then LoadPlugins answers
    // kWKErrEngineState.
    WKLibEnv::EnterStarted();
    return 0;
}

void WKLibStart::Terminate() {
    // A stop without a start, or a second stop, does nothing.
    if (!WKLibEnv::IsInitialized()) return;
    ZKTreePasteboard::sShared.Clear();
    ZKGUITools::sShared.ClearAll();
    WKDocumentMgr::sShared.Terminate();
    WKProviderMgr::sShared.Terminate();
    ZKTreeSelModelMgr::sShared.Terminate();
    ZKClassMgr::sShared.Terminate();
    ZKSys::Terminate();
    // The state changes after the managers and the kernel are down, so a new Initialize is refused
    // until the teardown has finished.
    WKLibEnv::EnterStopped();
    ZKLog("# %s has terminated.\n", kProductName);
}

void WKLibStart::LogWelcome() {
    ZKString text;
    text.Appendf("# %s %s Starts (", kProductName, kProductVersion);
    text += "Linux ";
    text += "64 bits Application / ";
    text += "64 bits Audio Treatments";
    text += ").\n";
    // The text goes in as an argument, not as the format, so a percent sign in it would be printed
    // as it is.
    ZKLog("\n%s\n", text.c_str());
}

int WKLibStart::LoadPlugins() {
    if (!WKLibEnv::IsInitialized()) return kWKErrEngineState;
    return ZKClassBuilder::LoadPluginsAndBuildClasses();
}

const ZKStringArray& WKLibStart::GetUnloadedPluginNames() {
    return ZKClassBuilder::UnloadedPluginNames();
}

int WKLibStart::CheckPluginInterfaceCoherency() {
    return ZKClassBuilder::CheckPluginInterfaceCoherency();
}

void WKLibStart::SetCoherencyCheck(int (*check)()) {
    // Null brings back the built-in check.
    sCoherencyCheck = check != nullptr ? check : &WKLibStart::CheckPluginInterfaceCoherency;
}

int WKLibStart::BuildTreeOfDefaultShapes(WKDocument* document, const ZKString& name) {
    // Any error from here on returns at once and leaves in the document what was already added.
    if (const int err = document->OnDocumentNew(name, 0, false)) return err;
    // Must precede both AddFolder calls, which translate the folder names.
    WKLocaleSetDomain("Application");
    ZKNode* markers = nullptr;
    if (const int err = AddFolder(document, "Markers", &markers)) return err;
    for (unsigned int y = 0; y < 2; ++y) {
        // Two markers, at (0;0) and (0;1).
        ZKObject* marker = ZKNew<ZKObjectMarker>("-pos:(%u;%u)", 0u, y);
        if (const int err = AddLastChild(document, marker, markers)) return err;
    }
    ZKNode* symbols = nullptr;
    if (const int err = AddFolder(document, "Symbols", &symbols)) return err;
    ZKClassArray classes;
    ZKClass::GetClassCollection(&classes, ZKObjectSymbol::_Class(), kZKClassFlagPlugin);
    // Sorted by the name users see; classes with equal names keep their order from the collection.
    std::stable_sort(classes.begin(), classes.end(), [](const ZKClass* a, const ZKClass* b) {
        return a->UserName() < b->UserName();
    });
    for (const ZKClass* cls : classes) {
        ZKObject* symbol = ZKNew<ZKObject>(cls->ClassID(), "-default");
        if (const int err = AddLastChild(document, symbol, symbols)) return err;
    }
    return 0;
}

void ZKSetCallback_ZKStatus_LogMessage(void (*proc)(const char* line)) {
    // Without a wrap table only the kernel log gets the callback, and a table set up later is not
    // filled in from here.
    if (gZKWrap != nullptr) gZKWrap->logMessage = proc;
    ZKSetCustomLogMessageProc(proc, false);
}

// The engine's start and stop. Classes register once per process, so each case runs in a process
// of its own (the program's shards hold one case each) and starts the engine itself.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "engine/env/WKLibBasicOptions.h"
#include "engine/env/WKLibEnv.h"
#include "engine/prefs/WKPrefs.h"
#include "engine/start/WKLibStart.h"
#include "engine/start/WKSoundAccess.h"
#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKDictionary.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKObject.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "sound/providers/WKProviderMgr.h"
#include "sound/settings/WKSoundSettings.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"
#include "tests/objects/BundleFolders.h"
#include "tests/sound/SoundFileFixtures.h"
#include "tree/core/ZKTree.h"
#include "tree/models/ZKTreeSelModel.h"
#include "tree/nodes/ZKNode.h"
#include "tree/selections/ZKTreePasteboard.h"

namespace {

constexpr ZKClassID kBundleClassID = ZKClassIDMake("tstVect");
constexpr const char* kWelcome =
    "\n# Zonoscribe 3.9.1b Starts (Linux 64 bits Application / 64 bits Audio Treatments).\n\n";
constexpr const char* kTerminated = "# Zonoscribe has terminated.\n";

void InstallTestBundle() {
    PrepareTestFolders();
    InstallBundle(ZK_TEST_BUNDLE_PATH, TestRoot() + "app/Bundled/Plugins/", "TestVect");
}

std::vector<ZKNode*> Children(const ZKNode* node) {
    std::vector<ZKNode*> children;
    for (ZKNode* child = node->Sub(); child != nullptr; child = child->Next()) {
        children.push_back(child);
    }
    return children;
}

TEST(EngineStart, StartsQuietlyOnceAndStopsEverything) {
    InstallTestBundle();
    LogCapture log;
    EXPECT_EQ(WKLibStart::LoadPlugins(), -1);
    ASSERT_EQ(WKLibStart::Initialize(false), 0);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(WKLibStart::Initialize(true), -1);
    EXPECT_TRUE(log.Take().empty());

    // The host tables, with the eight sound entries, before any plug-in loads.
    ZKKernelHostTable& table = ZKHostTables::KernelTable();
    EXPECT_EQ(gZKWrap, &table);
    EXPECT_EQ(ZKClass::sWrapper, &ZKHostTables::ClassTable());
    EXPECT_EQ(table.readSoundInfo, &SRSoundProvider_ReadSoundInfo);
    EXPECT_EQ(table.openProvider, &SRSoundProvider_OpenProvider);
    EXPECT_EQ(table.loadSoundSync, &SRSoundProvider_LoadSoundSync);
    EXPECT_EQ(table.getState, &SRSoundProvider_GetState);
    EXPECT_EQ(table.getStatusInfos, &SRSoundProvider_GetStatusInfos);
    EXPECT_EQ(table.getSoundFileChecksumUUID, &SRSoundProvider_GetSoundFileChecksumUUID);
    EXPECT_EQ(table.copySampleBufferFloat32, &SRSoundProvider_CopySampleBufferFloat32);
    EXPECT_EQ(table.copySampleBufferFloat64, &SRSoundProvider_CopySampleBufferFloat64);
    EXPECT_FALSE(WKLibEnv::GetStandardPath(kWKStdPathApplication).IsEmpty());

    // The log procedure reaches the kernel's main-thread lines and the bundles'.
    ZKSetCallback_ZKStatus_LogMessage(&LogCapture::Record);
    EXPECT_EQ(table.logMessage, &LogCapture::Record);
    ASSERT_EQ(WKLibStart::LoadPlugins(), 0);
    EXPECT_EQ(WKLibStart::GetUnloadedPluginNames().size(), 0u);
    log.Take();
    ZKLog("from the main thread\n");
    std::thread([] { ZKLog("from a worker\n"); }).join();
    ZKObject* bundleObject = ZKNew<ZKObject>(kBundleClassID, nullptr);
    ASSERT_NE(bundleObject, nullptr);
    bundleObject->kallExecute("-log:%s", "from-the-bundle");
    ZKClass::DeleteObject(bundleObject);
    EXPECT_EQ(log.Take(),
              (std::vector<std::string>{"from the main thread\n", "from-the-bundle\n"}));

    // What the stop must release: the pasteboard's content, the panels (the bundle class's
    // inspector), a modified document, a provider and a model.
    ZKTreePasteboard::sShared.SetContentInfo(1, ZKClassArray(), nullptr, 0);
    ASSERT_FALSE(ZKTreePasteboard::sShared.IsEmpty());
    ASSERT_GT(ZKGUITools::sShared.GetDescCount(), 0u);
    auto* document = new WKDocument(kWKDocumentTypeScore, 0);
    ASSERT_EQ(document->OnDocumentNew(ZKString("Modified"), 0, true), 0);
    document->SetModified(kWKModifiedStrong);
    ASSERT_TRUE(document->IsModified());
    ASSERT_EQ(WKDocumentMgr::sShared.Documents().size(), 1u);
    TestFolder folder;
    ASSERT_NE(WKProviderMgr::sShared.RegisterProvider(ZKFilePath(folder / "any.wav")), nullptr);
    ASSERT_NE(ZKTreeSelModelMgr::sShared.CreateModel(ZKString("model")), nullptr);

    WKLibStart::Terminate();
    std::vector<std::string> lines = log.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), kTerminated);
    EXPECT_TRUE(ZKTreePasteboard::sShared.IsEmpty());
    EXPECT_EQ(ZKGUITools::sShared.GetDescCount(), 0u);
    EXPECT_TRUE(WKDocumentMgr::sShared.Documents().empty());
    EXPECT_TRUE(WKProviderMgr::sShared.GetProviders().empty());
    EXPECT_EQ(ZKTreeSelModelMgr::sShared.GetModelCount(), 0u);
    EXPECT_EQ(ZKClass::GetTopClass(), nullptr);
    EXPECT_EQ(ZKClass::GetClassOfID(kBundleClassID), nullptr);
    for (unsigned int index = 0; index < kWKStdPathCount; ++index) {
        EXPECT_TRUE(WKLibEnv::GetStandardPath(index).IsEmpty()) << index;
    }
    EXPECT_FALSE(WKLibEnv::IsInitialized());
    EXPECT_EQ(WKLibStart::LoadPlugins(), -1);
    EXPECT_EQ(WKLibEnv::InitRepository(ZKFilePath(folder.Path())), -1);

    // A second stop does nothing.
    WKLibStart::Terminate();
    EXPECT_TRUE(log.Take().empty());
    ZKSetCallback_ZKStatus_LogMessage(nullptr);
}

TEST(EngineStart, TheWelcomeLineComesFirst) {
    LogCapture log;
    ASSERT_EQ(WKLibStart::Initialize(true), 0);
    const std::vector<std::string> lines = log.Take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), kWelcome);
    WKLibStart::Terminate();
}

// The sound engine keeps its own copy of the RealTime switch; from the start on, every change of
// the switches or of the preferences hands both over in one step.
TEST(EngineStart, FromTheStartTheRealTimeSwitchReachesTheSoundEngineWithThePreferences) {
    // Nothing is handed over before the start: the sound engine keeps what it has.
    WKSoundSettings::sShared.SetRealTime(false);
    EXPECT_EQ(gWKLib.SetupForCompleteApplication(), 0);
    EXPECT_FALSE(WKSoundSettings::sShared.RealTime());

    ASSERT_EQ(WKLibStart::Initialize(false), 0);
    EXPECT_TRUE(WKSoundSettings::sShared.RealTime()) << "handed over at the start";
    ASSERT_EQ(WKPrefs::sShared.SetupFromParametersString("Player_SpeedMax=8"), 0);
    EXPECT_EQ(gWKLib.SetupFromParametersString("RealTime=0"), 0);
    EXPECT_FALSE(WKSoundSettings::sShared.RealTime());
    EXPECT_EQ(WKSoundSettings::sShared.GetPlayer().speedMax, 8.0) << "handed over with it";
    EXPECT_TRUE(WKPrefs::sShared.SetInternalVerboseLevel(2));
    EXPECT_FALSE(WKSoundSettings::sShared.RealTime()) << "after a change of the preferences";
    EXPECT_EQ(gWKLib.SetupFromParametersString("RealTime=1"), 0);
    EXPECT_TRUE(WKSoundSettings::sShared.RealTime());
    gWKLib.Reset();
    EXPECT_FALSE(WKSoundSettings::sShared.RealTime());
    // A local set of switches leaves the sound engine alone.
    WKLibBasicOptions local;
    EXPECT_EQ(local.SetupForCompleteApplication(), 0);
    EXPECT_FALSE(WKSoundSettings::sShared.RealTime());
    EXPECT_EQ(gWKLib.SetupForCompleteApplication(), 0);
    EXPECT_TRUE(WKSoundSettings::sShared.RealTime());
    WKLibStart::Terminate();
}

// A Score that counts the window settings it is asked to take, as the application's document
// hands them to its window.
class SettingsCountingScore : public WKDocument {
public:
    SettingsCountingScore() : WKDocument(kWKDocumentTypeScore, kWKDocumentFlagNotRegistered) {}
    bool ApplyUserSettingsToDocument(const ZKDictionary&) override {
        ++applied;
        return true;
    }
    int applied = 0;
};

// A new Score asked for between the engine's start and the loading of the classes, as a key
// pressed while the program starts would ask for it: its tree fails for want of classes, and its
// window is given no settings, which would ask classes that are not registered yet. Once the
// classes are there, a new Score is made and given its settings once.
TEST(EngineStart, ANewScoreWhoseTreeFailedAppliesNoWindowSettings) {
    InstallTestBundle();
    LogCapture log;
    ASSERT_EQ(WKLibStart::Initialize(false), 0);
    {
        SettingsCountingScore early;
        EXPECT_EQ(early.OnDocumentNew(ZKString("Early"), 0, true), kZKErrObjUnknownClass);
        EXPECT_EQ(early.applied, 0) << "a failed tree applies no settings";
    }
    ASSERT_EQ(WKLibStart::LoadPlugins(), 0);
    {
        // Its objects go before their classes do.
        SettingsCountingScore later;
        EXPECT_EQ(later.OnDocumentNew(ZKString("Later"), 0, true), 0);
        EXPECT_EQ(later.applied, 1);
    }
    WKLibStart::Terminate();
}

int MismatchedClassSize() {
    return ZKClassBuilder::_CheckKerIntObjectSize("ZKObject", 1, 0);
}

TEST(EngineStart, ABuiltInClassOfAnotherSizeStopsTheStart) {
    LogCapture log;
    WKLibStart::SetCoherencyCheck(&MismatchedClassSize);
    EXPECT_EQ(WKLibStart::Initialize(false), kZKErrClassInternal);
    WKLibStart::SetCoherencyCheck(nullptr);
    const std::vector<std::string> lines = log.Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("### ZKLib Fatal Error: sizeof(ZKObject) is 1 in Kernel", 0), 0u)
        << lines[0];
    EXPECT_EQ(CountCodeLines(lines, kZKErrClassInternal), 1);
    EXPECT_FALSE(WKLibEnv::IsInitialized());
    EXPECT_EQ(WKLibStart::LoadPlugins(), -1);
    EXPECT_TRUE(WKLibEnv::GetStandardPath(kWKStdPathApplication).IsEmpty());
    EXPECT_EQ(gZKWrap, nullptr);  // no plug-in table handed out

    EXPECT_EQ(WKLibStart::Initialize(false), 0);
    WKLibStart::Terminate();
}

// Builds the default shapes into a fresh Library and checks its two folders: "Markers" with the
// markers at (0, 0) and (0, 1), and "Symbols" with objects of the classes given, in that order.
// The document goes before the stop deletes the classes of its objects.
void ExpectDefaultShapes(const std::vector<ZKClassID>& symbolClasses) {
    WKDocument library(kWKDocumentTypeLibrary, kWKDocumentFlagNotRegistered);
    ASSERT_EQ(WKLibStart::BuildTreeOfDefaultShapes(&library), 0);
    const std::vector<ZKNode*> top = Children(library.Tree()->GetNode(kZKRootNodeID));
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->Object()->Name(), ZKString("Markers"));
    const std::vector<ZKNode*> markers = Children(top[0]);
    ASSERT_EQ(markers.size(), 2u);
    for (unsigned int i = 0; i < 2; ++i) {
        const auto* marker = static_cast<const ZKObjectMarker*>(markers[i]->Object());
        ASSERT_EQ(marker->Class()->ClassID(), ZKObjectMarker::_ClassID());
        EXPECT_EQ(marker->GetPosition(), ZGPoint(0, i));
    }
    EXPECT_EQ(top[1]->Object()->Name(), ZKString("Symbols"));
    std::vector<ZKClassID> symbols;
    for (const ZKNode* node : Children(top[1]))
        symbols.push_back(node->Object()->Class()->ClassID());
    EXPECT_EQ(symbols, symbolClasses);
    // A second build on the same document fails at its start and adds nothing.
    EXPECT_NE(WKLibStart::BuildTreeOfDefaultShapes(&library), 0);
    EXPECT_EQ(Children(library.Tree()->GetNode(kZKRootNodeID)).size(), 2u);
}

TEST(DefaultShapes, HoldTheMarkersAndOneObjectOfEachPluginSymbolClass) {
    InstallTestBundle();
    ASSERT_EQ(WKLibStart::Initialize(false), 0);
    ASSERT_EQ(WKLibStart::LoadPlugins(), 0);
    ExpectDefaultShapes({kBundleClassID});
    WKLibStart::Terminate();
}

TEST(DefaultShapes, WithoutPluginSymbolClassesTheSymbolsFolderStaysEmpty) {
    ASSERT_EQ(WKLibStart::Initialize(false), 0);
    ASSERT_EQ(WKLibStart::LoadPlugins(), 0);
    ExpectDefaultShapes({});
    WKLibStart::Terminate();
}

}  // namespace

// The application's start-up of the class system, as it stands: the built-in classes and the
// bundles of the plug-in folders, built and completed in one call.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/env/WKLibEnv.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/layers/ZKObjectLayer.h"
#include "objects/layers/ZKObjectLayerMarker.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKInterfaceSizes.h"
#include "objects/plugin/ZKObject.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "objects/shapes/ZKObjectSymbolVect.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"
#include "tests/objects/BundleFolders.h"

namespace {

struct Startup {
    int status = 0;
    std::vector<std::string> log;
};

Startup& Result() {
    static Startup result;
    return result;
}

// Only the application's plug-in folder exists; it holds the test bundle, whose class derives
// from the vector symbols, a bundle without entry procedure, and a link to a bundle elsewhere.
class StartupEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        PrepareTestFolders();
        const std::string plugins = TestRoot() + "app/Bundled/Plugins/";
        InstallBundle(ZK_TEST_BUNDLE_PATH, plugins, "TestVect");
        InstallBundle(ZK_NOENTRY_BUNDLE_PATH, plugins + "More/", "NoEntry");
        InstallBundle(ZK_TEST_BUNDLE_PATH, TestRoot() + "elsewhere/", "Linked");
        std::filesystem::create_directory_symlink(TestRoot() + "elsewhere/Linked.bundle",
                                                  plugins + "Linked.bundle");
        WKLibEnv::InitStandardPaths();
        ZKHostTables::Install();
        LogCapture log;
        ZKHostTables::KernelTable().logMessage = &LogCapture::Record;
        Result().status = ZKClassBuilder::LoadPluginsAndBuildClasses();
        ZKHostTables::KernelTable().logMessage = nullptr;
        Result().log = log.Take();
    }
    void TearDown() override { ZKClassMgr::sShared.Terminate(); }
};

[[maybe_unused]] ::testing::Environment* const sEnvironment =
    ::testing::AddGlobalTestEnvironment(new StartupEnvironment);

bool Logged(const std::string& line) {
    const std::vector<std::string>& log = Result().log;
    return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(Startup, RegistersTheBuiltInClassesAndLoadsTheBundles) {
    EXPECT_EQ(Result().status, 0);
    ASSERT_NE(ZKClass::GetTopClass(), nullptr);
    EXPECT_EQ(ZKClass::GetTopClass()->ClassID(), ZKObject::_ClassID());
    EXPECT_STREQ(ZKClass::GetTopClass()->UserName().c_str(), "Object");
    // The root class, the master layer, the two folders, the layers, the shapes, the symbol
    // aliases, groups and vector symbols, the algorithms, and the bundle's class under the vector
    // symbols.
    std::vector<std::string> ids;
    for (const ZKClass* cls : ZKClassMgr::sShared.RegisteredClasses()) {
        ids.push_back(ZKClassIDToString(cls->ClassID()).c_str());
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{
                       "_algo",   "_flShap", "_folder", "_layer",  "_lyBack", "_lyFore", "_lyGrup",
                       "_lyMark", "_lySigl", "_lySpec", "_lySymb", "_marker", "_mastly", "_object",
                       "_shape",  "_syAlis", "_syGrup", "_syVect", "_symbol", "tstVect"}));
    const ZKClass* bundleClass = ZKClassOfID(ZKClassIDMake("tstVect"));
    ASSERT_NE(bundleClass, nullptr);
    EXPECT_EQ(bundleClass->SuperClass(), ZKClassOfID(ZKClassIDMake("_syVect")));
    EXPECT_TRUE(Logged("# ZKLib Error -568: Can't load the plugin \"NoEntry\".\n"));
    EXPECT_EQ(std::count_if(Result().log.begin(), Result().log.end(),
                            [](const std::string& line) {
                                return line.starts_with("# Loaded the plugin \"TestVect\" from");
                            }),
              1);
}

TEST(Startup, RegistersTheBuiltInClassesInTheInterfaceOrder) {
    // Each class gets the next quick-cast bit as it registers; its place is its interface index,
    // whose published size it has.
    const char* const ids[] = {"_object", "_mastly", "_folder", "_flShap", "_layer",
                               "_lyBack", "_lyFore", "_lyGrup", "_lyMark", "_lySymb",
                               "_lySigl", "_lySpec", "_shape",  "_marker", "_symbol",
                               "_syAlis", "_syGrup", "_syVect", "_algo"};
    std::vector<const ZKClass*> builtIn;
    for (const ZKClass* cls : ZKClassMgr::sShared.RegisteredClasses()) {
        if (!cls->IsPlugin()) builtIn.push_back(cls);
    }
    std::sort(builtIn.begin(), builtIn.end(), [](const ZKClass* a, const ZKClass* b) {
        return a->OwnQCastBit() < b->OwnQCastBit();
    });
    ASSERT_EQ(builtIn.size(), std::size(ids));
    ASSERT_EQ(builtIn.size(), kZKInterfaceObjectCount);
    for (unsigned int i = 0; i < builtIn.size(); ++i) {
        EXPECT_STREQ(ZKClassIDToString(builtIn[i]->ClassID()).c_str(), ids[i]) << i;
        EXPECT_EQ(builtIn[i]->OwnQCastBit(), ZKClassQCast{1} << i) << ids[i];
        EXPECT_EQ(builtIn[i]->InterfaceSize(), ZKSizeofInterfaceObject(i)) << ids[i];
    }
}

TEST(Startup, PassesOverAMissingPluginFolder) {
    const std::string missing = TestRoot() + "user/Plugins/";
    EXPECT_TRUE(Logged("# ZKLib Error -897: Can't find the directory \"" + missing + "\".\n"));
}

TEST(Startup, ListsTheBundlesThatCannotBeLoaded) {
    EXPECT_EQ(ZKClassBuilder::UnloadedPluginNames(), (ZKStringArray{"Linked", "NoEntry"}));
    EXPECT_TRUE(Logged("# ZKLib Error -568: Can't load the plugin \"Linked\".\n"));
    const std::string plugins =
        std::filesystem::canonical(TestRoot() + "app/Bundled/Plugins").string();
    EXPECT_TRUE(Logged("# \"" + plugins +
                       "/Linked.bundle\" is a symbolic link, which is not "
                       "followed.\n"));
}

TEST(Startup, KeepsThePanelsOfTheBuiltInAndBundleClasses) {
    // The layers' name and opacity panel, the marker layers' panel, two for markers, two for
    // symbols, one for the shape folder, the group's aspect panel, the vector symbols' pen and
    // brush panels and the bundle's panel.
    ASSERT_EQ(ZKGUITools::sShared.GetDescCount(), 11u);
    const ZKClass* bundleClass = ZKClassOfID(ZKClassIDMake("tstVect"));
    std::map<const ZKClass*, int> panels;
    for (unsigned int i = 0; i < ZKGUITools::sShared.GetDescCount(); ++i) {
        ++panels[ZKGUITools::sShared.GetDescByIndex(i)->GetInspectorAssocClass()];
    }
    EXPECT_EQ(panels, (std::map<const ZKClass*, int>{{ZKObjectLayer::_Class(), 1},
                                                     {ZKObjectLayerMarker::_Class(), 1},
                                                     {ZKObjectMarker::_Class(), 2},
                                                     {ZKObjectSymbol::_Class(), 2},
                                                     {ZKObjectFolderShape::_Class(), 1},
                                                     {ZKObjectSymbolGroup::_Class(), 1},
                                                     {ZKObjectSymbolVect::_Class(), 2},
                                                     {bundleClass, 1}}));
}

// The description table of the application with a destructor entry that notes each description
// destroyed before it lets the application's entry do its work.
std::vector<ZKGUIDesc*>& Destroyed() {
    static std::vector<ZKGUIDesc*> destroyed;
    return destroyed;
}

void NotingDestructor(ZKGUIDesc* description) {
    Destroyed().push_back(description);
    ZKHostTables::GUIDescTable().mirrorDestructor(description);
}

TEST(Startup, ClearingThePanelsDestroysTheLastMadeFirst) {
    // The built-in classes' panels, made at start-up, go after those made here.
    const unsigned int builtIn = ZKGUITools::sShared.GetDescCount();
    std::vector<ZKGUIDesc*> made;
    for (unsigned int i = 0; i < ZKGUITools::sShared.GetDescCount(); ++i) {
        made.push_back(ZKGUITools::sShared.GetDescByIndex(i)->Owner());
    }
    ASSERT_EQ(made.size(), builtIn);
    for (const char* title : {"First", "Second", "Third"}) {
        made.push_back(new ZKGUIDesc("-title:%s", title));
        made.back()->NewController("-id:1 -type:EditText -value:%s", title);
    }
    ASSERT_EQ(ZKGUITools::sShared.GetDescCount(), builtIn + 3u);
    ZKGUIDescTable noting = ZKHostTables::GUIDescTable();
    noting.mirrorDestructor = &NotingDestructor;
    gZKGUIDescWrap = &noting;
    ZKGUITools::sShared.ClearAll();
    gZKGUIDescWrap = &ZKHostTables::GUIDescTable();
    ASSERT_EQ(Destroyed().size(), builtIn + 3u);
    EXPECT_EQ(Destroyed(), std::vector<ZKGUIDesc*>(made.rbegin(), made.rend()));
    EXPECT_EQ(ZKGUITools::sShared.GetDescCount(), 0u);
}

TEST(Startup, LetsNoOneLoadTwice) {
    LogCapture log;
    EXPECT_EQ(ZKClassBuilder::LoadPluginsAndBuildClasses(), kZKErrClassRegistryClosed);
    EXPECT_EQ(log.Take(), std::vector<std::string>{
                              "# ZKLib Error -798: Registering classes stuff is closed.\n"});
}

}  // namespace

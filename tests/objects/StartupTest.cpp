// The application's start-up of the class system, as it stands: the built-in classes and the
// bundles of the plug-in folders, built and completed in one call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/env/WKLibEnv.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKObject.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbol.h"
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
// from the vector symbols, and a bundle without entry procedure.
class StartupEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        PrepareTestFolders();
        const std::string plugins = TestRoot() + "app/Bundled/Plugins/";
        InstallBundle(ZK_TEST_BUNDLE_PATH, plugins, "TestVect");
        InstallBundle(ZK_NOENTRY_BUNDLE_PATH, plugins + "More/", "NoEntry");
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
    // The root class, the two folders, the shapes and the algorithms.
    std::vector<std::string> ids;
    for (const ZKClass* cls : ZKClassMgr::sShared.RegisteredClasses()) {
        ids.push_back(ZKClassIDToString(cls->ClassID()).c_str());
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"_algo", "_flShap", "_folder", "_marker", "_object",
                                             "_shape", "_symbol"}));
    EXPECT_TRUE(Logged("# ZKLib Error -568: Can't load the plugin \"NoEntry\".\n"));
    EXPECT_EQ(std::count_if(Result().log.begin(), Result().log.end(),
                            [](const std::string& line) {
                                return line.starts_with("# Loaded the plugin \"TestVect\" from");
                            }),
              1);
}

TEST(Startup, PassesOverAMissingPluginFolder) {
    const std::string missing = TestRoot() + "user/Plugins/";
    EXPECT_TRUE(Logged("# ZKLib Error -897: Can't find the directory \"" + missing + "\".\n"));
}

TEST(Startup, ListsTheBundlesAndClassesThatCannotBeLoaded) {
    // The bundle's class derives from the vector symbols, which the application does not
    // register yet: it is refused for its missing super class.
    EXPECT_TRUE(
        Logged("# ZKLib Error -795: In class <CTestVect>, super-class <_syVect> is "
               "unknown.\n"));
    EXPECT_EQ(ZKClassBuilder::UnloadedPluginNames(), (ZKStringArray{"NoEntry", "CTestVect"}));
}

TEST(Startup, DropsThePanelOfTheRefusedBundleClass) {
    // Only the built-in classes' panels stay: two for markers, two for symbols, one for the shape
    // folder.
    ASSERT_EQ(ZKGUITools::sShared.GetDescCount(), 5u);
    for (unsigned int i = 0; i < ZKGUITools::sShared.GetDescCount(); ++i) {
        const ZKClass* cls = ZKGUITools::sShared.GetDescByIndex(i)->GetInspectorAssocClass();
        EXPECT_TRUE(cls == ZKObjectMarker::_Class() || cls == ZKObjectSymbol::_Class() ||
                    cls == ZKObjectFolderShape::_Class())
            << i;
    }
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

// Which classes bind inspector panels: only those that declare a builder of their own, whatever
// the order in which the classes register and whichever image each lives in. The test program
// registers a subclass before its super class, and its plug-in folder holds two bundles whose
// classes inherit their builder from a class of another image (PanelBundle.cpp).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "objects/plugin/ZKClassEntry.h"
#include "objects/shapes/ZKObjectMarker.h"
#include "objects/shapes/ZKObjectSymbol.h"
#include "objects/shapes/ZKObjectSymbolAlias.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/objects/PanelTestClasses.h"

namespace {

ZKClass* sBaseClass = nullptr;
ZKClass* sEarlyClass = nullptr;

}  // namespace

int CTestPanelBase::pluginMain(void* record) {
    return ZKClassEntry<CTestPanelBase, ZKObject>(
        record, &sBaseClass, {"CTestPanelBase", "Tests", "Panel Base"}, nullptr);
}

int CTestPanelEarly::pluginMain(void* record) {
    return ZKClassEntry<CTestPanelEarly, CTestPanelBase>(
        record, &sEarlyClass, {"CTestPanelEarly", "Tests", "Panel Early"}, nullptr);
}

namespace {

void PreparePluginFolders() {
    const std::string plugins = TestRoot() + "app/Bundled/Plugins/";
    InstallBundle(ZK_PANEL_BUNDLE_PATH, plugins, "PanelHeir");
    InstallBundle(ZK_PANEL_MARKER_BUNDLE_PATH, plugins, "MarkerHeir");
}

// The subclass registers first.
[[maybe_unused]] ::testing::Environment* const sEnvironment = ::testing::AddGlobalTestEnvironment(
    NewClassSystemEnvironment({{&CTestPanelEarly::pluginMain, "CTestPanelEarly", true},
                               {&CTestPanelBase::pluginMain, "CTestPanelBase", true}},
                              &PreparePluginFolders));

TEST(PanelBinding, RegistersTheSubclassesBeforeAndBesideTheirBases) {
    const Registration& registration = TheRegistration();
    EXPECT_EQ(registration.completion, 0);
    for (const auto& [name, status] : registration.steps) EXPECT_EQ(status, 0) << name;
    EXPECT_TRUE(registration.unloadedNames.empty());
    const ZKClass* base = ZKClassOfID(CTestPanelBase::_ClassID());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(ZKClassOfID(CTestPanelEarly::_ClassID())->SuperClass(), base);
    const ZKClass* heir = ZKClassOfID(ZKClassIDMake("tstPHei"));
    ASSERT_NE(heir, nullptr);
    EXPECT_EQ(heir->SuperClass(), base);
    const ZKClass* markerHeir = ZKClassOfID(ZKClassIDMake("tstMHei"));
    ASSERT_NE(markerHeir, nullptr);
    EXPECT_EQ(markerHeir->SuperClass(), ZKObjectMarker::_Class());
}

TEST(PanelBinding, BindsPanelsOnlyToTheClassesThatDeclareTheirOwn) {
    std::map<ZKClassID, int> panels = PanelCountsByClass();
    struct Case {
        ZKClassID id;
        bool ownPanels;
        int panels;
    };
    const Case cases[] = {
        {CTestPanelBase::_ClassID(), true, 1},
        // Registered before its base.
        {CTestPanelEarly::_ClassID(), false, 0},
        // In a bundle, under a class of the test program.
        {ZKClassIDMake("tstPHei"), false, 0},
        // In a bundle, under a class of the application.
        {ZKClassIDMake("tstMHei"), false, 0},
        {ZKObjectMarker::_ClassID(), true, 2},
        {ZKObjectSymbol::_ClassID(), true, 2},
        {ZKObjectSymbolAlias::_ClassID(), false, 0},
        // The root declares its own builder, which builds none.
        {ZKObject::_ClassID(), true, 0},
    };
    for (const Case& c : cases) {
        const ZKClass* cls = ZKClassOfID(c.id);
        ASSERT_NE(cls, nullptr) << ZKClassIDToString(c.id).c_str();
        EXPECT_EQ(cls->DeclaresOwnPanels(), c.ownPanels) << ZKClassIDToString(c.id).c_str();
        EXPECT_EQ(panels[c.id], c.panels) << ZKClassIDToString(c.id).c_str();
    }
}

}  // namespace

// The class system of the tree handler's tests: the tree's test classes, a vector symbol whose
// records fail on demand, and the bundles of a vector symbol class ("tstVect") and an algorithm
// class ("tstAlgo") in the plug-in folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/TreeHandlerTestClasses.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/TreeTestClasses.h"

namespace {

void InstallBundles() {
    const std::string folder = TestRoot() + "app/Bundled/Plugins/";
    std::filesystem::create_directories(folder);
    InstallBundle(ZK_TEST_BUNDLE_PATH, folder, "TestVect");
    InstallBundle(ZK_ALGO_BUNDLE_PATH, folder, "TestAlgo");
}

[[maybe_unused]] ::testing::Environment* const sEnvironment =
    ::testing::AddGlobalTestEnvironment(NewClassSystemEnvironment(
        {
            {&CTestPoint::pluginMain, "CTestPoint", true},
            {&CTestFolder::pluginMain, "CTestFolder", true},
            {&CTestItem::pluginMain, "CTestItem", true},
            {&CTestItemSub::pluginMain, "CTestItemSub", true},
            {&CTestSymbol::pluginMain, "CTestSymbol", true},
            {&CTestVectSymbol::pluginMain, "CTestVectSymbol", true},
            {&CFailingVectSymbol::pluginMain, "CFailingVectSymbol", true},
        },
        &InstallBundles));

}  // namespace

// The class system of the tree handler's tests: the tree's test classes, a vector symbol whose
// records fail on demand, and the bundles of a vector symbol class ("tstVect") and an algorithm
// class ("tstAlgo") in the plug-in folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/engine/TreeHandlerTestClasses.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/tree/TreeClassEntries.h"

namespace {

// The tree's test classes and the vector symbol whose records fail on demand.
std::vector<TestClassEntry> TestProgramClasses() {
    std::vector<TestClassEntry> classes = TreeTestClassEntries();
    classes.push_back({&CFailingVectSymbol::pluginMain, "CFailingVectSymbol", true});
    return classes;
}

void InstallBundles() {
    const std::string folder = TestRoot() + "app/Bundled/Plugins/";
    std::filesystem::create_directories(folder);
    InstallBundle(ZK_TEST_BUNDLE_PATH, folder, "TestVect");
    InstallBundle(ZK_ALGO_BUNDLE_PATH, folder, "TestAlgo");
}

[[maybe_unused]] ::testing::Environment* const sEnvironment = ::testing::AddGlobalTestEnvironment(
    NewClassSystemEnvironment(TestProgramClasses(), &InstallBundles));

}  // namespace

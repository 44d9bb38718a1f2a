// The class system of the layer views' tests: the tree handler's classes and bundles, and the
// test sonogram; the program's pictures copied where the application reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/prefs/WKPrefs.h"
#include "tests/engine/TreeHandlerTestClasses.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/tree/TreeClassEntries.h"
#include "tests/views/TestSpecLayer.h"

namespace {

std::vector<TestClassEntry> TestProgramClasses() {
    std::vector<TestClassEntry> classes = TreeTestClassEntries();
    classes.push_back({&CFailingVectSymbol::pluginMain, "CFailingVectSymbol", true});
    classes.push_back({&CTestSpecLayer::pluginMain, "CTestSpecLayer", true});
    return classes;
}

void PrepareFolders() {
    namespace fs = std::filesystem;
    const std::string plugins = TestRoot() + "app/Bundled/Plugins/";
    fs::create_directories(plugins);
    InstallBundle(ZK_TEST_BUNDLE_PATH, plugins, "TestVect");
    InstallBundle(ZK_ALGO_BUNDLE_PATH, plugins, "TestAlgo");
    const std::string resources = TestRoot() + "app/Resources/";
    fs::create_directories(resources);
    for (const auto& entry : fs::directory_iterator(ZONOSCRIBE_PICTURES_DIR)) {
        if (entry.path().extension() == ".png")
            fs::copy_file(entry.path(), resources + entry.path().filename().string(),
                          fs::copy_options::overwrite_existing);
    }
}

[[maybe_unused]] ::testing::Environment* const sEnvironment = ::testing::AddGlobalTestEnvironment(
    NewClassSystemEnvironment(TestProgramClasses(), &PrepareFolders));

// The application preferences' defaults, which new documents copy (the cursor's colour among
// them), as the application's start-up sets them.
class PreferencesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { WKPrefs::sShared.SetupDefaults(); }
};

[[maybe_unused]] ::testing::Environment* const sPreferences =
    ::testing::AddGlobalTestEnvironment(new PreferencesEnvironment);

}  // namespace

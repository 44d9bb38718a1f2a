/*
 * Prepares the object tests' class system: it lists the program's own classes, many of them meant
 * to be refused, and fills the plug-in folder with good and faulty bundles. The environment is
 * added during static initialisation; it takes the list from ProgramClasses and runs
 * PreparePluginFolders later, once the temporary folders exist. One table drives both the
 * registration and the list of expected refusals, so the two stay in step.
 */
#include "tests/objects/ObjectsTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKInterfaceRecord.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/BundleFolders.h"
#include "tests/objects/TestClasses.h"

namespace fs = std::filesystem;

namespace {

// The faulty or clashing classes, registered through entry procedures as plug-in classes.
struct TableClass {
    ZKClassID id;
    ZKClassID superID;
    const char* className;
    int code;  // the refusal, 0 for a class that stays
};

// "abcdefgh": eight characters leave no room for the final zero byte.
constexpr ZKClassID kEightCharacters = 0x6867666564636261;

// A row's position is both the template argument of its entry procedure and its place in the
// registration order. The order matters for the two "tstDup" rows: the first stays and the second
// is the duplicate. The two cycle rows name each other as super class and "tstSelf" names itself,
// so none of them leads up to the root, and they are expected to fail like the orphan.
constexpr TableClass kTableClasses[] = {
    {ZKClassIDMake("tstSub"), ZKClassIDMake("_syVect"), "CTestSymbolSub", 0},
    {ZKClassIDMake("_bad"), ZKClassIDMake("_object"), "CTestReserved", kZKErrClassBadID},
    {ZKClassIDMake("a-b"), ZKClassIDMake("_object"), "CTestBadCharacter", kZKErrClassBadID},
    {ZKClassIDMake("x"), ZKClassIDMake("_object"), "CTestShort", kZKErrClassBadID},
    {kEightCharacters, ZKClassIDMake("_object"), "CTestLong", kZKErrClassBadID},
    {ZKClassIDMake("tstDup"), ZKClassIDMake("_object"), "CTestDupFirst", 0},
    {ZKClassIDMake("tstDup"), ZKClassIDMake("_object"), "CTestDupSecond", kZKErrClassDuplicate},
    {ZKClassIDMake("tstOrph"), ZKClassIDMake("nosuch"), "CTestOrphan", kZKErrClassNoSuper},
    {ZKClassIDMake("tstCycA"), ZKClassIDMake("tstCycB"), "CTestCycleA", kZKErrClassNoSuper},
    {ZKClassIDMake("tstCycB"), ZKClassIDMake("tstCycA"), "CTestCycleB", kZKErrClassNoSuper},
    {ZKClassIDMake("tstSelf"), ZKClassIDMake("tstSelf"), "CTestSelf", kZKErrClassNoSuper},
};

// Gives the class an inspector panel titled with its class name, as classes with panels do.
int AddNamedPanel(ZKClass* cls, const char* className) {
    return ZKClass::AddInspectorGUIDesc(cls, new ZKGUIDesc("-title:\"%s\"", className));
}

// An entry procedure receives only the record and cannot be told which row it serves, so each row
// gets its own instance of this template. Each instance also has its own sClass, which keeps the
// classes apart.
template <size_t N>
int TableEntry(void* record) {
    static ZKClass* sClass = nullptr;
    const TableClass& table = kTableClasses[N];
    const ZKClassInfo info{table.id, table.superID,    nullptr,
                           nullptr,  sizeof(ZKObject), table.className};
    // A refused setup returns its status at once, so the panel is added only when sClass has been
    // set up.
    if (int err = _ZKClassSetupT(record, info, &sClass)) return err;
    return AddNamedPanel(sClass, table.className);
}

template <size_t... N>
constexpr auto MakeTableEntries(std::index_sequence<N...>) {
    // The eleven rows give the indices 0 to 10, which expand to TableEntry<0> up to
    // TableEntry<10>; entries[i] therefore registers kTableClasses[i].
    return std::array<ZKEntryProc, sizeof...(N)>{&TableEntry<N>...};
}

// The code an entry procedure returns after setting its class up.
constexpr int kEntryFailure = 5;

// Sets the class up and adds its panel before returning 5, so the failure comes when there is
// already something to undo. An error from either step is returned instead of the 5.
int FailingEntry(void* record) {
    static ZKClass* sClass = nullptr;
    const ZKClassInfo info{ZKClassIDMake("tstFail"), ZKObject::_ClassID(), nullptr, nullptr,
                           sizeof(ZKObject),         "CTestFailing"};
    if (int err = _ZKClassSetupT(record, info, &sClass)) return err;
    if (int err = AddNamedPanel(sClass, info.className)) return err;
    return kEntryFailure;
}

void PreparePluginFolders() {
    fs::create_directories(PluginFolder());
    InstallBundle(ZK_TEST_BUNDLE_PATH, PluginFolder(), "TestVect");
    InstallBundle(ZK_TEST_BUNDLE_TWIN_PATH, PluginFolder(), "TestVectTwin");
    InstallBundle(ZK_NOENTRY_BUNDLE_PATH, PluginFolder(), "NoEntry");
    // Built by hand with the folder layout of a bundle, but the executable is a text file, so
    // loading it as a shared library fails.
    const std::string notElf = PluginFolder() + "NotElf.bundle/Contents/x86_64-linux/";
    fs::create_directories(notElf);
    std::ofstream(notElf + "NotElf.so") << "not a shared library\n";
    // The user's plug-in folder is the application's: each bundle must still load once.
    fs::create_directories(TestRoot() + "user");
    // The link needs its parent folder to exist, which is why "user" is created first.
    fs::create_directory_symlink(PluginFolder(), TestRoot() + "user/Plugins");
}

std::vector<TestClassEntry> ProgramClasses() {
    std::vector<TestClassEntry> classes{{&CTestPoint::pluginMain, "CTestPoint", true},
                                        {&CTestSymbol::pluginMain, "CTestSymbol", true}};
    const auto entries = MakeTableEntries(std::make_index_sequence<std::size(kTableClasses)>());
    // The names come from the same rows as the entries, so a step's name matches the class it
    // registers.
    for (size_t i = 0; i < entries.size(); ++i) {
        classes.push_back({entries[i], kTableClasses[i].className, true});
    }
    classes.push_back({&FailingEntry, "CTestFailing", true});
    return classes;
}

[[maybe_unused]] ::testing::Environment* const sEnvironment = ::testing::AddGlobalTestEnvironment(
    NewClassSystemEnvironment(ProgramClasses(), &PreparePluginFolders));

}  // namespace

const std::vector<RefusedClass>& RefusedTestClasses() {
    static const std::vector<RefusedClass> refused = [] {
        std::vector<RefusedClass> list;
        for (const TableClass& table : kTableClasses) {
            // Rows with code 0 are expected to stay and are left out; nine of the eleven rows
            // remain.
            if (table.code != 0) list.push_back({table.className, table.code});
        }
        // The twin's class comes from a bundle and has no row in the table, so it is added by hand
        // as the tenth entry.
        list.push_back({"CTestVectTwin", kZKErrClassDuplicate});
        return list;
    }();
    return refused;
}

std::string PluginFolder() {
    // The final slash lets callers append a bundle's path directly.
    return TestRoot() + "app/Bundled/Plugins/";
}

// The class system as the test program built it at its start (ObjectsTestEnvironment): the
// built-in classes, the test program's good and faulty classes and the bundles of the plug-in
// folders, all registered through entry procedures and completed once.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "objects/gui/ZKGUIDescMirror.h"
#include "objects/gui/ZKGUITools.h"
#include "objects/host/ZKClassBuilder.h"
#include "objects/host/ZKClassMgr.h"
#include "objects/host/ZKHostTables.h"
#include "objects/plugin/ZKInterfaceSizes.h"
#include "objects/plugin/ZKObject.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "tests/kernel/LogCapture.h"
#include "tests/objects/ObjectsTestEnvironment.h"
#include "tests/objects/TestClasses.h"

namespace {

// Gives copies of the matching lines in their original order. A line counts once however often it
// holds the text, so the tests use size() of the result as the number of log lines about one
// thing.
std::vector<std::string> LinesContaining(const std::vector<std::string>& lines,
                                         const std::string& text) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
}

// The return type copies the characters before the expression ends, so the text does not depend on
// how long the object from ZKClassIDToString lives. It also makes comparisons with literals
// compare text and not pointers.
std::string IDText(ZKClassID id) {
    return ZKClassIDToString(id).c_str();
}

// A record such as the class builder hands to entry procedures, with the application's tables.
ZKInterfaceRecord HostRecord(uint32_t version) {
    // The braces zero every field first, so a field that is not set below reaches the entry
    // procedure as zero or null and not as stray memory.
    ZKInterfaceRecord record{};
    record.magic = kZKInterfaceMagic;
    // The caller chooses the version, since the version tests need records that are right in all
    // other fields and differ in this one alone.
    record.version = version;
    record.external = 1;
    record.displayScale = 1;
    // These are the addresses of the application's own tables, not of copies. A set-up that stores
    // them therefore leaves the process with the tables it already uses.
    record.kernelTable = &ZKHostTables::KernelTable();
    record.classTable = &ZKHostTables::ClassTable();
    record.handlerTable = &ZKHostTables::HandlerTable();
    record.guiCtrlTable = &ZKHostTables::GUICtrlTable();
    record.guiDescTable = &ZKHostTables::GUIDescTable();
    return record;
}

// Nothing is registered here: TheRegistration() holds the results of the one registration at the
// program's start, and the test reads the two overall codes and then the status of each step.
TEST(ClassRegistration, CompletesWithEveryStepAsExpected) {
    const Registration& registration = TheRegistration();
    EXPECT_EQ(registration.coherency, 0);
    EXPECT_EQ(registration.completion, 0);
    for (const auto& [name, status] : registration.steps) {
        // CTestFailing is the one name allowed a status other than 0. A failure in any other step
        // is reported with the name of that step.
        EXPECT_EQ(status, name == "CTestFailing" ? kZKErrClassEntryFailed : 0) << name;
    }
}

// Checks in both directions: each row is looked up by its ID and compared, then the list of all
// registered IDs must equal the rows' IDs, so a class too many fails as surely as a missing one.
TEST(ClassRegistration, KeepsTheGoodClasses) {
    struct Row {
        const char* id;
        const char* className;
        uint32_t flags;
    };
    // The flags leave out kZKClassFlagClosed, which the comparison below adds to every row. For
    // the two contested IDs, tstDup and tstVect, the rows name the class that keeps the ID:
    // CTestDupFirst and CTestVect. A new built-in or good test class needs a row here.
    const Row rows[] = {
        {"_object", "ZKObject", kZKClassFlagBuiltIn | kZKClassFlagAbstract},
        {"_mastly", "ZKObjectMasterLayer", kZKClassFlagBuiltIn | kZKClassFlagConcrete},
        {"_folder", "ZKObjectFolderRoot", kZKClassFlagBuiltIn | kZKClassFlagConcrete},
        {"_flShap", "ZKObjectFolderShape", kZKClassFlagBuiltIn | kZKClassFlagConcrete},
        {"_layer", "ZKObjectLayer", kZKClassFlagBuiltIn | kZKClassFlagAbstract},
        {"_lyBack", "ZKObjectLayerBack", kZKClassFlagBuiltIn | kZKClassFlagAbstract},
        {"_lyFore", "ZKObjectLayerFore", kZKClassFlagBuiltIn | kZKClassFlagAbstract},
        {"_lyGrup", "ZKObjectLayerGroup", kZKClassFlagBuiltIn | kZKClassFlagConcrete},
        {"_lyMark", "ZKObjectLayerMarker", kZKClassFlagBuiltIn | kZKClassFlagConcrete},
        {"_lySymb", "ZKObjectLayerSymbol", kZKClassFlagBuiltIn | kZKClassFlagConcrete},
        {"_lySigl", "ZKObjectLayerSignal", kZKClassFlagBuiltIn | kZKClassFlagAbstract},
        {"_lySpec", "ZKObjectLayerSpectro", kZKClassFlagBuiltIn | kZKClassFlagAbstract},
        {"_shape", "ZKObjectShape", kZKClassFlagBuiltIn | kZKClassFlagAbstract},
        {"_marker", "ZKObjectMarker", kZKClassFlagBuiltIn | kZKClassFlagConcrete},
        {"_symbol", "ZKObjectSymbol", kZKClassFlagBuiltIn | kZKClassFlagAbstract},
        {"_syAlis", "ZKObjectSymbolAlias", kZKClassFlagBuiltIn | kZKClassFlagConcrete},
        {"_syGrup", "ZKObjectSymbolGroup", kZKClassFlagBuiltIn | kZKClassFlagConcrete},
        {"_syVect", "ZKObjectSymbolVect", kZKClassFlagBuiltIn | kZKClassFlagAbstract},
        {"_algo", "ZKObjectAlgo", kZKClassFlagBuiltIn | kZKClassFlagAbstract},
        {"tstPnt", "CTestPoint", kZKClassFlagPlugin | kZKClassFlagConcrete},
        {"tstSymb", "CTestSymbol", kZKClassFlagPlugin | kZKClassFlagConcrete},
        {"tstSub", "CTestSymbolSub", kZKClassFlagPlugin | kZKClassFlagAbstract},
        {"tstDup", "CTestDupFirst", kZKClassFlagPlugin | kZKClassFlagAbstract},
        {"tstVect", "CTestVect", kZKClassFlagPlugin | kZKClassFlagConcrete},
    };
    std::vector<std::string> registered;
    for (const ZKClass* cls : ZKClassMgr::sShared.RegisteredClasses()) {
        registered.push_back(IDText(cls->ClassID()));
    }
    std::vector<std::string> expected;
    for (const Row& row : rows) {
        expected.push_back(row.id);
        const ZKClass* cls = ZKClassOfID(ZKClassIDFromText(row.id));
        // A fatal check, because the next lines read through the pointer.
        ASSERT_NE(cls, nullptr) << row.id;
        EXPECT_STREQ(cls->ClassName().c_str(), row.className);
        // The flags are compared whole and not bit by bit. _object must have exactly built-in,
        // abstract and closed, and one more flag would fail the row.
        EXPECT_EQ(cls->Flags(), row.flags | kZKClassFlagClosed) << row.id;
    }
    // Sorting both lists takes the order of registration out of the comparison. Vectors keep
    // repeated entries where a set would drop them, so an ID registered twice still shows as a
    // difference.
    std::sort(registered.begin(), registered.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(registered, expected);
    EXPECT_EQ(ZKClass::GetTopClass(), ZKClassOfID(ZKObject::_ClassID()));
}

TEST(ClassRegistration, RejectsEachFaultyClassOnceWithItsCode) {
    const std::vector<std::string>& log = TheRegistration().log;
    for (const RefusedClass& refused : RefusedTestClasses()) {
        // The angle brackets are part of the search text, so the whole name has to match: a search
        // for <CTestVect> does not find a line about <CTestVectTwin>.
        const auto lines = LinesContaining(log, "<" + std::string(refused.className) + ">");
        // Exactly one line may name a refused class in brackets. The check is fatal because
        // lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << refused.className;
        // A search backwards from position 0 can match at the start alone, so the result 0 means
        // "begins with". The colon ends the number: code -79 would not pass on a line that begins
        // with -793.
        EXPECT_EQ(lines[0].rfind("# ZKLib Error " + std::to_string(refused.code) + ": ", 0), 0u)
            << lines[0];
    }
}

TEST(ClassRegistration, TellsWhyAClassIsRefused) {
    const std::vector<std::string>& log = TheRegistration().log;
    // Whole lines, with their final line break, because they are compared for equality. In the two
    // -796 lines the class that keeps the ID is named first and the refused one second.
    const char* const expected[] = {
        "# ZKLib Error -793: In class <CTestReserved>, ID <_bad> is reserved.\n",
        "# ZKLib Error -793: In class <CTestBadCharacter>, ID <a-b> contains a bad character.\n",
        "# ZKLib Error -793: In class <CTestShort>, ID <x> is too short (2 chars min).\n",
        "# ZKLib Error -793: In class <CTestLong>, ID <abcdefgh> contains a null character.\n",
        "# ZKLib Error -796: Classes <CTestDupFirst> and <CTestDupSecond> has the same unique ID "
        "<tstDup>.\n",
        "# ZKLib Error -796: Classes <CTestVect> and <CTestVectTwin> has the same unique ID "
        "<tstVect>.\n",
        "# ZKLib Error -795: In class <CTestOrphan>, super-class <nosuch> is unknown.\n",
        "# ZKLib Error -795: In class <CTestSelf>, super-class <tstSelf> is unknown.\n",
        "# ZKLib Error -791: In class <CTestFailing>, pluginMain() has returned error 5.\n",
    };
    for (const char* line : expected) {
        // The count must be 1, so a message that is missing and one that is logged twice both
        // fail.
        EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line;
    }
    EXPECT_TRUE(LinesContaining(log, "-799").empty());
    // The root class defines every operation.
    EXPECT_TRUE(LinesContaining(log, "Warning 701").empty());
}

TEST(ClassRegistration, RefusesClassesWhoseSuperClassesNameEachOther) {
    // Besides the two classes of the cycle, the list has tstSelf, a cycle of one, whose log line
    // calls its own ID an unknown super-class. A refused class must leave nothing behind under its
    // ID, so each lookup gives null.
    for (const char* id : {"tstCycA", "tstCycB", "tstSelf", "tstOrph"}) {
        EXPECT_EQ(ZKClassOfID(ZKClassIDFromText(id)), nullptr) << id;
    }
}

// A failing entry procedure is reported by the status of its step and by its -791 line. The class
// must be gone from the lookup, yet its name is not put in the list of unloaded names, unlike the
// names of the refused classes.
TEST(ClassRegistration, WithdrawsTheClassOfAFailedEntryProcedure) {
    EXPECT_EQ(ZKClassOfID(ZKClassIDMake("tstFail")), nullptr);
    const ZKStringArray& names = TheRegistration().unloadedNames;
    EXPECT_EQ(std::find(names.begin(), names.end(), ZKString("CTestFailing")), names.end());
}

TEST(ClassRegistration, DropsThePanelsOfTheClassesItRefuses) {
    // Every test class and bundle class gave itself a panel titled with its class name ("Test
    // Point" for CTestPoint).
    std::map<std::string, std::vector<const ZKGUIDescMirror*>> panels;
    // Groups the panels of the whole process by title. Keeping a list for each title, and not a
    // single panel, lets the checks below tell one panel from two with the same title.
    for (unsigned int i = 0; i < ZKGUITools::sShared.GetDescCount(); ++i) {
        const ZKGUIDescMirror* panel = ZKGUITools::sShared.GetDescByIndex(i);
        panels[panel->GetPanelTitle().str()].push_back(panel);
    }
    for (const RefusedClass& refused : RefusedTestClasses()) {
        // Uses count() because the subscript operator would insert an empty list for each title
        // that is looked up.
        EXPECT_EQ(panels.count(refused.className), 0u) << refused.className;
    }
    EXPECT_EQ(panels.count("CTestFailing"), 0u) << "withdrawn with its class";
    struct Kept {
        const char* title;
        ZKClassID id;
    };
    // CTestDupFirst and CTestVect each shared an ID with a refused class. Their own panels must
    // survive when the panels of the refused classes are dropped.
    const Kept kept[] = {
        {"CTestSymbolSub", ZKClassIDMake("tstSub")},
        {"CTestDupFirst", ZKClassIDMake("tstDup")},
        {"CTestVect", ZKClassIDMake("tstVect")},
        {"Test Point", CTestPoint::_ClassID()},
    };
    for (const Kept& k : kept) {
        // For a title without panels the subscript inserts an empty list, so the size is 0 and
        // this fatal check stops the test before element 0 is read.
        ASSERT_EQ(panels[k.title].size(), 1u) << k.title;
        EXPECT_EQ(panels[k.title][0]->GetInspectorAssocClassID(), k.id) << k.title;
        // The panel must lead to the class object itself and not just hold its ID, so the ID has
        // been resolved to the registered class.
        EXPECT_EQ(panels[k.title][0]->GetInspectorAssocClass(), ZKClass::GetClassOfID(k.id))
            << k.title;
    }
}

TEST(ClassRegistration, BindsPanelsOnlyToTheClassesThatBuildThem) {
    // Not const, since the subscript below inserts a count of 0 for a class without panels. That
    // is how the expected zeros of tstSymb and _syAlis are read.
    std::map<ZKClassID, int> panels = PanelCountsByClass();
    // The test symbol and the built-in alias inherit the symbols' builder: those panels are the
    // symbols' two, bound once.
    struct Case {
        ZKClassID id;
        int panels;
    };
    const Case cases[] = {{ZKClassIDMake("_symbol"), 2}, {ZKClassIDMake("tstSymb"), 0},
                          {ZKClassIDMake("_syAlis"), 0}, {ZKClassIDMake("_syVect"), 2},
                          {ZKClassIDMake("_syGrup"), 1}, {ZKClassIDMake("tstPnt"), 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(panels[c.id], c.panels) << ZKClassIDToString(c.id).c_str();
    }
}

TEST(ClassRegistration, ListsTheBundlesAndClassesThatWereNotLoaded) {
    std::vector<std::string> names;
    for (const ZKString& name : TheRegistration().unloadedNames) names.push_back(name.c_str());
    // The bundles that cannot be loaded come first, in path order.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "NoEntry");
    EXPECT_EQ(names[1], "NotElf");
    std::vector<std::string> expected = {"NoEntry", "NotElf"};
    // The list holds two kinds of names: bundles that could not be loaded and classes that were
    // refused. The order among the refused classes is left open, hence the sort of both sides.
    for (const RefusedClass& refused : RefusedTestClasses()) expected.push_back(refused.className);
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// Counts load messages to show that no bundle was loaded twice. TestVectTwin counts as loaded
// although its class is refused later, since a duplicate ID is found after the bundle is in
// memory.
TEST(ClassRegistration, LoadsEveryBundleOnceThoughBothFoldersAreOne) {
    const std::vector<std::string>& log = TheRegistration().log;
    // The closing quote keeps this search from matching the line about TestVectTwin.
    EXPECT_EQ(LinesContaining(log, "# Loaded the plugin \"TestVect\" from").size(), 1u);
    EXPECT_EQ(LinesContaining(log, "# Loaded the plugin \"TestVectTwin\" from").size(), 1u);
    // Without a name the search counts the load messages of all bundles, so 2 means that no third
    // bundle was loaded.
    EXPECT_EQ(LinesContaining(log, "# Loaded the plugin").size(), 2u);
    // A second run of an entry procedure logs this text, as BundleEntryProcedureSetsItsClassUpOnce
    // shows. Its absence means that no class was set up twice at the start.
    EXPECT_EQ(LinesContaining(log, "Can't complete ZKClassSetup()").size(), 0u);

    for (const char* name : {"NoEntry", "NotElf"}) {
        const std::string refusal =
            std::string("# ZKLib Error -568: Can't load the plugin \"") + name + "\".\n";
        // The position is needed as well as the count, because the check below reads the line that
        // follows this one.
        const auto it = std::find(log.begin(), log.end(), refusal);
        ASSERT_NE(it, log.end()) << name;
        EXPECT_EQ(std::count(log.begin(), log.end(), refusal), 1) << name;
        // The loader's own words follow, naming the executable.
        ASSERT_NE(it + 1, log.end());
        EXPECT_NE((it + 1)->find(std::string(name) + ".so"), std::string::npos) << *(it + 1);
    }
    // The loader words it this way when it cannot find that name, so at least one bundle was
    // refused for lacking the entry procedure.
    EXPECT_NE(LinesContaining(log, "undefined symbol: pluginMain").size(), 0u);
}

TEST(ClassRegistration, LinksTheBundleClassUnderTheVectorSymbols) {
    const ZKClass* cls = ZKClassOfID(ZKClassIDMake("tstVect"));
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->IsPlugin());
    EXPECT_EQ(cls->SuperClass(), ZKClassOfID(ZKClassIDMake("_syVect")));
    EXPECT_EQ(cls->BuiltInAncestorID(), ZKClassIDMake("_syVect"));
    // The depth counts from 0 at the root: _object 0, _shape 1, _symbol 2, _syVect 3, tstVect 4.
    // The lineage below therefore has one entry more than the depth, with the root first.
    EXPECT_EQ(cls->Depth(), 4);
    std::vector<std::string> lineage;
    for (const ZKClass* level : cls->Lineage()) lineage.push_back(IDText(level->ClassID()));
    EXPECT_EQ(lineage,
              (std::vector<std::string>{"_object", "_shape", "_symbol", "_syVect", "tstVect"}));
    // The expected mask is built from the lineage itself: the own bits of the class and of all its
    // super-classes, joined with OR. A bit missing or left over in QCastMask() fails the
    // comparison.
    ZKClassQCast mask = 0;
    for (const ZKClass* level : cls->Lineage()) mask |= level->OwnQCastBit();
    EXPECT_EQ(cls->QCastMask(), mask);
    EXPECT_STREQ(cls->UserName().c_str(), "Test Vector");
    EXPECT_STREQ(cls->UserPluralName().c_str(), "Test Vectors");
}

// DeclaredSlot() gives what a class defined itself, ResolvedSlot() what applies after inheritance.
// CTestPoint shows both cases: its own kZKSlotInitWithArgs differs from the root's, while
// kZKSlotSetName is not declared and resolves to the root's.
TEST(ClassRegistration, ResolvesTheRootOperationsForEveryClass) {
    const ZKClass* root = ZKClass::GetTopClass();
    ASSERT_NE(root, nullptr);
    const ZKClass* point = CTestPoint::_Class();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->ResolvedSlot(kZKSlotInitWithArgs), point->DeclaredSlot(kZKSlotInitWithArgs));
    EXPECT_NE(point->ResolvedSlot(kZKSlotInitWithArgs), root->ResolvedSlot(kZKSlotInitWithArgs));
    EXPECT_EQ(point->ResolvedSlot(kZKSlotSetName), root->ResolvedSlot(kZKSlotSetName));
    EXPECT_FALSE(point->DeclaredSlot(kZKSlotSetName).IsSet());
    EXPECT_FALSE(point->HasFlags(kZKClassFlagOwnEdit));
}

TEST(ClassRegistration, RegistersOncePerProcess) {
    // Capturing starts before the first call, because each of the three refused calls must add its
    // line.
    LogCapture log;
    EXPECT_EQ(ZKClassMgr::sShared.RegisterBegin(), kZKErrClassRegistryClosed);
    const ZKClassInfo info{ZKClassIDMake("tstLate"), ZKObject::_ClassID(), nullptr, nullptr,
                           sizeof(ZKObject),         "CTestLate"};
    // Starts with a valid class, so the null found after the call proves that a refused
    // ClassSetup() clears the caller's pointer.
    ZKClass* cls = ZKClass::GetTopClass();
    EXPECT_EQ(ZKClass::ClassSetup(info, 1, &cls), kZKErrClassRegistryClosed);
    EXPECT_EQ(cls, nullptr);
    EXPECT_EQ(ZKClassMgr::sShared.RegisterComplete(nullptr), kZKErrClassRegistryClosed);
    EXPECT_EQ(ZKClassOfID(ZKClassIDMake("tstLate")), nullptr);
    // Parentheses select the constructor that takes a count and a value: three equal lines, one
    // for each refused call. The lookup in between must log nothing.
    EXPECT_EQ(log.Take(), std::vector<std::string>(
                              3, "# ZKLib Error -798: Registering classes stuff is closed.\n"));
}

TEST(ClassRegistration, EntryProcedureSetsItsClassUpOnce) {
    LogCapture log;
    ZKInterfaceRecord record = HostRecord(kZKInterfaceVersion);
    // The record is acceptable, so the refusal comes from the repetition. The one logged line has
    // code -1 and not the closed registry's -798: the call is turned down before the registry is
    // asked.
    EXPECT_EQ(CTestPoint::pluginMain(&record), -1);
    EXPECT_EQ(log.Take(),
              std::vector<std::string>{"# ZKLib Error -1: Can't complete ZKClassSetup() of class "
                                       "<CTestPoint>.\n"});
}

TEST(ClassRegistration, BundleEntryProcedureSetsItsClassUpOnce) {
    // Nothing is put between the two parts, so PluginFolder() has to end with a slash.
    const std::string executable =
        PluginFolder() + "TestVect.bundle/Contents/x86_64-linux/TestVect.so";
    // RTLD_NOLOAD opens nothing new: it gives a handle just when the library is already in the
    // process. The entry procedure called below is therefore the one that ran at the start, with
    // the state it left.
    void* handle = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr) << "the bundle should be loaded already";
    auto entry = reinterpret_cast<ZKEntryProc>(dlsym(handle, "pluginMain"));
    ASSERT_NE(entry, nullptr);
    LogCapture log;
    ZKInterfaceRecord record = HostRecord(kZKInterfaceVersion);
    EXPECT_EQ(entry(&record), -1);
    // A null record is refused with the same message as a valid one, which makes the two lines
    // counted below.
    EXPECT_EQ(entry(nullptr), -1);
    // Gives back the reference that dlopen() added above. The class registered from this bundle is
    // still in use, so one close must match one open.
    dlclose(handle);
    EXPECT_EQ(
        LinesContaining(log.Take(), "Can't complete ZKClassSetup() of class <CTestVect>").size(),
        2u);
}

class InterfaceVersionTest : public ::testing::Test {
protected:
    // A set-up that passes the version check stores the record's tables: the application's.
    void TearDown() override { ZKHostTables::Install(); }
};

TEST_F(InterfaceVersionTest, AcceptsOnlyVersionsOfTheSameMajorFrom0x0800) {
    struct Row {
        uint32_t version;
        bool accepted;
    };
    // The upper 16 bits must equal 3 and the lower 16 must be at least 0x0800: 0x000307FF is one
    // too low. 0x00130800 shows that the upper half counts as a whole, since its low digit alone
    // would pass.
    const Row rows[] = {{0x00030800, true},  {0x0003FFFF, true},  {0x00030801, true},
                        {0x000307FF, false}, {0x00040800, false}, {0x00020800, false},
                        {0x00030000, false}, {0x00130800, false}};
    for (const Row& row : rows) {
        EXPECT_EQ(ZKInterfaceVersionIsAccepted(row.version), row.accepted)
            << std::hex << row.version;
        // A new capture for each row, so the message of one version is not mixed with that of the
        // next.
        LogCapture log;
        ZKInterfaceRecord record = HostRecord(row.version);
        ZKClass* cls = nullptr;
        const ZKClassInfo info{ZKClassIDMake("tstVers"), ZKObject::_ClassID(), nullptr, nullptr,
                               sizeof(ZKObject),         "CTestVersion"};
        // Runs the version through the real set-up as well as through the predicate above. The
        // status tells how far it got: a bad version stops at the interface check, a good one
        // reaches the registry.
        const int status = _ZKClassSetupT(&record, info, &cls);
        // An accepted version goes on to the registry, which is closed by now.
        EXPECT_EQ(status, row.accepted ? kZKErrClassRegistryClosed : kZKErrClassBadInterface)
            << std::hex << row.version;
        if (!row.accepted) {
            EXPECT_EQ(log.Take(), std::vector<std::string>{
                                      "# ZKLib Error -792: Application API is not appropriate "
                                      "for class <CTestVersion>.\n"});
        }
    }
}

TEST_F(InterfaceVersionTest, RefusesRecordsThatAreNotTheApplications) {
    LogCapture log;
    const ZKClassInfo info{ZKClassIDMake("tstRec"), ZKObject::_ClassID(), nullptr, nullptr,
                           sizeof(ZKObject),        "CTestRecord"};
    ZKClass* cls = nullptr;
    ZKInterfaceRecord record = HostRecord(kZKInterfaceVersion);
    // Any number other than kZKInterfaceMagic will do here. The result is -1, whereas a right
    // record with a wrong version gives kZKErrClassBadInterface.
    record.magic = 0x4F4E4F5A;
    EXPECT_EQ(_ZKClassSetupT(&record, info, &cls), -1);
    EXPECT_EQ(_ZKClassSetupT(nullptr, info, &cls), -1);
    // The record is made valid again, so the null class pointer is the one reason left for the
    // third refusal.
    record.magic = kZKInterfaceMagic;
    EXPECT_EQ(_ZKClassSetupT(&record, info, nullptr), -1);
    EXPECT_EQ(log.Take().size(), 3u);
}

TEST(InterfaceSizes, MatchTheApplicationsClasses) {
    EXPECT_EQ(ZKClassBuilder::CheckPluginInterfaceCoherency(), 0);
    EXPECT_EQ(ZKSizeofInterfaceObject(kZKInterfaceIndexObject), sizeof(ZKObject));
    // The count is one past the last valid index and gives size 0.
    EXPECT_EQ(ZKSizeofInterfaceObject(kZKInterfaceObjectCount), 0u);
}

TEST(InterfaceSizes, ADifferenceFailsTheStart) {
    LogCapture log;
    // 999 is an invented size that differs from the real one. The 104 in the expected message is
    // the interface's size of ZKObject, so a change to that class's layout needs a change to this
    // text.
    EXPECT_EQ(ZKClassBuilder::_CheckKerIntObjectSize("ZKObject", 999, kZKInterfaceIndexObject),
              kZKErrClassInternal);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"### ZKLib Fatal Error: sizeof(ZKObject) is 999 "
                                                   "in Kernel and 104 in Interface.\n"});
    EXPECT_EQ(ZKClassBuilder::_CheckKerIntObjectSize("ZKObject", sizeof(ZKObject),
                                                     kZKInterfaceIndexObject),
              0);
}

TEST(HostTables, CarryTheirTagsAndSizes) {
    struct Row {
        const ZKTableHeader& header;
        uint32_t tag;
        uint64_t size;
    };
    // Tags and sizes are written out as numbers and not derived from the tables, so a table that
    // grows fails here until its row is changed on purpose.
    const Row rows[] = {
        {ZKHostTables::ClassTable().header, 0x434C4153, 288},
        {ZKHostTables::HandlerTable().header, 0x48414E44, 352},
        {ZKHostTables::GUICtrlTable().header, 0x47554943, 1120},
        {ZKHostTables::GUIDescTable().header, 0x47554944, 608},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.header.tag, row.tag);
        EXPECT_EQ(row.header.version, 1000u);
        EXPECT_EQ(row.header.size, row.size);
    }
    EXPECT_EQ(ZKHostTables::KernelTable().version, 0x00030800u);
    // Compares addresses: the pointers that object classes call through must be the application's
    // tables. The set-ups in InterfaceVersionTest may store tables too, which is why that fixture
    // installs them again.
    EXPECT_EQ(ZKClass::sWrapper, &ZKHostTables::ClassTable());
    EXPECT_EQ(gZKWrap, &ZKHostTables::KernelTable());
}

}  // namespace

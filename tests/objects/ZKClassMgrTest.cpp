// The registry's checks and its completion, on registries of the tests' own (the application's
// registry has completed once already).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "objects/host/ZKClassMgr.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKObject.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "tests/kernel/LogCapture.h"

namespace {

// Serves as a creation function that is not null, which is what makes a registered class concrete
// instead of abstract.
ZKObject* NoObject() {
    return nullptr;
}

// Operations with the signatures of slots 11 and 12, for the slot resolution.
class CTestSlots : public ZKObject {
public:
    int zkmDraw(const ZGContext&, const ZKDrawEvent&) const { return 1; }
    int zkmEdit(const ZGAffineTransform&, ZKEditEvent&) { return 2; }
};

// The ID texts pass through ZKClassIDFromText, so more than seven characters would be cut without
// notice and two long IDs could become equal.
struct ClassRow {
    const char* id;
    const char* superID;
    bool isPlugin;
};

// A registry of the tests, filled with the rows (their class names are their IDs in capitals).
class LocalRegistry {
public:
    // Expects status 0 even for a bad or duplicate ID, because those faults come to light in
    // RegisterComplete. It must therefore be used before completion; a registry that is closed
    // answers with an error instead.
    ZKClass* Register(ZKClassID id, ZKClassID superID, bool isPlugin, const char* name,
                      bool concrete = false) {
        names.emplace_back(name);
        const ZKClassInfo info{id,      superID,          concrete ? &NoObject : nullptr,
                               nullptr, sizeof(ZKObject), names.back().c_str()};
        ZKClass* cls = nullptr;
        EXPECT_EQ(mgr.RegisterClass(info, isPlugin, &cls), 0);
        return cls;
    }
    // Uses the ID text unchanged as the class name as well, which is why the expected log lines
    // show the same text for the class and for its ID.
    ZKClass* Register(const ClassRow& row) {
        return Register(ZKClassIDFromText(row.id), ZKClassIDFromText(row.superID), row.isPlugin,
                        row.id);
    }
    // The root class with every operation of ZKObject.
    ZKClass* RegisterRoot() {
        // The root names itself as its super-class, which sets it apart from a class with an
        // unknown one. After completion its SuperClass() is null.
        ZKClass* root = Register(ZKObject::_ClassID(), ZKObject::_ClassID(), false, "ZKObject");
        // Each operation left out here would add a warning 701 to the log at completion, and the
        // tests that compare the whole log would fail. A new operation of ZKObject needs its line
        // in this list.
        ZKDeclareSlot<kZKSlotInitWithArgs>(root, &ZKObject::zkmInitWithArgs);
        ZKDeclareSlot<kZKSlotInitFromFile>(root, &ZKObject::zkmInitFromFile);
        ZKDeclareSlot<kZKSlotWriteToFile>(root, &ZKObject::zkmWriteToFile);
        ZKDeclareSlot<kZKSlotDelete>(root, &ZKObject::zkmDelete);
        ZKDeclareSlot<kZKSlotGetAuthoChildClasses>(root, &ZKObject::zkmGetAuthoChildClasses);
        ZKDeclareSlot<kZKSlotSetName>(root, &ZKObject::zkmSetName);
        ZKDeclareSlot<kZKSlotGetName>(root, &ZKObject::zkmGetName);
        ZKDeclareSlot<kZKSlotSetObjectProperties>(root, &ZKObject::zkmSetObjectProperties);
        ZKDeclareSlot<kZKSlotGetObjectProperties>(root, &ZKObject::zkmGetObjectProperties);
        ZKDeclareSlot<kZKSlotGetInstantProperty>(root, &ZKObject::zkmGetInstantProperty);
        ZKDeclareSlot<kZKSlotRandomize>(root, &ZKObject::zkmRandomize);
        ZKDeclareSlot<kZKSlotDraw>(root, &ZKObject::zkmDraw);
        ZKDeclareSlot<kZKSlotEdit>(root, &ZKObject::zkmEdit);
        ZKDeclareSlot<kZKSlotGetNaturalBounds>(root, &ZKObject::zkmGetNaturalBounds);
        ZKDeclareSlot<kZKSlotGetFirstParentOfClass>(root, &ZKObject::zkmGetFirstParentOfClass);
        ZKDeclareSlot<kZKSlotGetChildrenOfClass>(root, &ZKObject::zkmGetChildrenOfClass);
        ZKDeclareSlot<kZKSlotExecute>(root, &ZKObject::zkmExecute);
        ZKDeclareSlot<kZKSlotSetIdling>(root, &ZKObject::zkmSetIdling);
        ZKDeclareSlot<kZKSlotIdle>(root, &ZKObject::zkmIdle);
        ZKDeclareSlot<kZKSlotListenToMessage>(root, &ZKObject::zkmListenToMessage);
        ZKDeclareSlot<kZKSlotRenumberExtraNodeIDs>(root, &ZKObject::zkmRenumberExtraNodeIDs);
        ZKDeclareSlot<kZKSlotGetNStateChanums>(root, &ZKObject::zkmGetNStateChanums);
        ZKDeclareSlot<kZKSlotGetDocumentProperty>(root, &ZKObject::zkmGetDocumentProperty);
        ZKDeclareSlot<kZKSlotInspector>(root, &ZKObject::zkmInspector);
        return root;
    }
    // Lists the classes in the registry's own order, which after a successful completion is the
    // numeric order of the IDs, not the order of registration.
    std::vector<std::string> RegisteredIDs() const {
        std::vector<std::string> ids;
        for (const ZKClass* cls : mgr.RegisteredClasses()) {
            ids.push_back(ZKClassIDToString(cls->ClassID()).c_str());
        }
        return ids;
    }

    ZKClassMgr mgr;
    std::vector<std::string> names{};
};

TEST(ZKClassMgr, ChecksClassIDs) {
    struct Row {
        ZKClassID id;
        bool isPlugin;
        const char* message;  // null when accepted
    };
    // An ID has two to seven characters out of letters, digits and the underscore, and a leading
    // underscore is kept for built-in classes. The underscore counts towards the length, so "_a"
    // passes. The last two rows break the zero padding: the first fills all eight bytes, and
    // 0x4100004241 holds A, B, two zero bytes and another A.
    const Row rows[] = {
        {ZKClassIDMake("ab"), true, nullptr},
        {ZKClassIDMake("_ab"), false, nullptr},
        {ZKClassIDMake("Zz_9"), true, nullptr},
        {ZKClassIDMake("abcdefg"), true, nullptr},
        {ZKClassIDMake("a"), true, "ID <a> is too short (2 chars min)"},
        {ZKClassIDMake("_a"), false, nullptr},
        {ZKClassIDMake("_"), false, "ID <_> is too short (2 chars min)"},
        {kZKNullClassID, true, "ID <> is too short (2 chars min)"},
        {ZKClassIDMake("_ab"), true, "ID <_ab> is reserved"},
        {ZKClassIDMake("a-b"), true, "ID <a-b> contains a bad character"},
        {ZKClassIDMake("a b"), false, "ID <a b> contains a bad character"},
        {ZKClassIDMake("a\xe9"), true, "ID <a\xe9> contains a bad character"},
        {ZKClassIDMake("__"), false, nullptr},
        {0x6867666564636261, true, "ID <abcdefgh> contains a null character"},
        {0x4100004241, true, "ID <AB> contains a null character"},
    };
    for (const Row& row : rows) {
        // The preset text shows that an accepted ID leaves the message alone.
        ZKString message("untouched");
        EXPECT_EQ(ZKClassMgr::CheckClassID(row.id, row.isPlugin, &message), row.message == nullptr)
            << std::hex << row.id;
        EXPECT_STREQ(message.c_str(), row.message != nullptr ? row.message : "untouched");
    }
}

TEST(ZKClassMgr, LinksLineagesMasksAndBuiltInAncestors) {
    LocalRegistry registry;
    ZKClass* root = registry.RegisterRoot();
    ZKClass* layer = registry.Register({"_layer", "_object", false});
    ZKClass* back = registry.Register({"_lyBack", "_layer", false});
    ZKClass* spec = registry.Register({"stdSpec", "_lyBack", true});
    ZKClass* sub = registry.Register({"subSpec", "stdSpec", true});
    ASSERT_EQ(registry.mgr.RegisterComplete(nullptr), 0);
    EXPECT_EQ(registry.mgr.GetTopClass(), root);
    // A lineage runs from the root down to the class itself, so the depth is its length less one:
    // five classes, depth 4.
    EXPECT_EQ(sub->Lineage(), (ZTArray<ZKClass*>{root, layer, back, spec, sub}));
    EXPECT_EQ(sub->Depth(), 4);
    EXPECT_EQ(root->Depth(), 0);
    EXPECT_EQ(root->SuperClass(), nullptr);
    EXPECT_EQ(sub->SuperClass(), spec);
    // A class's mask joins its own bit with those of its ancestors. The bits follow the order of
    // registration, 1, 2, 4, 8 and 16 here, so the deepest class has 0x1F and _layer has 1 + 2 =
    // 0x3.
    EXPECT_EQ(sub->QCastMask(), 0x1Full);
    EXPECT_EQ(layer->QCastMask(), 0x3ull);
    // The nearest built-in class going up from the class, which for a built-in class is the class
    // itself. stdSpec is passed over because it is a plugin class.
    EXPECT_EQ(sub->BuiltInAncestorID(), ZKClassIDMake("_lyBack"));
    EXPECT_EQ(back->BuiltInAncestorID(), ZKClassIDMake("_lyBack"));
    EXPECT_TRUE(sub->IsKindOf(layer));
    EXPECT_FALSE(layer->IsKindOf(sub));
    for (const ZKClass* cls : registry.mgr.RegisteredClasses()) EXPECT_TRUE(cls->IsClosed());
    EXPECT_EQ(registry.mgr.GetClassOfID(ZKClassIDMake("stdSpec")), spec);
    EXPECT_EQ(registry.mgr.GetClassOfID(kZKNullClassID), nullptr);

    ZKClassArray classes;
    // back itself is of the kind asked for but is built in, so the plugin flag leaves it out;
    // without the flag, below, it makes the third.
    registry.mgr.GetClassCollection(&classes, back, kZKClassFlagPlugin);
    // In the registry's order, by ID.
    EXPECT_EQ(classes, (ZKClassArray{sub, spec}));
    registry.mgr.GetClassCollection(&classes, back, 0);
    EXPECT_EQ(classes.size(), 3u);
}

// Registered classes stay invisible to lookups until RegisterComplete has run, even the root.
TEST(ZKClassMgr, FindsNothingBeforeCompletion) {
    LocalRegistry registry;
    registry.RegisterRoot();
    EXPECT_EQ(registry.mgr.GetClassOfID(ZKObject::_ClassID()), nullptr);
    EXPECT_EQ(registry.mgr.GetTopClass(), nullptr);
}

// Three levels, each declaring something different, show where an open slot gets its operation:
// from the direct super-class after that one has been filled itself. The super-classes must
// therefore be completed before their subclasses.
TEST(ZKClassMgr, FillsTheSlotsAClassLeavesOpenFromItsSuperClass) {
    LocalRegistry registry;
    ZKClass* root = registry.RegisterRoot();
    ZKClass* drawing = registry.Register({"tstDraw", "_object", true});
    ZKClass* editing = registry.Register({"tstEdit", "tstDraw", true});
    ZKDeclareSlot<kZKSlotDraw>(drawing, &CTestSlots::zkmDraw);
    ZKDeclareSlot<kZKSlotEdit>(editing, &CTestSlots::zkmEdit);
    ASSERT_EQ(registry.mgr.RegisterComplete(nullptr), 0);

    EXPECT_EQ(drawing->ResolvedSlot(kZKSlotDraw), drawing->DeclaredSlot(kZKSlotDraw));
    EXPECT_EQ(drawing->ResolvedSlot(kZKSlotEdit), root->ResolvedSlot(kZKSlotEdit));
    EXPECT_FALSE(drawing->HasFlags(kZKClassFlagOwnEdit));
    // editing declares no draw operation and takes the one of tstDraw, not the root's, which lies
    // one level further up.
    EXPECT_EQ(editing->ResolvedSlot(kZKSlotDraw), drawing->DeclaredSlot(kZKSlotDraw));
    EXPECT_TRUE(editing->HasFlags(kZKClassFlagOwnEdit));
    // The flag marks an edit operation that departs from the root's. The root declares one as well
    // and still does not carry the flag.
    EXPECT_FALSE(root->HasFlags(kZKClassFlagOwnEdit));
    // The slots past those of ZKObject were declared by no class here, so there is nothing to
    // inherit and they stay unset.
    for (unsigned int slot = kZKObjectSlotCount; slot < kZKClassSlotCount; ++slot) {
        EXPECT_FALSE(editing->ResolvedSlot(slot).IsSet());
    }
    // A closed class takes no more slots.
    EXPECT_FALSE(ZKDeclareSlot<kZKSlotDraw>(root, &CTestSlots::zkmDraw));
}

// A root with gaps is still accepted, with status 0; each undeclared slot costs one warning, in
// the order of the slot indexes. The root is registered by hand because RegisterRoot would declare
// them all.
TEST(ZKClassMgr, WarnsAboutEachOperationTheRootLacks) {
    LogCapture log;
    LocalRegistry registry;
    ZKClass* root =
        registry.Register(ZKObject::_ClassID(), ZKObject::_ClassID(), false, "ZKObject");
    ZKDeclareSlot<kZKSlotDraw>(root, &ZKObject::zkmDraw);
    ASSERT_EQ(registry.mgr.RegisterComplete(nullptr), 0);
    std::vector<std::string> expected;
    for (unsigned int slot = 0; slot < kZKObjectSlotCount; ++slot) {
        // The draw operation is the one declared above, so no warning is expected for it.
        if (slot == kZKSlotDraw) continue;
        expected.push_back("# ZKLib Warning 701: In class ZKObject, method with index " +
                           std::to_string(slot) + " is not defined.\n");
    }
    EXPECT_EQ(log.Take(), expected);
}

TEST(ZKClassMgr, FailsEverythingForAFaultyBuiltInClass) {
    struct Case {
        const char* name;
        std::vector<ClassRow> rows;
        const char* fault;
    };
    // Each row holds one fault among built-in classes and the log line it must cause. The two
    // classes of the cycle name each other and neither leads up to the root, so the first of them
    // is reported with an unknown super-class.
    const Case cases[] = {
        {"bad ID",
         {{"a-b", "_object", false}},
         "# ZKLib Error -793: In class <a-b>, ID <a-b> "
         "contains a bad character.\n"},
        {"duplicate",
         {{"_layer", "_object", false}, {"_layer", "_object", false}},
         "# ZKLib Error -796: Classes <_layer> and <_layer> has the same unique ID <_layer>.\n"},
        {"missing super",
         {{"_layer", "_nosuch", false}},
         "# ZKLib Error -795: In class <_layer>, super-class <_nosuch> is unknown.\n"},
        {"cycle",
         {{"_cycA", "_cycB", false}, {"_cycB", "_cycA", false}},
         "# ZKLib Error -795: In class <_cycA>, super-class <_cycB> is unknown.\n"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        LocalRegistry registry;
        registry.RegisterRoot();
        // A plugin class without fault, which must vanish with the rest: one faulty built-in class
        // empties the whole registry.
        registry.Register({"plugin", "_object", true});
        for (const ClassRow& row : c.rows) registry.Register(row);
        ZKStringArray names;
        EXPECT_EQ(registry.mgr.RegisterComplete(&names), kZKErrClassInternal) << c.name;
        EXPECT_TRUE(registry.mgr.RegisteredClasses().empty()) << c.name;
        EXPECT_EQ(registry.mgr.GetTopClass(), nullptr) << c.name;
        EXPECT_EQ(registry.mgr.GetClassOfID(ZKObject::_ClassID()), nullptr) << c.name;
        const std::vector<std::string> lines = log.Take();
        // Stops here when lines are missing, since the next checks index the first two. The
        // specific fault must come before the general one.
        ASSERT_GE(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[0], c.fault) << c.name;
        EXPECT_EQ(lines[1], "# ZKLib Error -799: Internal classes bad coherency (Fatal Error).\n")
            << c.name;
        // The failure is final for this registry; it cannot be begun again.
        EXPECT_EQ(registry.mgr.RegisterBegin(), kZKErrClassRegistryClosed) << c.name;
    }
}

TEST(ZKClassMgr, PrefersABuiltInClassToAPluginClassOfTheSameID) {
    // Both orders of registration are tried, because the built-in class must win by its kind and
    // not by coming first.
    for (bool builtInFirst : {true, false}) {
        LogCapture log;
        LocalRegistry registry;
        registry.RegisterRoot();
        ZKClass* builtIn = nullptr;
        if (builtInFirst)
            builtIn = registry.Register(ZKClassIDMake("same"), ZKObject::_ClassID(), false, "Own");
        registry.Register(ZKClassIDMake("same"), ZKObject::_ClassID(), true, "Plug");
        if (!builtInFirst)
            builtIn = registry.Register(ZKClassIDMake("same"), ZKObject::_ClassID(), false, "Own");
        // Receives the names of the rejected classes, not their IDs; the two classes share an ID,
        // so only the name tells which one was dropped.
        ZKStringArray names;
        ASSERT_EQ(registry.mgr.RegisterComplete(&names), 0);
        EXPECT_EQ(registry.mgr.GetClassOfID(ZKClassIDMake("same")), builtIn);
        EXPECT_EQ(names, ZKStringArray{"Plug"});
    }
}

// The limit comes from the 64 bits of the cast mask, one for each class. What exceeding it costs
// depends on the kind of the last class: a plugin class is dropped alone, a built-in one fails the
// whole registry.
TEST(ZKClassMgr, RefusesThe65thClass) {
    for (bool lastIsPlugin : {true, false}) {
        LogCapture log;
        LocalRegistry registry;
        registry.RegisterRoot();
        // The root and c1 to c63 make 64 classes and use up the bits.
        for (int i = 1; i < 64; ++i) {
            const std::string id = "c" + std::to_string(i);
            registry.Register(ZKClassIDFromText(id), ZKObject::_ClassID(), true, id.c_str());
        }
        ZKClass* last =
            registry.Register(ZKClassIDMake("c64"), ZKObject::_ClassID(), lastIsPlugin, "CLast");
        // The class still gets a record and status 0 at registration, but no bit is left for it;
        // the error follows at completion.
        EXPECT_EQ(last->OwnQCastBit(), 0u);
        ZKStringArray names;
        if (lastIsPlugin) {
            ASSERT_EQ(registry.mgr.RegisterComplete(&names), 0);
            EXPECT_EQ(registry.mgr.RegisteredClasses().size(), 64u);
            EXPECT_EQ(registry.mgr.GetClassOfID(ZKClassIDMake("c64")), nullptr);
            EXPECT_EQ(names, ZKStringArray{"CLast"});
            EXPECT_EQ(log.Take(),
                      std::vector<std::string>{"# ZKLib Error -797: Too many classes.\n"});
        } else {
            EXPECT_EQ(registry.mgr.RegisterComplete(&names), kZKErrClassInternal);
            EXPECT_TRUE(registry.mgr.RegisteredClasses().empty());
        }
    }
}

TEST(ZKClassMgr, AcceptsSixtyFourClasses) {
    LocalRegistry registry;
    registry.RegisterRoot();
    for (int i = 1; i < 64; ++i) {
        const std::string id = "c" + std::to_string(i);
        registry.Register(ZKClassIDFromText(id), ZKObject::_ClassID(), true, id.c_str());
    }
    ASSERT_EQ(registry.mgr.RegisterComplete(nullptr), 0);
    EXPECT_EQ(registry.mgr.RegisteredClasses().size(), 64u);
    // Sixty-four classes can fill all 64 bits with one bit each only when no two share a bit, so
    // the joined value proves that the bits are distinct.
    ZKClassQCast bits = 0;
    for (const ZKClass* cls : registry.mgr.RegisteredClasses()) bits |= cls->OwnQCastBit();
    EXPECT_EQ(bits, ~ZKClassQCast{0});
}

// A rejection spreads down the tree. "z-z" has a bad character and takes child with it; orphan has
// an unknown super-class and takes grand, and through it great. badId is a valid ID in spite of
// its spelling, so good stays.
TEST(ZKClassMgr, RejectsEverySubclassOfARejectedClass) {
    LogCapture log;
    LocalRegistry registry;
    registry.RegisterRoot();
    registry.Register({"badId", "_object", true});
    registry.Register({"z-z", "_object", true});
    registry.Register({"child", "z-z", true});
    registry.Register({"orphan", "nosuch", true});
    registry.Register({"grand", "orphan", true});
    registry.Register({"great", "grand", true});
    registry.Register({"good", "badId", true});
    ZKStringArray names;
    ASSERT_EQ(registry.mgr.RegisterComplete(&names), 0);
    EXPECT_EQ(registry.RegisteredIDs(), (std::vector<std::string>{"good", "badId", "_object"}));
    // Sorted for the comparison, so that the test does not depend on the order of the rejections.
    // The one position it does check is the first: the class with the bad ID comes ahead of those
    // rejected for their super-class.
    ZKStringArray sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (ZKStringArray{"child", "grand", "great", "orphan", "z-z"}));
    EXPECT_EQ(names.front(), "z-z");
}

// Follows one registry through its life: it is begun once, completed once and terminated, and no
// later step opens it again.
TEST(ZKClassMgr, RegistersOnce) {
    LogCapture log;
    LocalRegistry registry;
    EXPECT_EQ(registry.mgr.RegisterBegin(), 0);
    registry.RegisterRoot();
    EXPECT_EQ(registry.mgr.RegisterBegin(), kZKErrClassRegistryClosed);
    ASSERT_EQ(registry.mgr.RegisterComplete(nullptr), 0);
    const ZKClassInfo info{ZKClassIDMake("late"), ZKObject::_ClassID(), nullptr, nullptr, 8, "L"};
    // Starts from a valid class, so that the null found afterwards must come from the refused
    // call, which clears its output.
    ZKClass* cls = registry.mgr.GetTopClass();
    EXPECT_EQ(registry.mgr.RegisterClass(info, true, &cls), kZKErrClassRegistryClosed);
    EXPECT_EQ(cls, nullptr);
    registry.mgr.Terminate();
    EXPECT_EQ(registry.mgr.GetTopClass(), nullptr);
    EXPECT_TRUE(registry.mgr.RegisteredClasses().empty());
    // Terminate empties the registry but leaves it closed, for beginning as well as for
    // completing.
    EXPECT_EQ(registry.mgr.RegisterBegin(), kZKErrClassRegistryClosed);
    EXPECT_EQ(registry.mgr.RegisterComplete(nullptr), kZKErrClassRegistryClosed);
}

TEST(ZKClassMgr, WithdrawsTheClassesOfAFailedEntryProcedure) {
    LocalRegistry registry;
    registry.RegisterRoot();
    // Taken before the entry procedure would register its classes, this is the index of its first
    // one. Here it is 1, after the root, so withdrawing from it drops half and made and keeps the
    // root.
    const unsigned int count = registry.mgr.PendingCount();
    registry.Register({"half", "_object", true});
    registry.Register({"made", "_object", true});
    registry.mgr.WithdrawPendingFrom(count);
    ASSERT_EQ(registry.mgr.RegisterComplete(nullptr), 0);
    EXPECT_EQ(registry.RegisteredIDs(), (std::vector<std::string>{"_object"}));
}

// The flags and bits are there right after registration, without completion. The kind comes from
// isPlugin, and concrete or abstract from whether a creation function was given.
TEST(ZKClassMgr, GivesFlagsFromTheRegistration) {
    LocalRegistry registry;
    ZKClass* root = registry.RegisterRoot();
    ZKClass* concrete =
        registry.Register(ZKClassIDMake("conc"), ZKObject::_ClassID(), true, "C", true);
    EXPECT_EQ(root->Flags(), kZKClassFlagBuiltIn | kZKClassFlagAbstract);
    EXPECT_EQ(concrete->Flags(), kZKClassFlagPlugin | kZKClassFlagConcrete);
    // Bits are handed out in the order of registration: the first class has 1, the second 2.
    EXPECT_EQ(root->OwnQCastBit(), 1u);
    EXPECT_EQ(concrete->OwnQCastBit(), 2u);
}

TEST(ZKClassNaming, NamesOpenClassesOnly) {
    LogCapture log;
    LocalRegistry registry;
    ZKClass* root = registry.RegisterRoot();
    ZKClass* folder = registry.Register({"_flShap", "_object", false});
    // An empty plural is formed by adding an "s" to the name; an irregular one such as "Mice" has
    // to be passed.
    EXPECT_EQ(ZKClass::SetClassName(folder, "Folder", ""), 0);
    EXPECT_STREQ(folder->UserName().c_str(), "Folder");
    EXPECT_STREQ(folder->UserPluralName().c_str(), "Folders");
    EXPECT_EQ(ZKClass::SetClassName(root, "Mouse", "Mice"), 0);
    EXPECT_STREQ(root->UserPluralName().c_str(), "Mice");
    EXPECT_EQ(ZKClass::SetClassComments(folder, "holds shapes"), 0);
    EXPECT_STREQ(folder->Comments().c_str(), "holds shapes");
    EXPECT_EQ(ZKClass::SetClassName(nullptr, "x", ""), -1);
    EXPECT_EQ(ZKClass::SetClassComments(nullptr, "x"), -1);
    // The null classes above were refused by their result alone, without a line in the log.
    EXPECT_TRUE(log.Take().empty());

    ASSERT_EQ(registry.mgr.RegisterComplete(nullptr), 0);
    // Completion closes the classes, so names and comments have to be set before it. A late call
    // is refused and the earlier texts stay.
    EXPECT_EQ(ZKClass::SetClassName(folder, "Other", ""), kZKErrClassClosed);
    EXPECT_EQ(ZKClass::SetClassComments(folder, "other"), kZKErrClassClosed);
    EXPECT_STREQ(folder->UserName().c_str(), "Folder");
    EXPECT_STREQ(folder->Comments().c_str(), "holds shapes");
    // One line for each of the two refused calls. They are alike because the message does not tell
    // which text was to be set.
    EXPECT_EQ(log.Take(), std::vector<std::string>(2,
                                                   "# ZKLib Error -794: Class <_flShap> is "
                                                   "already inited.\n"));
}

}  // namespace

/*
 * Exercises the folder objects of the tree: which child classes they accept, how their level is
 * written and read, how they are named, and how the inspector renames one. Most tests build an
 * object from an argument text, act on it, and compare its child class list, its name or its bytes
 * with literal expectations. Bytes travel through in-memory streams, so a written level can be
 * compared exactly and then fed to a second read. The document type lookup is static state shared
 * between tests, so the test that replaces it has to put it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKStatus.h"
#include "objects/folders/ZKObjectAlgo.h"
#include "objects/folders/ZKObjectFolderRoot.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKClassArray.h"
#include "objects/plugin/ZKGUIDesc.h"
#include "objects/plugin/ZKGUIEvent.h"
#include "objects/plugin/ZKObjectsStatus.h"
#include "objects/shapes/ZKObjectShape.h"
#include "tests/kernel/LogCapture.h"
#include "tests/kernel/MemoryStream.h"
#include "tests/objects/TestClasses.h"
#include "tests/tree/TreeTestClasses.h"

namespace {

using Bytes = MemoryStream::Bytes;

// A root folder made as trees make theirs, deleted at the end.
struct RootFolder {
    // Owns the object for the length of a scope, so it is deleted even when an ASSERT leaves the
    // test early.
    RootFolder() : object(ZKNewWithArgsText<ZKObjectFolderRoot>("")) { EXPECT_NE(object, nullptr); }
    ~RootFolder() { ZKClass::DeleteObject(object); }
    ZKObjectFolderRoot* object;
};

// The copy keeps the closing null entry, which is why expected lists end in nullptr and an empty
// one is {nullptr}. Both iterators must belong to one container, so this relies on
// AuthoChildClasses handing out a reference.
std::vector<const ZKClass*> Classes(const ZKObjectFolderRoot& root) {
    return {root.AuthoChildClasses().begin(), root.AuthoChildClasses().end()};
}

// The root folder's level: 16 reserved bytes, the count in the order, the IDs.
Bytes RootLevel(uint32_t count, const std::vector<const char*>& ids, bool big) {
    Bytes bytes(16, 0);
    for (int i = 0; i < 4; ++i) {
        // A count of 1 gives 00 00 00 01 in big order (shifts 24, 16, 8, 0) and 01 00 00 00 in
        // little order.
        const int shift = big ? 24 - 8 * i : 8 * i;
        bytes.push_back(static_cast<unsigned char>(count >> shift));
    }
    for (const char* id : ids) {
        // Each ID fills 8 bytes, zero padded and the same in both orders: "_mastly" has 7
        // characters and gets one zero. An ID must not exceed 8 characters, or the copy overruns
        // the array.
        unsigned char text[8] = {};
        std::memcpy(text, id, std::strlen(id));
        bytes.insert(bytes.end(), text, text + 8);
    }
    return bytes;
}

unsigned int OrderOf(bool big) {
    return big ? kZKFileBigEndian : kZKFileLittleEndian;
}

TEST(ZKObjectFolderRoot, CreatedFromArgumentsAcceptsEveryClass) {
    RootFolder root;
    EXPECT_EQ(Classes(*root.object), (std::vector<const ZKClass*>{ZKObject::_Class(), nullptr}));
    EXPECT_STREQ(root.object->Name().c_str(), "Root Folder");
}

TEST(ZKObjectFolderRoot, WritesAndRereadsTheMasterLayerList) {
    for (bool big : {false, true}) {
        RootFolder root;
        // The array is given without a null entry; the count written below is 1, so the list's
        // closing null is not stored.
        root.object->SetupRootAuthoChildClasses(ZKClassArray{ZKObjectMasterLayer::_Class()});
        MemoryStream stream(OrderOf(big));
        ASSERT_EQ(root.object->zkmWriteToFile(stream.file()), 0);
        EXPECT_EQ(stream.bytes(), RootLevel(1, {"_mastly"}, big)) << big;

        // A new root starts out accepting ZKObject, so finding the master layer here shows that
        // the list came from the bytes.
        RootFolder reread;
        MemoryStream input(stream.bytes(), OrderOf(big));
        ASSERT_EQ(reread.object->zkmInitFromFile(input.file(), 1), 0);
        EXPECT_EQ(Classes(*reread.object),
                  (std::vector<const ZKClass*>{ZKObjectMasterLayer::_Class(), nullptr}));
    }
}

TEST(ZKObjectFolderRoot, ReadingDropsUnknownClassesAndRefusesImpossibleCounts) {
    struct Case {
        const char* name;
        Bytes bytes;
        int status;
        std::vector<const ZKClass*> classes;
    };
    // Declares three classes but carries the ID of one, so reading runs out at the second.
    Bytes tooLong = RootLevel(3, {"tstFold"}, false);
    // Unknown IDs are skipped and the read still succeeds, while a failed read leaves just the
    // closing null, not the ZKObject entry the root started with. Ending inside the reserved bytes
    // reports a positioning error; a bad count reports a read error.
    const Case cases[] = {
        {"unknown class dropped",
         RootLevel(2, {"nothing", "tstFold"}, false),
         0,
         {CTestFolder::_Class(), nullptr}},
        {"more classes than a registry holds", RootLevel(65, {}, false), kZKErrFileRead, {nullptr}},
        {"count past the end", tooLong, kZKErrFileRead, {nullptr}},
        {"truncated reserved bytes", Bytes(10, 0), kZKErrFileSetPos, {nullptr}},
    };
    for (const Case& c : cases) {
        LogCapture capture;
        RootFolder root;
        MemoryStream input(c.bytes);
        EXPECT_EQ(root.object->zkmInitFromFile(input.file(), 1), c.status) << c.name;
        EXPECT_EQ(Classes(*root.object), c.classes) << c.name;
    }
}

TEST(ZKObjectFolderRoot, DocumentTypeWithoutLookupGivesNothingBelow) {
    RootFolder root;
    // Saved first and restored on the last line. The checks between are EXPECTs, since a failing
    // ASSERT would return before the restore and leave the replacement to later tests.
    const ZKObjectFolderRoot::DocumentTypeClassesProc installed =
        ZKObjectFolderRoot::GetDocumentTypeClassesProc();
    ZKObjectFolderRoot::SetDocumentTypeClassesProc(nullptr);
    root.object->SetupRootAuthoChildClassesFromDocumentType(1);
    EXPECT_EQ(Classes(*root.object), std::vector<const ZKClass*>{nullptr});
    EXPECT_EQ(root.object->zkmGetAuthoChildClasses()[0], nullptr);
    // The lookup adds no null entry, yet the resulting list ends in one, so the folder's setup
    // supplies it.
    ZKObjectFolderRoot::SetDocumentTypeClassesProc([](unsigned int type, ZKClassArray* classes) {
        classes->clear();
        if (type == 4) classes->push_back(CTestItem::_Class());
    });
    root.object->SetupRootAuthoChildClassesFromDocumentType(4);
    EXPECT_EQ(Classes(*root.object), (std::vector<const ZKClass*>{CTestItem::_Class(), nullptr}));
    ZKObjectFolderRoot::SetDocumentTypeClassesProc(installed);
}

TEST(ZKObjectFolderShape, IsNamedUntitledUnlessNamed) {
    struct Case {
        const char* args;
        const char* name;
    };
    const Case cases[] = {{"", "Untitled Folder"}, {"-name:Songs", "Songs"}};
    for (const Case& c : cases) {
        ZKObjectFolderShape* folder = ZKNewWithArgsText<ZKObjectFolderShape>(c.args);
        ASSERT_NE(folder, nullptr) << c.args;
        EXPECT_STREQ(folder->Name().c_str(), c.name) << c.args;
        ZKClass::DeleteObject(folder);
    }
    EXPECT_STREQ(ZKObjectFolderShape::_Class()->UserName().c_str(), "Folder");
}

TEST(ZKObjectFolderShape, HoldsShapesAndStoresReservedBytes) {
    ZKObjectFolderShape* folder = ZKNewWithArgsText<ZKObjectFolderShape>("");
    ASSERT_NE(folder, nullptr);
    const ZKClass* const* children = folder->zkmGetAuthoChildClasses();
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(children[0], ZKObjectShape::_Class());
    // Without this, the comparison above would also pass if both sides were null.
    EXPECT_NE(children[0], nullptr);
    EXPECT_EQ(children[1], nullptr);
    MemoryStream stream;
    ASSERT_EQ(folder->zkmWriteToFile(stream.file()), 0);
    // Unlike the root folder, this level holds no count or class IDs, just the 16 reserved bytes.
    EXPECT_EQ(stream.bytes(), Bytes(16, 0));
    MemoryStream input(stream.bytes());
    EXPECT_EQ(folder->zkmInitFromFile(input.file(), 1), 0);
    // Reading must consume the whole level, so that whatever follows it in a file starts at the
    // right place.
    EXPECT_EQ(input.pos(), 16u);
    ZKClass::DeleteObject(folder);
}

TEST(ZKObjectFolderShape, InspectorShowsAndChangesTheName) {
    std::unique_ptr<ZKGUIDesc> panel(ZKObjectFolderShape::BuildInspectorGUIDesc());
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->Mirror(), nullptr);
    EXPECT_EQ(panel->GetControllerCount(), 2u);
    // Starting at -1 shows that the expected width of 0 was really written.
    int width = -1;
    int height = -1;
    panel->GetPanelSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 28);
    ASSERT_NE(panel->GetController(1), nullptr);

    ZKObjectFolderShape* folder = ZKNewWithArgsText<ZKObjectFolderShape>("-name:Songs");
    ASSERT_NE(folder, nullptr);
    struct Case {
        ZKGUISignal signal;
        unsigned int control;
        const char* typed;
        const char* shown;
        const char* name;
        const char* action;
    };
    // The cases share one folder and one panel, so their order matters: the second renames Songs
    // to Dances, and the later two expect that name to persist.
    const Case cases[] = {
        {kZKGUISignalOpen, 0, "", "Songs", "Songs", ""},
        {kZKGUISignalChange, 1, "Dances", "Dances", "Dances", "Change Folder Name"},
        // Only the name's field renames.
        {kZKGUISignalChange, 2, "Marches", "Marches", "Dances", ""},
        {kZKGUISignalOpen, 0, "Other", "Dances", "Dances", ""},
    };
    for (const Case& c : cases) {
        // The text is placed in the field before the event, as if typed. Opening replaces it with
        // the folder's name, so "Other" turns into "Dances"; a change from control 2 leaves both
        // the text and the folder's name alone.
        panel->SetValueAsString(1, c.typed);
        // A fresh event for each case keeps an action name set by an earlier one from showing up
        // in the next.
        ZKGUIEvent event{};
        event.signal = c.signal;
        event.controlID = c.control;
        EXPECT_EQ(folder->zkmInspector(*panel, event), 0);
        EXPECT_STREQ(panel->GetValueAsString(1).c_str(), c.shown) << c.typed;
        EXPECT_STREQ(folder->Name().c_str(), c.name) << c.typed;
        EXPECT_STREQ(event.actionName.c_str(), c.action) << c.typed;
    }
    ZKClass::DeleteObject(folder);
}

TEST(ZKObjectAlgo, IsAbstract) {
    LogCapture capture;
    EXPECT_EQ(ZKNewWithArgsText<ZKObject>(ZKObjectAlgo::_ClassID(), ""), nullptr);
    // Creation returns only null, so the reason is fetched separately, right after the failed
    // attempt.
    EXPECT_EQ(ZKClass::GetErrorNew(), kZKErrObjAbstract);
    EXPECT_STREQ(ZKObjectAlgo::_Class()->UserName().c_str(), "Algorithm");
}

}  // namespace

/*
 * Takes whole documents through files: saving, opening, exporting to XML and importing again, with
 * intact, patched, truncated and unwritable files. EditedDocument supplies a Score or a Library
 * with a changed tree, changed preferences and window settings; SaveAs returns the bytes written,
 * and OpenStatus reads a path into a new document. Results are compared through the dictionary
 * form of the tree and WKDocPrefs::IsEqual. Several tests rely on the binary layout that the round
 * trip test pins: a 32-byte header, a PROP chunk with the settings and then the tree's chunk.
 * Failures are checked on both sides, for the status returned and for the files and the modified
 * flag left behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/documents/WKDocProcess.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "engine/prefs/WKPrefs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/files/ZKFileUtils.h"
#include "kernel/linux/ZKFileLinux.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueArray.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/layers/ZKObjectLayerGroup.h"
#include "objects/layers/ZKObjectLayerSymbol.h"
#include "objects/shapes/ZKObjectSymbolGroup.h"
#include "tests/engine/DocumentsTestSupport.h"
#include "tests/kernel/FileCalls.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/kernel/LogCapture.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKTreeStatus.h"
#include "tree/selections/ZKTreeSel.h"
#include "tree/states/ZKNStateProperties.h"

namespace {

// Wraps a dictionary or an array in a value by moving it in. The choice is made at compile time
// because each branch compiles for just one of the two types.
template <class T>
ZKValue ValueOf(T content) {
    ZKValue value;
    if constexpr (std::is_same_v<T, ZKDictionary>) {
        value.SetasZKDictionary(std::move(content));
    } else {
        value.SetasZKValueArray(std::move(content));
    }
    return value;
}

// Gives the tree as a dictionary, so two trees held by different documents can be compared with
// ==.
ZKDictionary TreeForm(const WKDocument& document) {
    ZKDictionary form;
    EXPECT_EQ(document.Tree()->WriteToDictionary(&form), 0);
    return form;
}

// The first node under the parent (depth first) whose object is of the class.
ZKNode* FindNodeOfClass(const WKDocument& document, const ZKClass* cls) {
    for (ZKNode* node : document.Tree()->Nodes()) {
        if (node->Object() != nullptr && node->Object()->IsKindOf(cls)) return node;
    }
    return nullptr;
}

// Adds through the document's tree handler, so the document counts as modified afterwards, which
// the failed save test depends on.
int AddChild(WKDocument& document, ZKObject* object, ZKNode* target) {
    ZKTreeActionParam param(document.Tree());
    param.WithNewObject(object).WithTargetNode(target, kZKLinkModeLastChild);
    return document.TreeHandler().DoAddNewObjects(param);
}

// {"Window": {"Boxes": [{"Renderers": [{"NStates": [one entry for the node]}]}]}}
ZKDictionary WindowSettingsFor(ZKNodeID id) {
    // Built from the inside out, since each level is moved into the one around it and cannot be
    // filled in afterwards. The entry's last argument, 2, is the channel that the renumbering test
    // reads back.
    ZKValueArray entries;
    SetNStateToProperties(entries, id, true, true, 2);
    ZKDictionary renderer;
    renderer.SetValue(ZKString("NStates"), ValueOf(std::move(entries)));
    ZKValueArray renderers{ValueOf(std::move(renderer))};
    ZKDictionary box;
    box.SetValue(ZKString("Renderers"), ValueOf(std::move(renderers)));
    ZKValueArray boxes{ValueOf(std::move(box))};
    ZKDictionary window;
    window.SetValue(ZKString("Boxes"), ValueOf(std::move(boxes)));
    ZKDictionary settings;
    settings.SetValue(ZKString("Window"), ValueOf(std::move(window)));
    return settings;
}

// Walks the nesting that WindowSettingsFor builds and returns null as soon as a level is missing,
// has another type or is an empty array. The pointer leads into the settings passed in, so they
// must outlive its use.
const ZKValueArray* NStatesOf(const ZKDictionary& settings) {
    const ZKDictionary* window = settings.GetValue(ZKString("Window")).GetasZKDictionary();
    const ZKValueArray* boxes =
        window ? window->GetValue(ZKString("Boxes")).GetasZKValueArray() : nullptr;
    const ZKDictionary* box = boxes && !boxes->empty() ? (*boxes)[0].GetasZKDictionary() : nullptr;
    const ZKValueArray* renderers =
        box ? box->GetValue(ZKString("Renderers")).GetasZKValueArray() : nullptr;
    const ZKDictionary* renderer =
        renderers && !renderers->empty() ? (*renderers)[0].GetasZKDictionary() : nullptr;
    return renderer ? renderer->GetValue(ZKString("NStates")).GetasZKValueArray() : nullptr;
}

// A new document with its default folders, a vector symbol in its first symbol layer or folder,
// comments and window settings naming that layer or folder.
DocumentPtr EditedDocument(uint32_t type) {
    DocumentPtr document = NewDocument(type);
    EXPECT_EQ(document->OnDocumentNew(ZKString(), 0, true), 0);
    // A symbol needs a holder that fits the type of document: a symbol layer in a Score, a shape
    // folder in a Library.
    const ZKClass* holder = type == kWKDocumentTypeScore ? ZKObjectLayerSymbol::_Class()
                                                         : ZKObjectFolderShape::_Class();
    ZKNode* target = FindNodeOfClass(*document, holder);
    EXPECT_NE(target, nullptr);
    EXPECT_EQ(AddChild(*document, ZKNew<CTestVectSymbol>(nullptr), target), 0);
    // A value unlike the default, so preferences lost on the way through a file make the later
    // comparison fail.
    document->Prefs().SetCommentTitle(ZKString("A title"));
    document->UserSettings() = WindowSettingsFor(target->ID());
    return document;
}

// Passes the replace flag so that a test may save to the same path again. Afterwards the document
// belongs to this path, and a plain save goes there.
std::string SaveAs(WKDocument& document, const std::string& path) {
    EXPECT_EQ(document.DoDocumentSaveAs(ZKFilePath(path), kWKDocOpReplaceFile, nullptr), 0);
    return FileBytes(path);
}

// Starts at the highest byte and shifts down: the bytes 2C 01 00 00 give 0x12C, which is 300. The
// cast keeps bytes from 0x80 up from being extended as negative numbers.
uint32_t LittleUInt32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Opens into a new document each time, so a failed attempt cannot affect the next. The document is
// handed out even when the status is an error.
int OpenStatus(uint32_t type, const std::string& path, DocumentPtr* out = nullptr) {
    DocumentPtr document = NewDocument(type);
    const int status = document->OnDocumentOpen(ZKFilePath(path), 0, false);
    if (out != nullptr) *out = std::move(document);
    return status;
}

// The name serves three purposes: the suffix of the test, the folder it works in and the key under
// which the properties hold the preferences.
struct TypeCase {
    const char* name;
    uint32_t type;
    const char* extension;
};

class DocumentFileRoundTrip : public ::testing::TestWithParam<TypeCase> {};

// Pins the binary layout byte by byte, then reopens the file and compares tree, preferences and
// window settings with the document that was saved.
TEST_P(DocumentFileRoundTrip, SavesHeaderAndPropertiesAndReopensEqual) {
    const TypeCase& c = GetParam();
    const std::string path = FreshFolder(c.name) + "doc." + c.extension;
    DocumentPtr original = EditedDocument(c.type);
    ASSERT_TRUE(original->IsModified());
    const std::string bytes = SaveAs(*original, path);
    // Saving under a path ends the modified state and names the document after the file without
    // its extension.
    EXPECT_FALSE(original->IsModified());
    EXPECT_EQ(original->Name(), ZKString("doc"));

    // Guards the reads at fixed offsets that follow.
    ASSERT_GT(bytes.size(), 48u);
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end. The last four bytes are the version, 0x00020100, highest byte first.
    EXPECT_EQ(bytes.substr(0, 12), std::string("ZKOSLITE\x00\x02\x01\x00", 12));
    EXPECT_EQ(bytes.substr(12, 4), std::string(4, '\0'));
    // Offset 16 holds the number of nodes in the tree.
    EXPECT_EQ(LittleUInt32(bytes, 16), original->Tree()->Nodes().size());
    EXPECT_EQ(bytes.substr(20, 12), std::string(12, '\0'));
    EXPECT_EQ(bytes.substr(32, 4), "PROP");
    // The PROP chunk has its signature at 32, its size at 36 and its content from 40 on. The size
    // includes the padding, so 40 plus the size is where the tree's chunk begins: a size of 296
    // would put it at 336, a multiple of 8.
    const size_t treeChunk = 40 + LittleUInt32(bytes, 36);
    EXPECT_EQ(treeChunk % 8, 0u);
    EXPECT_EQ(bytes.substr(treeChunk, 4), "ARND");

    DocumentPtr reopened;
    ASSERT_EQ(OpenStatus(c.type, path, &reopened), 0);
    EXPECT_TRUE(TreeForm(*reopened) == TreeForm(*original));
    EXPECT_TRUE(reopened->Prefs().IsEqual(original->Prefs()));
    EXPECT_TRUE(reopened->UserSettings().GetValue(ZKString("Window")) ==
                original->UserSettings().GetValue(ZKString("Window")));
    // The preferences travel in the properties under the type's name.
    EXPECT_TRUE(reopened->UserSettings().GetValue(ZKString(c.name)).GetasZKDictionary());
    // Opening is not an edit, although it fills the tree, the preferences and the settings.
    EXPECT_FALSE(reopened->IsModified());
    EXPECT_TRUE(reopened->FileExists());
}

INSTANTIATE_TEST_SUITE_P(Types, DocumentFileRoundTrip,
                         ::testing::Values(TypeCase{"Score", kWKDocumentTypeScore, "zks"},
                                           TypeCase{"Library", kWKDocumentTypeLibrary, "zkl"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentFileTest, NewScoreHasThreeGroupsASymbolAndAMarkerLayerWithoutPlugInLayers) {
    DocumentPtr score = NewDocument(kWKDocumentTypeScore);
    ASSERT_EQ(score->OnDocumentNew(ZKString(), 0, true), 0);
    const ZKNode* master = score->TreeHandler().GetNodeMasterLayer();
    ASSERT_NE(master, nullptr);
    std::vector<std::string> layout;
    // Lists each group under the master layer with the class identifiers of its direct children.
    // The background group appears with its name alone because no plug-in layer is available to
    // fill it.
    for (const ZKNode* group = master->Sub(); group; group = group->Next()) {
        std::string line = group->Object()->kallGetName().c_str();
        for (const ZKNode* layer = group->Sub(); layer; layer = layer->Next()) {
            line += std::string(" ") + ZKClassIDToString(layer->Object()->ClassID()).c_str();
        }
        layout.push_back(line);
    }
    EXPECT_EQ(layout, (std::vector<std::string>{"Background Layers", "Symbols Layers _lySymb",
                                                "Markers Layers _lyMark"}));
}

// A file in the other byte order, written as the engine would but with big-endian numbers: the
// engine itself writes only "LITE".
void WriteBigEndian(const WKDocument& source, const std::string& path) {
    ZKFile file(ZKFilePath(path), 0);
    ASSERT_EQ(file.CreateForReadWrite(), 0);
    // Set before the first number is written, as the order applies to the writes that follow. The
    // signatures keep their byte sequence in either order.
    file.SetEndianness(kZKFileBigEndian);
    ASSERT_EQ(ZKFileWriteSignat32(file, ZKFourCC("ZKOS")), 0);
    ASSERT_EQ(ZKFileWriteSignat32(file, ZKFourCC("BIGE")), 0);
    // Written as a signature, so the version has the same four bytes, 00 02 01 00, as in a
    // little-endian file.
    ASSERT_EQ(ZKFileWriteSignat32(file, 0x00020100), 0);
    ASSERT_EQ(ZKFileWriteZeros(file, 4), 0);
    ASSERT_EQ(ZKFileWriteUInt32(file, static_cast<uint32_t>(source.Tree()->Nodes().size())), 0);
    // Completes the 32-byte header: three signatures of 4 bytes, 4 zeros, the node count and these
    // 12.
    ASSERT_EQ(ZKFileWriteZeros(file, 12), 0);
    ZKFileChunk chunk;
    chunk.signature = ZKFourCC("PROP");
    // The content's size is not known yet at this point. The header goes out first and is
    // completed after the content and its padding, so that the size covers both.
    ASSERT_EQ(ZKFileWriteChunkHeader(file, chunk), 0);
    ASSERT_EQ(source.UserSettings().WriteToFile(file), 0);
    ASSERT_EQ(ZKFileWritePadding64(file), 0);
    ASSERT_EQ(ZKFileWriteChunkComplete(file, chunk), 0);
    ASSERT_EQ(source.Tree()->WriteToBinFile(file), 0);
    ASSERT_EQ(file.Close(), 0);
}

TEST(DocumentFileTest, ReadsBigEndianFiles) {
    const std::string folder = FreshFolder("BigEndian");
    DocumentPtr original = EditedDocument(kWKDocumentTypeScore);
    SaveAs(*original, folder + "little.zks");
    DocumentPtr little;
    // The big-endian file is made from the reopened document, not from the original: its settings
    // hold the preferences under "Score", and WriteBigEndian stores the settings just as they are.
    ASSERT_EQ(OpenStatus(kWKDocumentTypeScore, folder + "little.zks", &little), 0);
    WriteBigEndian(*little, folder + "big.zks");
    ASSERT_EQ(FileBytes(folder + "big.zks").substr(4, 4), "BIGE");

    DocumentPtr big;
    ASSERT_EQ(OpenStatus(kWKDocumentTypeScore, folder + "big.zks", &big), 0);
    EXPECT_TRUE(TreeForm(*big) == TreeForm(*original));
    EXPECT_TRUE(big->Prefs().IsEqual(original->Prefs()));
    EXPECT_TRUE(big->UserSettings() == little->UserSettings());
}

// Overwrites as many bytes as the patch has, so the length of the file and the offsets behind the
// patch stay the same.
std::string WithBytes(std::string bytes, size_t at, const std::string& patch) {
    bytes.replace(at, patch.size(), patch);
    return bytes;
}

struct ReaderCase {
    const char* name;
    // Makes the file's bytes from a saved Score's and a saved Library's.
    std::string (*make)(const std::string& score, const std::string& library);
    // The exact status expected from opening the bytes as a Score; 0 also requires the tree to
    // match the saved one.
    int status;
};

// Same sum as in the round trip test: the start of the PROP content plus its stored size.
size_t TreeChunkAt(const std::string& bytes) {
    return 40 + LittleUInt32(bytes, 36);
}

// Starts from real files and changes one thing in each case. Versions 0x00020000 to 0x00020100 are
// accepted: the cases go one step outside either end, to 0x0001FFFF and 0x00020101, and also try
// the lower end itself.
const ReaderCase kReaderCases[] = {
    {"NotADocument",
     [](const std::string& s, const std::string&) { return WithBytes(s, 0, "ZKOX"); },
     kZKErrChunkSignature},
    {"UnknownByteOrder",
     [](const std::string& s, const std::string&) { return WithBytes(s, 4, "MIDE"); },
     kWKErrUnknownEndianness},
    {"VersionTooOld",
     [](const std::string& s, const std::string&) {
         return WithBytes(s, 8, std::string("\x00\x01\xFF\xFF", 4));
     },
     kWKErrUnknownVersion},
    {"VersionTooNew",
     [](const std::string& s, const std::string&) {
         return WithBytes(s, 8, std::string("\x00\x02\x01\x01", 4));
     },
     kWKErrUnknownVersion},
    {"OldestVersion",
     [](const std::string& s, const std::string&) {
         return WithBytes(s, 8, std::string("\x00\x02\x00\x00", 4));
     },
     0},
    {"HeaderOnly", [](const std::string& s, const std::string&) { return s.substr(0, 32); },
     kWKErrFormatNotRecognized},
    {"LibraryAsScore", [](const std::string&, const std::string& l) { return l; },
     kWKErrFormatNotRecognized},
    {"UnknownChunkSkipped",
     [](const std::string& s, const std::string&) {
         // The extra chunk goes between the settings and the tree: 8 bytes of header, with a size
         // of 8, and 8 bytes of content, so the tree still begins at a multiple of 8. The literal
         // is split because a hex escape takes in the digits that follow it, and "\x00" would
         // otherwise swallow the content.
         const size_t at = TreeChunkAt(s);
         return s.substr(0, at) +
                std::string(
                    "JUNK\x08\x00\x00\x00"
                    "12345678",
                    16) +
                s.substr(at);
     },
     0},
    {"SecondTree",
     [](const std::string& s, const std::string&) { return s + s.substr(TreeChunkAt(s)); },
     kZKErrTreeAlreadyInit},
};

class DocumentFileReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(DocumentFileReader, AnswersTheFileItIsGiven) {
    const ReaderCase& c = GetParam();
    const std::string folder = FreshFolder(std::string("Reader") + c.name);
    DocumentPtr score = EditedDocument(kWKDocumentTypeScore);
    DocumentPtr library = EditedDocument(kWKDocumentTypeLibrary);
    const std::string bytes =
        c.make(SaveAs(*score, folder + "s.zks"), SaveAs(*library, folder + "l.zkl"));
    // Whatever its content, the file gets the Score's extension and is opened as a Score, so the
    // answer depends on the bytes.
    WriteBytes(folder + "case.zks", bytes);
    DocumentPtr read;
    EXPECT_EQ(OpenStatus(kWKDocumentTypeScore, folder + "case.zks", &read), c.status);
    if (c.status == 0) {
        EXPECT_TRUE(TreeForm(*read) == TreeForm(*score));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentFileReader, ::testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentFileTest, ObjectsSeeTheVersionOfTheFile) {
    const std::string folder = FreshFolder("Version");
    DocumentPtr library = NewDocument(kWKDocumentTypeLibrary);
    ASSERT_EQ(library->OnDocumentNew(ZKString(), 0, true), 0);
    ASSERT_EQ(AddChild(*library, ZKNew<CTestVersionSymbol>(nullptr),
                       FindNodeOfClass(*library, ZKObjectFolderShape::_Class())),
              0);
    const std::string bytes = SaveAs(*library, folder + "v.zkl");
    for (const uint32_t version : {0x00020000u, 0x00020100u}) {
        // Only the third byte differs between the two versions: 0x00020100 gives 0, 2, 1, 0 and
        // 0x00020000 gives 0, 2, 0, 0.
        const char patch[4] = {0, 2, static_cast<char>((version >> 8) & 0xFF), 0};
        WriteBytes(folder + "w.zkl", WithBytes(bytes, 8, std::string(patch, 4)));
        // Reset before each opening, so a value left by the previous version cannot pass for a new
        // one.
        CTestVersionSymbol::sLastVersionRead = 0;
        EXPECT_EQ(OpenStatus(kWKDocumentTypeLibrary, folder + "w.zkl"), 0);
        EXPECT_EQ(CTestVersionSymbol::sLastVersionRead, version);
    }
}

TEST(DocumentFileTest, WindowNodeStatesFollowARenumberingLoad) {
    const std::string folder = FreshFolder("Renumber");
    DocumentPtr score = EditedDocument(kWKDocumentTypeScore);
    // The identifier that the window settings refer to, taken before the load gives out new ones.
    const ZKNodeID layerBefore = FindNodeOfClass(*score, ZKObjectLayerSymbol::_Class())->ID();
    // Deleting the first group leaves a gap in the identifiers before the symbol layer.
    ZKTreeActionParam remove(score->Tree());
    remove.WithTreeNode(FindNodeOfClass(*score, ZKObjectLayerGroup::_Class()));
    ASSERT_EQ(score->TreeHandler().DoDelete(remove), 0);
    SaveAs(*score, folder + "r.zks");

    DocumentPtr read;
    ASSERT_EQ(OpenStatus(kWKDocumentTypeScore, folder + "r.zks", &read), 0);
    const ZKNodeID layerAfter = FindNodeOfClass(*read, ZKObjectLayerSymbol::_Class())->ID();
    // If loading kept the old identifier, the checks below would prove nothing, so the test stops
    // here in that case.
    ASSERT_NE(layerAfter, layerBefore);
    const ZKValueArray* entries = NStatesOf(read->UserSettings());
    ASSERT_NE(entries, nullptr);
    unsigned char channel = 0;
    // The entry is found under the new identifier with its channel still 2; the null pointers
    // stand for outputs this test does not ask for.
    EXPECT_TRUE(GetNStateFromProperties(*entries, layerAfter, nullptr, nullptr, &channel));
    EXPECT_EQ(channel, 2);
    // The entry was moved, not copied: nothing is left under the old identifier, which could now
    // belong to another node.
    EXPECT_FALSE(GetNStateFromProperties(*entries, layerBefore, nullptr, nullptr, nullptr));
}

TEST(DocumentFileTest, HugeNodeCountReservesOnlyWhatTheFileCanHold) {
    const std::string folder = FreshFolder("NodeCount");
    DocumentPtr score = EditedDocument(kWKDocumentTypeScore);
    const std::string bytes = SaveAs(*score, folder + "s.zks");
    // Puts 0xFFFFFFFF in the node count at offset 16. The file must still open in full, so the
    // count is a hint for reserving records and not a promise about the content.
    WriteBytes(folder + "huge.zks", WithBytes(bytes, 16, std::string(4, '\xFF')));
    DocumentPtr read;
    ASSERT_EQ(OpenStatus(kWKDocumentTypeScore, folder + "huge.zks", &read), 0);
    // One block of records covers a file this small.
    EXPECT_LT(read->Tree()->Allocator().CountRecords(), 8192u);
    EXPECT_TRUE(TreeForm(*read) == TreeForm(*score));
}

TEST(DocumentFileTest, EveryTruncationFailsCleanly) {
    const std::string folder = FreshFolder("Truncated");
    DocumentPtr score = EditedDocument(kWKDocumentTypeScore);
    const std::string bytes = SaveAs(*score, folder + "s.zks");
    // Cuts the file at each length from nothing to one byte short. Just a negative status is
    // required, as the error depends on where the cut falls.
    for (size_t size = 0; size < bytes.size(); ++size) {
        WriteBytes(folder + "cut.zks", bytes.substr(0, size));
        EXPECT_LT(OpenStatus(kWKDocumentTypeScore, folder + "cut.zks"), 0) << "cut at " << size;
    }
}

// The system's write, failing with ENOSPC once the budget is spent.
unsigned long long sWriteBudget = 0;
std::ptrdiff_t BudgetedWrite(int fd, const void* data, size_t size) {
    // A write larger than what is left fails as a whole, without writing a part, and sets errno as
    // the system call would. Smaller ones use up the budget and go to the real call.
    if (size > sWriteBudget) {
        errno = ENOSPC;
        return -1;
    }
    sWriteBudget -= size;
    return ZKFileLinux::kSystemCalls.write(fd, data, size);
}

class DocumentFailedSave : public ::testing::TestWithParam<unsigned long long> {};

// A save that fails partway must look as if it had not been tried: the old file is intact byte for
// byte, nothing else lies in the folder and the document still counts as modified.
TEST_P(DocumentFailedSave, KeepsThePreviousFileAndTheModification) {
    const std::string folder = FreshFolder("FailedSave" + std::to_string(GetParam()));
    const std::string path = folder + "s.zks";
    DocumentPtr score = EditedDocument(kWKDocumentTypeScore);
    const std::string before = SaveAs(*score, path);
    ASSERT_EQ(AddChild(*score, ZKNew<CTestVectSymbol>(nullptr),
                       FindNodeOfClass(*score, ZKObjectLayerSymbol::_Class())),
              0);
    ASSERT_TRUE(score->IsModified());
    {
        const WindowGuard window(64);
        // A copy of the real calls with write alone replaced, so opening, renaming and removing
        // files work as usual.
        ZKFileLinuxCalls calls = ZKFileLinux::kSystemCalls;
        calls.write = &BudgetedWrite;
        // Set before the replaced calls are put in place, so no write can meet the budget of an
        // earlier run. The guards end with this block, and the checks after it use the real calls
        // again.
        sWriteBudget = GetParam();
        const CallsGuard guard(calls);
        EXPECT_EQ(score->DoDocumentSave(0, nullptr), kZKErrFileWrite);
    }
    EXPECT_EQ(FileBytes(path), before);
    // One entry means that just the document is there, with no partly written file beside it.
    EXPECT_EQ(CountFolderEntries(folder), 1);
    EXPECT_TRUE(score->IsModified());
}

// A budget of 0 fails at the first write, the larger ones further into the file. Each has to stay
// below the size of the saved file, or the save would succeed and the test fail.
INSTANTIATE_TEST_SUITE_P(Budgets, DocumentFailedSave, ::testing::Values(0u, 40u, 200u, 1000u));

TEST(DocumentFileTest, SaveAsOntoAnExistingFileNeedsThePermission) {
    const std::string folder = FreshFolder("Overwrite");
    DocumentPtr score = EditedDocument(kWKDocumentTypeScore);
    WriteBytes(folder + "taken.zks", "keep me");
    // Without the replace flag the save is refused, the other file keeps its content and the
    // document stays modified.
    EXPECT_EQ(score->DoDocumentSaveAs(ZKFilePath(folder + "taken.zks"), 0, nullptr),
              kWKErrCantOverwrite);
    EXPECT_EQ(FileBytes(folder + "taken.zks"), "keep me");
    EXPECT_TRUE(score->IsModified());
    // The extension is added to "taken" before the file is written, so this call lands on the
    // existing taken.zks and, with the flag, replaces it.
    EXPECT_EQ(score->DoDocumentSaveAs(ZKFilePath(folder + "taken"), kWKDocOpReplaceFile, nullptr),
              0);
    EXPECT_EQ(FileBytes(folder + "taken.zks").substr(0, 4), "ZKOS");
}

TEST(DocumentFileTest, PathsWithoutFileNameWriteNothing) {
    const std::string folder = FreshFolder("EmptyPath");
    DocumentPtr score = EditedDocument(kWKDocumentTypeScore);
    // The names that would result if the extension were simply appended to an empty path. They are
    // made absolute so that the checks look in the application's folder.
    ZKFilePath hiddenScore(".zks"), hiddenXml(".xml");
    hiddenScore.MakeAbsoluteWithApplicationPath();
    hiddenXml.MakeAbsoluteWithApplicationPath();
    // Has to hold beforehand, or the same check after the calls would blame them for a file that
    // was already there.
    ASSERT_FALSE(ZKFileUtils::FileExists(hiddenScore));
    ASSERT_FALSE(ZKFileUtils::FileExists(hiddenXml));
    // A path ending in a separator names a folder and no file, so it is treated like the empty
    // path. Neither the replace flag nor the interactive one changes the answer.
    for (const ZKFilePath& path : {ZKFilePath(""), ZKFilePath(folder)}) {
        EXPECT_EQ(score->DoDocumentSaveAs(path, kWKDocOpReplaceFile | kWKDocOpInteractive, nullptr),
                  kWKErrNoAssociatedFile);
        EXPECT_EQ(score->DoDocumentExport(path, kWKDocOpInteractive, nullptr),
                  kWKErrNoAssociatedFile);
    }
    EXPECT_FALSE(ZKFileUtils::FileExists(hiddenScore));
    EXPECT_FALSE(ZKFileUtils::FileExists(hiddenXml));
    EXPECT_EQ(CountFolderEntries(folder), 0);
    EXPECT_TRUE(score->IsModified());
}

TEST(DocumentFileTest, ExportAndImportKeepTreeAndPreferences) {
    const std::string folder = FreshFolder("Xml");
    for (const uint32_t type : {kWKDocumentTypeScore, kWKDocumentTypeLibrary}) {
        DocumentPtr original = EditedDocument(type);
        // The extension .xml is added to the path. The second round exports onto the first round's
        // file without a replace flag, which an export accepts.
        ASSERT_EQ(original->DoDocumentExport(ZKFilePath(folder + "x"), 0, nullptr), 0);
        // Unlike a save, an export leaves the document modified: its own file is still behind.
        EXPECT_TRUE(original->IsModified());
        DocumentPtr imported = NewDocument(type);
        // With a null last argument the content comes from the file; the tests below pass a
        // dictionary that is already loaded instead.
        ASSERT_EQ(imported->OnDocumentImport(ZKFilePath(folder + "x.xml"), 0, nullptr), 0);
        EXPECT_TRUE(TreeForm(*imported) == TreeForm(*original));
        EXPECT_TRUE(imported->Prefs().IsEqual(original->Prefs()));
        // The window settings are not part of the XML form.
        EXPECT_TRUE(imported->UserSettings().IsEmpty());
    }
}

TEST(DocumentFileTest, XmlWithoutOneTypeKeyIsNotRecognized) {
    const std::string folder = FreshFolder("XmlKeys");
    ZKDictionary two;
    two.SetValue(ZKString("Score"), ValueOf(ZKDictionary()));
    two.SetValue(ZKString("Library"), ValueOf(ZKDictionary()));
    ZKDictionary other;
    other.SetValue(ZKString("Scores"), ValueOf(ZKDictionary()));
    // The dictionary is handed over directly, so no x.xml exists in the folder. One has two type
    // keys, which leaves the type open, and the other has "Scores", which shows that the key must
    // match in full.
    for (const ZKDictionary* loaded : {&two, &other}) {
        DocumentPtr document = NewDocument(kWKDocumentTypeScore);
        EXPECT_EQ(document->OnDocumentImport(ZKFilePath(folder + "x.xml"), 0, loaded),
                  kWKErrFormatNotRecognized);
    }
}

// A Score's XML whose objects are not a dictionary, or an empty one, would make a Score without
// its master layer, which could hold nothing: it is refused. A Library may be empty.
TEST(DocumentFileTest, XmlOfAScoreWithoutReadableObjectsIsRefused) {
    const std::string folder = FreshFolder("XmlObjects");
    for (const uint32_t type : {kWKDocumentTypeScore, kWKDocumentTypeLibrary}) {
        DocumentPtr original = EditedDocument(type);
        ASSERT_EQ(original->DoDocumentExport(ZKFilePath(folder + "x"), 0, nullptr), 0);
        ZKDictionary whole;
        int line = 0;
        ASSERT_EQ(whole.LoadFromXmlFile(ZKFilePath(folder + "x.xml"), true, &line), 0);
        // The root holds a single key, the name of the document's type, with the content below it.
        const ZKString key = whole.GetUniqueSubKey();
        ASSERT_NE(whole.GetValue(key).GetasZKDictionary(), nullptr);
        ZKValue text;
        text.SetasZKString(ZKString("not objects"));
        // Holds the value put in place of the objects and the status expected for either type of
        // document.
        struct Case {
            const char* name;
            ZKValue objects;
            int score;
            int library;
        };
        // The first case puts back the file's own objects and must succeed, which shows that
        // taking the dictionary apart and rebuilding it does no harm. A text is refused for both
        // types, an empty dictionary for the Score alone.
        const Case cases[] = {
            {"the file's own",
             whole.GetValue(key).GetasZKDictionary()->GetValue(ZKString("Objects")), 0, 0},
            {"a text", text, kWKErrFormatNotRecognized, kWKErrFormatNotRecognized},
            {"an empty dictionary", ValueOf(ZKDictionary()), kWKErrFormatNotRecognized, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (type == kWKDocumentTypeScore ? " Score" : " Library"));
            // A copy, so the replaced objects do not carry over into the next case.
            ZKDictionary inner = *whole.GetValue(key).GetasZKDictionary();
            ASSERT_EQ(inner.SetValue(ZKString("Objects"), c.objects), 0);
            ZKDictionary loaded;
            ASSERT_EQ(loaded.SetValue(key, ValueOf(std::move(inner))), 0);
            DocumentPtr imported = NewDocument(type);
            EXPECT_EQ(imported->OnDocumentImport(ZKFilePath(folder + "x.xml"), 0, &loaded),
                      type == kWKDocumentTypeScore ? c.score : c.library);
        }
    }
}

// A path from a user, a recent-files list or a script may name a FIFO, a device or a folder, or a
// link to one: each reader refuses it at once with the file's open code and one line, instead of
// waiting on it, and leaves it where it is (none is ever renamed for what it is).
TEST(DocumentFileTest, AFifoADeviceOrAFolderIsRefusedAtOnce) {
    namespace fs = std::filesystem;
    const std::string folder = FreshFolder("Special");
    const std::string fifo = folder + "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string directory = folder + "folder.zks";
    ASSERT_TRUE(fs::create_directory(directory));
    // A device stands behind a link here as a FIFO: no test names an entry of the system's.
    const std::string link = folder + "link";
    fs::create_symlink(fifo, link);
    struct Reader {
        const char* what;
        std::function<int(const std::string&)> read;
    };
    // Each entry takes a path through one way of reading files and returns its status. Two use the
    // binary reader, one the XML import and one the program's preferences.
    const Reader readers[] = {
        {"Score", [](const std::string& path) { return OpenStatus(kWKDocumentTypeScore, path); }},
        {"Library",
         [](const std::string& path) { return OpenStatus(kWKDocumentTypeLibrary, path); }},
        {"XML import",
         [](const std::string& path) {
             DocumentPtr document = NewDocument(kWKDocumentTypeScore);
             return document->OnDocumentImport(ZKFilePath(path), 0, nullptr);
         }},
        {"preferences",
         [](const std::string& path) {
             WKPrefs prefs;
             prefs.SetupDefaults();
             return prefs.LoadFromXmlFile(ZKFilePath(path));
         }},
    };
    for (const Reader& reader : readers) {
        for (const std::string& path : {fifo, link, directory}) {
            // The time limit turns a reader that waits on the FIFO into a failed check instead of
            // a test run that hangs. The log is captured inside the function, so the single line
            // counted there belongs to this one read.
            EXPECT_TRUE(RunWithTimeLimit(1,
                                         [&] {
                                             LogCapture log;
                                             const int status = reader.read(path);
                                             const size_t lines = log.Take().size();
                                             return status == kZKErrFileCantOpen && lines == 1u;
                                         }))
                << reader.what << " " << path;
            // Looks at the entries themselves without following the link, after each read, so a
            // reader that moved or replaced one of them is named in the message.
            EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)) && fs::read_symlink(link) == fifo &&
                        fs::is_directory(fs::symlink_status(directory)))
                << reader.what << " " << path;
        }
    }
    // The FIFO, the link and the folder: no renamed copy or new file has appeared beside them.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 3);
}

// Symbol groups nested in the Score's symbol layer until the tree has that many levels below its
// root; the innermost group. Each group is added by the tree's own edit, which hands out the next
// identifier however far it has gone (a preferred next identifier stops at 90000, a document's
// tree does not).
ZKNode* NestGroups(WKDocument& score, unsigned int levels) {
    ZKNode* node = FindNodeOfClass(score, ZKObjectLayerSymbol::_Class());
    EXPECT_NE(node, nullptr);
    if (node == nullptr) return nullptr;
    ZKTree& tree = *score.Tree();
    // Counts from the level of the symbol layer itself and goes one deeper per pass, so the
    // innermost group ends exactly at the level asked for.
    for (unsigned int level = node->GetHierarchyLevel(); level < levels; ++level) {
        ZKObject* group = ZKNew<ZKObjectSymbolGroup>(nullptr);
        ZKTreeSel added;
        ZKNode* child = nullptr;
        if (const int err =
                tree.DoTreeSelAddNewObjects(&added, &child, node, kZKLinkModeLastChild, {group})) {
            ADD_FAILURE() << "level " << level + 1 << ": " << err;
            // After a failed add the group has no place in the tree, so it has to be deleted here.
            ZKClass::DeleteObject(group);
            return nullptr;
        }
        node = child;
    }
    EXPECT_EQ(node->GetHierarchyLevel(), levels);
    return node;
}

// The XML export of a Score whose symbol groups nest to the levels given, into the folder: its
// status, with the log's lines checked (one line naming the depth code on a refusal, none
// else) and, when refused, no file left.
int ExportNested(const std::string& folder, unsigned int levels, DocumentPtr* kept = nullptr) {
    DocumentPtr score = NewDocument(kWKDocumentTypeScore);
    EXPECT_EQ(score->OnDocumentNew(ZKString(), 0, true), 0);
    // A code that neither caller expects, so a tree that could not be built is not taken for a
    // refused export.
    if (NestGroups(*score, levels) == nullptr) return kZKErrGeneric;
    const std::string path = folder + "deep" + std::to_string(levels);
    // Starts after the tree has been built, so the lines counted come from the export alone.
    LogCapture log;
    const int status = score->DoDocumentExport(ZKFilePath(path), 0, nullptr);
    const std::vector<std::string> lines = log.Take();
    if (status == 0) {
        EXPECT_TRUE(lines.empty());
    } else {
        EXPECT_EQ(lines.size(), 1u);
        for (const std::string& line : lines) {
            EXPECT_NE(line.find(std::to_string(status)), std::string::npos) << line;
        }
        EXPECT_FALSE(ZKFileUtils::FileExists(ZKFilePath(path + ".xml")));
    }
    // Handed over after a refusal too, as the document itself is not harmed by it.
    if (kept != nullptr) *kept = std::move(score);
    return status;
}

// A binary file holds a tree of any depth; its XML form holds only what the XML reader takes
// back, and a deeper tree is refused before anything is written.
TEST(DocumentFileTest, XmlExportRefusesATreeNestedDeeperThanItsReaderTakes) {
    const std::string folder = FreshFolder("Deep");
    DocumentPtr score;
    // The deepest tree allowed is exported and read back in full; one level more, at the end of
    // the test, is refused. Together they show that the writer's limit does not exceed what the
    // reader takes.
    ASSERT_EQ(ExportNested(folder, ZKNode::kMaxDictionaryLevels, &score), 0);
    DocumentPtr imported = NewDocument(kWKDocumentTypeScore);
    const std::string path =
        folder + "deep" + std::to_string(ZKNode::kMaxDictionaryLevels) + ".xml";
    ASSERT_EQ(imported->OnDocumentImport(ZKFilePath(path), 0, nullptr), 0);
    EXPECT_TRUE(TreeForm(*imported) == TreeForm(*score));

    EXPECT_EQ(ExportNested(folder, ZKNode::kMaxDictionaryLevels + 1), kZKErrTreeTooDeep);
}

// 10^5 nested groups, which a binary file holds, end the export with the depth code instead of
// overflowing the stack.
TEST(DocumentFileTest, XmlExportOfAHundredThousandNestedGroupsEndsWithTheDepthCode) {
    // No document is kept, so the deep tree is also destroyed before the function returns, and
    // that must manage this depth as well.
    EXPECT_EQ(ExportNested(FreshFolder("Deeper"), 100000), kZKErrTreeTooDeep);
}

// The sound's path relative to the document is what the file stores: it follows the sound and the
// document in memory, so that nothing differs between a Score before its save and after reopening.
TEST(DocumentFileTest, PreferencesWithASoundCompareEqualBeforeASaveAndAfterTheReopen) {
    const std::string folder = FreshFolder("SoundPath");
    std::filesystem::create_directories(folder + "sounds");
    std::filesystem::create_directories(folder + "inner");
    // The content is no sound on purpose: the paths are what this test is about, and the file just
    // has to exist.
    WriteBytes(folder + "sounds/a.wav", "not read");
    DocumentPtr score = EditedDocument(kWKDocumentTypeScore);
    ASSERT_TRUE(score->Prefs().SetSoundFilePath(ZKFilePath(folder + "sounds/a.wav")));
    for (const std::string& name : {std::string("first.zks"), std::string("inner/second.zks")}) {
        SCOPED_TRACE(name);
        SaveAs(*score, folder + name);
        // The second save moves the document one folder down, so the same sound is now reached
        // through "..". Each save must bring the path in memory up to date, or the reopened
        // preferences would differ from it.
        const std::string expected = name == "first.zks" ? "sounds/a.wav" : "../sounds/a.wav";
        EXPECT_EQ(std::string(score->Prefs().Sound_FilePathRel.c_str()), expected);
        DocumentPtr reopened;
        ASSERT_EQ(OpenStatus(kWKDocumentTypeScore, folder + name, &reopened), 0);
        EXPECT_TRUE(reopened->Prefs().IsEqual(score->Prefs()));
    }
    // Another sound: the relative path follows at once.
    ASSERT_TRUE(score->Prefs().SetSoundFilePath(ZKFilePath(folder + "b.wav")));
    // The document now lies in inner, so b.wav in the folder above becomes ../b.wav. No such file
    // exists: the relative path is worked out from the two paths alone, without a save.
    EXPECT_EQ(std::string(score->Prefs().Sound_FilePathRel.c_str()), "../b.wav");
}

}  // namespace

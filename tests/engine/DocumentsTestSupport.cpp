/*
 * Supplies the document tests with their classes, the document types and file helpers. Two global
 * environments are added in the order gtest sets them up: the test classes first, then the
 * document types and preference defaults. CTestVersionSymbol's plug-in entry passes on a function
 * that declares its read and write slots; its reader leaves the file's version in a static for the
 * test to look at.
 */
#include "tests/engine/DocumentsTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/prefs/WKPrefs.h"
#include "kernel/containers/ZKArgs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/values/ZKValue.h"
#include "objects/plugin/ZKClassEntry.h"
#include "tests/kernel/FileTestSupport.h"
#include "tests/objects/ClassSystemEnvironment.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/nodes/ZKNode.h"

namespace {

ZKClass* sVersionSymbolClass = nullptr;

void DeclareVersionSymbolSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &CTestVersionSymbol::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &CTestVersionSymbol::zkmWriteToFile);
}

class DocumentTypesEnvironment : public ::testing::Environment {
public:
    // As the engine's start-up: the types, and the application preferences' defaults that new
    // documents copy.
    void SetUp() override {
        WKDocumentTypeMgr::RegisterEngineDocumentTypes();
        WKPrefs::sShared.SetupDefaults();
    }
};

[[maybe_unused]] ::testing::Environment* const sClasses =
    ::testing::AddGlobalTestEnvironment(NewClassSystemEnvironment(
        {
            {&CTestVectSymbol::pluginMain, "CTestVectSymbol", true},
            {&CTestBackLayer::pluginMain, "CTestBackLayer", true},
            {&CTestVersionSymbol::pluginMain, "CTestVersionSymbol", true},
        },
        nullptr));
[[maybe_unused]] ::testing::Environment* const sTypes =
    ::testing::AddGlobalTestEnvironment(new DocumentTypesEnvironment);

}  // namespace

unsigned int CTestVersionSymbol::sLastVersionRead = 0;

// One static serves all these symbols, so a later read overwrites an earlier one's version.
// Nothing is read from the record itself.
int CTestVersionSymbol::zkmInitFromFile(const ZKFile& file, unsigned int) {
    sLastVersionRead = file.GetDocumentVersion();
    return 0;
}

// Writes no bytes, which matches the reader above: it consumes none.
int CTestVersionSymbol::zkmWriteToFile(ZKFile&) const {
    return 0;
}

int CTestVersionSymbol::pluginMain(void* record) {
    return ZKClassEntry<CTestVersionSymbol, ZKObjectSymbolVect>(
        record, &sVersionSymbolClass, {"CTestVersionSymbol", "Tests", "Test Version Symbol"},
        &DeclareVersionSymbolSlots);
}

std::string FreshFolder(const std::string& name) {
    const std::string folder = TestRoot() + "documents/" + name + "/";
    // Clears what an earlier use of the same name left behind, so two tests that need their files
    // at the same time must use different names.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An empty file gives the same result as one that cannot be opened.
    if (!in) return "";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

DocumentPtr NewDocument(uint32_t type, uint32_t flags) {
    return DocumentPtr(new WKDocument(type, flags));
}

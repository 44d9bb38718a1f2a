#pragma once

#include <string>
#include <vector>

#include "engine/documents/WKDocument.h"
#include "objects/shapes/ZKObjectSymbolVect.h"
#include "tests/engine/TestBackLayer.h"

// The classes and helpers of the documents' tests. The program registers the tree's test
// classes, the two below and the engine's document types once, before its first test.

// CTestVersionSymbol ("tstVers", under "_syVect"): a vector symbol that notes the document
// version its file announced when it was read.
class CTestVersionSymbol : public ZKObjectSymbolVect {
    ZK_DECLARE_CONCRETE_CLASS(CTestVersionSymbol, "tstVers")

public:
    static int pluginMain(void* record);
    static unsigned int sLastVersionRead;

    int zkmInitFromFile(const ZKFile& file, unsigned int mode);
    int zkmWriteToFile(ZKFile& file) const;
};

// A fresh folder for one test under the test root, ending with "/".
std::string FreshFolder(const std::string& name);
// The whole file, or "" when it cannot be read.
std::string FileBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// A document deleted with its scope; registered documents leave the manager.
struct DocumentDeleter {
    void operator()(WKDocument* document) const { document->Delete(); }
};
using DocumentPtr = std::unique_ptr<WKDocument, DocumentDeleter>;
DocumentPtr NewDocument(uint32_t type, uint32_t flags = 0x10);

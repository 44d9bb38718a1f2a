// Any bytes opened as a document file. Input: a first byte whose bit 0 picks the Score (else the
// Library) and bit 1 the XML form (else the binary file); then the file's bytes, written to a
// temporary file with the type's extension. Opening must give 0 or a negative status, and leave
// no document registered once the document is deleted; an opened document's tree passes its
// coherency check and saves again.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentMgr.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/tree_documents.h"
#include "kernel/files/ZKFilePath.h"
#include "kernel/system/ZKLog.h"
#include "tree/core/ZKTree.h"

namespace {

std::string TemporaryPath(const char* extension) {
    return (std::filesystem::temp_directory_path() /
            ("zono-fuzz-document-" + std::to_string(getpid()) + "." + extension))
        .string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool sRegistered = (RegisterTreeTestDocuments(), ZKLogErrorMute(), true);
    (void)sRegistered;
    if (size == 0) return 0;
    const bool score = (data[0] & 1) != 0;
    const bool xml = (data[0] & 2) != 0;
    const std::string path = TemporaryPath(xml ? "xml" : score ? "zks" : "zkl");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    auto* document = new WKDocument(score ? kWKDocumentTypeScore : kWKDocumentTypeLibrary, 0x10);
    const int status = xml ? document->OnDocumentImport(ZKFilePath(path), 0, nullptr)
                           : document->OnDocumentOpen(ZKFilePath(path), 0, false);
    Check(status <= 0);
    if (status == 0) {
        Check(document->Tree()->CheckTreeCoherency() == 0);
        const std::string again = TemporaryPath(score ? "zks" : "zkl");
        Check(document->DoDocumentSaveAs(ZKFilePath(again), 0x4000, nullptr) == 0);
        std::filesystem::remove(again);
    }
    document->Delete();
    Check(WKDocumentMgr::sShared.Documents().empty());
    std::filesystem::remove(path);
    return 0;
}

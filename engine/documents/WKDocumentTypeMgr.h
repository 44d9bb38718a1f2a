#pragma once

#include <cstdint>

#include "kernel/containers/ZTArray.h"
#include "kernel/text/ZKString.h"
#include "objects/plugin/ZKClassID.h"

class ZKClassArray;

// The number of root-child class slots of a document type.
inline constexpr unsigned int kWKDocumentTypeRootClassCount = 4;

// One kind of document: its number, file form, names and the classes its root folder accepts.
struct WKDocumentTypeInfo {
    // 1 Library, 2 Score; 0 for the null record.
    uint32_t type = 0;
    // Whether the type's files are binary (the older XML form otherwise).
    bool binary = false;
    // The four-character code of the type's files ("ZKLB", "ZKSC").
    uint32_t signature = 0;
    // The top-level key of the XML form and the preferences key ("Library", "Score").
    ZKString name;
    // The file extension without its dot ("zkl", "zks").
    ZKString extension;
    // The classes the root folder accepts as children; the null ID where unused.
    ZKClassID rootChildClasses[kWKDocumentTypeRootClassCount] = {};

    // Empties the array and appends, in slot order, the registered class of each non-null ID;
    // unknown IDs are left out.
    void GetAuthoChildClasses(ZKClassArray* classes) const;
};

// The record with every field zero, empty or null.
extern const WKDocumentTypeInfo kWKNullDocumentTypeInfo;

// The registry of the document file format (signature and readable versions) and of the
// document types, type n being the n-th registered. Filled once at the engine's start-up, then
// only read; never emptied. Main thread only.
class WKDocumentTypeMgr {
public:
    static WKDocumentTypeMgr sShared;

    // Registers what the engine knows: the format "ZKOS", current version 0x00020100, oldest
    // 0x00020000, then the Library (type 1, accepting folders of shapes) and the Score (type 2,
    // accepting the master layer); and installs the object model's lookup of a type's classes,
    // so that root folders take them. Called once by the engine's start-up.
    static void RegisterEngineDocumentTypes();

    // The format's signature, current version and oldest readable version (0: the current).
    void SetupDocumentsFileSignatureAndVersions(uint32_t signature, uint32_t current,
                                                uint32_t oldest);
    // True while no current version is set; otherwise oldest <= version <= current.
    bool CheckDocumentFileVersionSupported(uint32_t version) const;
    // Appends a copy; the new type's number is the count after the append.
    void RegisterDocumentTypeInfo(const WKDocumentTypeInfo& info);
    // The record of types 1 … count, else the null record.
    const WKDocumentTypeInfo& GetDocumentTypeInfo(unsigned int type) const;
    // The first type whose extension (respectively name) is byte-equal to the text; 0 for an
    // empty text or no match.
    unsigned int GetTypeFromFileExtension(const ZKString& extension) const;
    unsigned int GetTypeFromXmlFileSignature(const ZKString& name) const;
    // The first type with the signature; 0 for the signature 0 or no match.
    unsigned int GetTypeFromBinFileSignature(uint32_t signature) const;
    // 1 … count.
    bool IsValidDocumentType(unsigned int type) const;

    uint32_t FileSignature() const { return fSignature; }
    uint32_t CurrentVersion() const { return fCurrentVersion; }
    uint32_t OldestVersion() const { return fOldestVersion; }

private:
    template <class Match>
    unsigned int FindType(Match match) const;

    uint32_t fSignature = 0;
    uint32_t fCurrentVersion = 0;
    uint32_t fOldestVersion = 0;
    ZTArray<WKDocumentTypeInfo> fTypes;
};

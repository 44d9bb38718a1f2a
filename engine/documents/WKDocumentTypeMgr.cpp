#include "engine/documents/WKDocumentTypeMgr.h"

#include "kernel/files/ZKFileChunk.h"
#include "objects/folders/ZKObjectFolderRoot.h"
#include "objects/plugin/ZKClass.h"
#include "objects/plugin/ZKClassArray.h"

const WKDocumentTypeInfo kWKNullDocumentTypeInfo{};
WKDocumentTypeMgr WKDocumentTypeMgr::sShared;

namespace {

constexpr uint32_t kFileSignature = ZKFourCC("ZKOS");
constexpr uint32_t kCurrentVersion = 0x00020100;
constexpr uint32_t kOldestVersion = 0x00020000;
constexpr unsigned int kTypeReserve = 4;

// The object model's lookup of a type's root-child classes.
void GrabDocumentTypeClasses(unsigned int type, ZKClassArray* classes) {
    WKDocumentTypeMgr::sShared.GetDocumentTypeInfo(type).GetAuthoChildClasses(classes);
}

}  // namespace

void WKDocumentTypeInfo::GetAuthoChildClasses(ZKClassArray* classes) const {
    classes->clear();
    classes->reserve(kWKDocumentTypeRootClassCount);
    for (ZKClassID id : rootChildClasses) {
        if (id == kZKNullClassID) continue;
        if (const ZKClass* cls = ZKClassOfID(id)) classes->push_back(cls);
    }
}

void WKDocumentTypeMgr::RegisterEngineDocumentTypes() {
    // In registration order, which numbers them: the Library is type 1, the Score type 2.
    struct EngineType {
        const char* name;
        const char* extension;
        uint32_t signature;
        ZKClassID rootChildClass;
    };
    const EngineType types[] = {
        {"Library", "zkl", ZKFourCC("ZKLB"), ZKClassIDMake("_flShap")},
        {"Score", "zks", ZKFourCC("ZKSC"), ZKClassIDMake("_mastly")},
    };
    sShared.SetupDocumentsFileSignatureAndVersions(kFileSignature, kCurrentVersion, kOldestVersion);
    for (const EngineType& type : types) {
        WKDocumentTypeInfo info;
        info.binary = true;
        info.signature = type.signature;
        info.name = type.name;
        info.extension = type.extension;
        info.rootChildClasses[0] = type.rootChildClass;
        sShared.RegisterDocumentTypeInfo(info);
    }
    ZKObjectFolderRoot::SetDocumentTypeClassesProc(&GrabDocumentTypeClasses);
}

void WKDocumentTypeMgr::SetupDocumentsFileSignatureAndVersions(uint32_t signature, uint32_t current,
                                                               uint32_t oldest) {
    fSignature = signature;
    fCurrentVersion = current;
    fOldestVersion = oldest != 0 ? oldest : current;
}

bool WKDocumentTypeMgr::CheckDocumentFileVersionSupported(uint32_t version) const {
    if (fCurrentVersion == 0) return true;
    return fOldestVersion <= version && version <= fCurrentVersion;
}

void WKDocumentTypeMgr::RegisterDocumentTypeInfo(const WKDocumentTypeInfo& info) {
    if (fTypes.empty()) fTypes.reserve(kTypeReserve);
    fTypes.push_back(info);
    fTypes.back().type = static_cast<uint32_t>(fTypes.size());
}

const WKDocumentTypeInfo& WKDocumentTypeMgr::GetDocumentTypeInfo(unsigned int type) const {
    return IsValidDocumentType(type) ? fTypes[type - 1] : kWKNullDocumentTypeInfo;
}

template <class Match>
unsigned int WKDocumentTypeMgr::FindType(Match match) const {
    for (size_t i = 0; i < fTypes.size(); ++i) {
        if (match(fTypes[i])) return static_cast<unsigned int>(i + 1);
    }
    return 0;
}

unsigned int WKDocumentTypeMgr::GetTypeFromFileExtension(const ZKString& extension) const {
    if (extension.IsEmpty()) return 0;
    return FindType([&](const WKDocumentTypeInfo& info) { return info.extension == extension; });
}

unsigned int WKDocumentTypeMgr::GetTypeFromXmlFileSignature(const ZKString& name) const {
    if (name.IsEmpty()) return 0;
    return FindType([&](const WKDocumentTypeInfo& info) { return info.name == name; });
}

unsigned int WKDocumentTypeMgr::GetTypeFromBinFileSignature(uint32_t signature) const {
    if (signature == 0) return 0;
    return FindType([&](const WKDocumentTypeInfo& info) { return info.signature == signature; });
}

bool WKDocumentTypeMgr::IsValidDocumentType(unsigned int type) const {
    return type >= 1 && type <= fTypes.size();
}

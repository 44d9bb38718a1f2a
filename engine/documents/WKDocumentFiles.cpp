// The binary and XML forms of a document (operations of WKDocument).
#include <algorithm>

#include "engine/documents/WKContextObject.h"
#include "engine/documents/WKDocument.h"
#include "engine/documents/WKDocumentStatus.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "engine/documents/WKTreeHandler.h"
#include "engine/prefs/WKDocPrefs.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKLog.h"
#include "kernel/system/ZKStatus.h"
#include "kernel/values/ZKValue.h"
#include "objects/folders/ZKObjectFolderShape.h"
#include "objects/layers/ZKObjectMasterLayer.h"
#include "objects/plugin/ZKObject.h"
#include "tree/core/ZKTree.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKTreeRenum.h"
#include "tree/states/ZKNStateProperties.h"

namespace {

constexpr uint32_t kMarkLittle = ZKFourCC("LITE");
constexpr uint32_t kMarkBig = ZKFourCC("BIGE");
constexpr uint32_t kChunkProperties = ZKFourCC("PROP");
constexpr uint32_t kChunkTree = ZKFourCC("ARND");
// The header: signature, byte-order mark, version, 4 reserved bytes, the node count and 12
// reserved bytes.
constexpr unsigned long long kHeaderReservedAfterVersion = 4;
constexpr unsigned long long kHeaderReservedAfterCount = 12;
// No node of an "ARND" chunk takes fewer bytes: the header's node count cannot ask for more
// records than the rest of the file holds.
constexpr unsigned long long kMinNodeBytes = 32;

const char* const kKeyObjects = "Objects";
const char* const kKeyPreferences = "Preferences";

const WKDocumentTypeInfo& TypeInfo(uint32_t type) {
    return WKDocumentTypeMgr::sShared.GetDocumentTypeInfo(type);
}

ZKFilePath FolderOf(const ZKFilePath& path) {
    ZKFilePath folder(path.Path());
    return folder;
}

// The dictionary held by the key, or an empty one.
ZKDictionary SubDictionary(const ZKDictionary& dictionary, const ZKString& key) {
    const ZKDictionary* sub = dictionary.GetValue(key).GetasZKDictionary();
    return sub != nullptr ? *sub : ZKDictionary();
}

int WriteHeader(ZKFile& file, uint32_t nodeCount) {
    const WKDocumentTypeMgr& types = WKDocumentTypeMgr::sShared;
    if (int err = ZKFileWriteSignat32(file, types.FileSignature())) return err;
    if (int err = ZKFileWriteSignat32(file, kMarkLittle)) return err;
    if (int err = ZKFileWriteSignat32(file, types.CurrentVersion())) return err;
    if (int err = ZKFileWriteZeros(file, kHeaderReservedAfterVersion)) return err;
    if (int err = ZKFileWriteUInt32(file, nodeCount)) return err;
    return ZKFileWriteZeros(file, kHeaderReservedAfterCount);
}

}  // namespace

// Objects store file references relative to the document's folder while its tree is read or
// written; outside of that the working path is empty.
class WKDocument::WorkingPathScope {
public:
    WorkingPathScope(WKContextObject* context, const ZKFilePath& folder) : fContext(context) {
        fContext->SetWorkingPath(folder);
    }
    ~WorkingPathScope() { fContext->SetWorkingPath(ZKFilePath()); }
    WorkingPathScope(const WorkingPathScope&) = delete;
    WorkingPathScope& operator=(const WorkingPathScope&) = delete;

private:
    WKContextObject* fContext;
};

namespace {

// The digest of the bytes of an open file, or none when they cannot be read.
std::optional<uint64_t> DigestOf(const ZKFile& file) {
    uint64_t digest = 0;
    if (file.GetContentDigest(&digest) != kZKNoErr) return std::nullopt;
    return digest;
}

}  // namespace

int WKDocument::SaveToBinFile_V210(const ZKFilePath& path, ZKFileIdentity* written,
                                   std::optional<uint64_t>* writtenDigest) const {
    const ZKFilePath folder = FolderOf(path);
    ZKFile file(path, 0);
    if (int err = file.CreateForReplace()) return err;

    ZKDictionary properties = fUserSettings;
    ZKDictionary prefs;
    fPrefs->WriteToDictionary(&prefs, folder);
    ZKValue prefsValue;
    prefsValue.SetasZKDictionary(std::move(prefs));
    properties.SetValue(TypeInfo(fType).name, std::move(prefsValue));

    int err = WriteHeader(file, static_cast<uint32_t>(fTree->Nodes().size()));
    if (err == 0) {
        ZKFileChunk chunk;
        chunk.signature = kChunkProperties;
        err = ZKFileWriteChunkHeader(file, chunk);
        if (err == 0) err = properties.WriteToFile(file);
        if (err == 0) err = ZKFileWritePadding64(file);
        if (err == 0) err = ZKFileWriteChunkComplete(file, chunk);
    }
    if (err == 0) {
        WorkingPathScope scope(fContext, folder);
        err = fTree->WriteToBinFile(file);
    }
    // The identity is read from the new file itself: a look at the path after the save could
    // find a file that another program put there meanwhile.
    if (err == 0 && written != nullptr) {
        err = file.PutInPlace();
        if (err == 0) file.GetFileIdentity(written);
    }
    if (err == 0 && writtenDigest != nullptr) *writtenDigest = DigestOf(file);
    if (err != 0) {
        // The new file never replaces the old one.
        file.Remove();
        return err;
    }
    return file.Close();
}

int WKDocument::InitFromBinFile_V210(const ZKFilePath& path) {
    const ZKFilePath folder = FolderOf(path);
    const WKDocumentTypeMgr& types = WKDocumentTypeMgr::sShared;
    ZKFile file(path, 0);
    // A path from a user, a recent-files list or a script may name a FIFO or a device, which an
    // ordinary open or read would wait on for ever.
    if (int err = file.OpenRegularForRead()) return err;
    // Taken before reading: a file changed while it is read counts as changed since.
    file.GetFileIdentity(&fFileIdentity);
    fFileDigest = DigestOf(file);

    uint32_t mark = 0, version = 0, nodeCount = 0;
    int err = ZKFileCheckSignat32(file, types.FileSignature());
    if (err == 0) err = ZKFileReadSignat32(file, &mark);
    if (err == 0) err = ZKFileReadSignat32(file, &version);
    if (err == 0) err = file.Skip(kHeaderReservedAfterVersion);
    if (err == 0) {
        if (mark == kMarkLittle) {
            file.SetEndianness(kZKFileLittleEndian);
        } else if (mark == kMarkBig) {
            file.SetEndianness(kZKFileBigEndian);
        } else {
            err = ZKLogError(kWKErrUnknownEndianness, "In file \"%s\", unknown endianness",
                             fName.c_str());
        }
    }
    if (err == 0) err = ZKFileReadUInt32(file, &nodeCount);
    if (err == 0) err = file.Skip(kHeaderReservedAfterCount);
    if (err == 0 && !types.CheckDocumentFileVersionSupported(version)) {
        err = ZKLogError(kWKErrUnknownVersion, "In file \"%s\", chunk version number is unknown",
                         fName.c_str());
    }
    ZKTreeRenum renum;
    if (err == 0) {
        file.SetDocumentVersion(version);
        // The count is only a hint: the tree grows as nodes arrive.
        unsigned long long position = 0, size = 0;
        file.GetPos(&position);
        file.GetFileInfo(&size, nullptr, nullptr);
        const unsigned long long room = size > position ? (size - position) / kMinNodeBytes : 0;
        fTree->Allocator().ExpandMemory(
            static_cast<unsigned int>(std::min<unsigned long long>(nodeCount, room)));
    }
    while (err == 0 && !file.IsEndOfFile(0)) {
        ZKFileChunk chunk;
        err = ZKFileReadChunkHeader(file, &chunk);
        if (err != 0) break;
        if (chunk.signature == kChunkProperties) {
            ZKFileChunkBound bound(file, chunk);
            err = fUserSettings.ReadFromFile(file);
        } else if (chunk.signature == kChunkTree) {
            err = ZKFileGotoChunkBegin(file, chunk);
            if (err == 0) {
                WorkingPathScope scope(fContext, folder);
                err = fTree->InitFromBinFile(file, &renum);
            }
        }
        if (err == 0) err = ZKFileGotoChunkEnd(file, chunk);
    }
    const int closed = file.Close();
    if (err == 0) err = closed;
    if (err != 0) return err;

    if (LowDetermineDocTypeFromRootChildren_V210() != fType) {
        return ZKLogError(kWKErrFormatNotRecognized,
                          "The document \"%s\" file-format is not recognized", fName.c_str());
    }
    if (!fTree->KeepsIDs()) RenumberNStateInProperties(&fUserSettings, renum);
    fPrefs->ReadFromDictionary(SubDictionary(fUserSettings, TypeInfo(fType).name), folder);
    return 0;
}

unsigned int WKDocument::LowDetermineDocTypeFromRootChildren_V210() const {
    if (fTree->Nodes().empty()) return 0;
    const ZKNode* root = fTree->Nodes()[0];
    if (root == nullptr || root->CanAcceptChildrenOfClass(ZKObject::_Class())) return 0;
    if (root->CanAcceptChildrenOfClass(ZKObjectFolderShape::_Class()))
        return kWKDocumentTypeLibrary;
    if (root->CanAcceptChildrenOfClass(ZKObjectMasterLayer::_Class())) return kWKDocumentTypeScore;
    return 0;
}

int WKDocument::SaveToXmlFile_V210(const ZKFilePath& path, bool) const {
    if (fTree->Nodes().empty()) return kWKErrNotAvailable;
    const ZKFilePath folder = FolderOf(path);
    ZKDictionary objects;
    if (int err = fTree->WriteToDictionary(&objects)) return err;
    ZKDictionary prefs;
    {
        WorkingPathScope scope(fContext, folder);
        fPrefs->WriteToDictionary(&prefs, folder);
    }
    ZKValue value;
    ZKDictionary inner;
    value.SetasZKDictionary(std::move(objects));
    inner.SetValue(ZKString(kKeyObjects), std::move(value));
    value.SetasZKDictionary(std::move(prefs));
    inner.SetValue(ZKString(kKeyPreferences), std::move(value));
    ZKDictionary outer;
    value.SetasZKDictionary(std::move(inner));
    outer.SetValue(TypeInfo(fType).name, std::move(value));
    return outer.SaveToXmlFile(path, true);
}

int WKDocument::InitFromXmlFile_V210(const ZKFilePath& path, const ZKDictionary* loaded, bool) {
    ZKDictionary read;
    if (loaded == nullptr) {
        int line = 0;
        if (int err = read.LoadFromXmlFile(path, true, &line)) return err;
        loaded = &read;
    }
    const ZKString key = loaded->GetUniqueSubKey();
    const unsigned int type = WKDocumentTypeMgr::sShared.GetTypeFromXmlFileSignature(key);
    // The import command logs this one with the path.
    if (type == 0) return kWKErrFormatNotRecognized;
    const ZKFilePath folder = FolderOf(path);
    const ZKDictionary inner = SubDictionary(*loaded, key);
    // Objects that are not a dictionary would read as no objects at all: a Score without even
    // its master layer, which could hold nothing.
    const ZKDictionary* objects = inner.GetValue(ZKString(kKeyObjects)).GetasZKDictionary();
    if (objects == nullptr) {
        return ZKLogError(kWKErrFormatNotRecognized,
                          "The document \"%s\" holds no dictionary of objects", path.c_str());
    }
    ZKTreeRenum renum;
    {
        WorkingPathScope scope(fContext, folder);
        if (int err = fTree->InitFromDictionary(*objects, type, &renum)) return err;
    }
    // Only the root that the load makes: nothing of the file could be read.
    if (type == kWKDocumentTypeScore && fTree->Nodes().size() <= 1) {
        return ZKLogError(kWKErrFormatNotRecognized,
                          "The Score \"%s\" holds no objects that can be read", path.c_str());
    }
    fPrefs->ReadFromDictionary(SubDictionary(inner, ZKString(kKeyPreferences)), folder);
    return 0;
}

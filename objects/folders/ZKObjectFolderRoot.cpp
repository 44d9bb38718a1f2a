/*
 * Holds the list of classes allowed below a root node and moves it between memory and the object
 * record. Initialising, the setup methods and reading from a file each end the list with a null
 * entry, because zkmGetAuthoChildClasses hands it out as a bare pointer without a length. The
 * record stores class IDs and a count instead, so the null is left out on writing and appended
 * again on reading.
 */
#include "objects/folders/ZKObjectFolderRoot.h"

#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileChunk.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKStatus.h"
#include "objects/plugin/ZKClassEntry.h"

namespace {

// The level begins with reserved bytes.
constexpr unsigned int kReservedBytes = 16;

ZKClass* sClass = nullptr;
// Shared by all root folders and null until a lookup is installed, which has to happen before a
// tree is set up from its document type.
ZKObjectFolderRoot::DocumentTypeClassesProc sDocumentTypeClasses = nullptr;

void DeclareSlots(ZKClass* cls) {
    ZKDeclareSlot<kZKSlotInitWithArgs>(cls, &ZKObjectFolderRoot::zkmInitWithArgs);
    ZKDeclareSlot<kZKSlotInitFromFile>(cls, &ZKObjectFolderRoot::zkmInitFromFile);
    ZKDeclareSlot<kZKSlotWriteToFile>(cls, &ZKObjectFolderRoot::zkmWriteToFile);
    ZKDeclareSlot<kZKSlotDelete>(cls, &ZKObjectFolderRoot::zkmDelete);
    ZKDeclareSlot<kZKSlotGetAuthoChildClasses>(cls, &ZKObjectFolderRoot::zkmGetAuthoChildClasses);
}

// The stored list: the count sizes nothing before it is known to be possible, since no list
// names more classes than the registry can hold.
int ReadClassIDs(const ZKFile& file, ZKClassIDArray* ids) {
    if (int err = file.Skip(kReservedBytes)) return err;
    uint32_t count = 0;
    if (int err = ZKFileReadUInt32(file, &count)) return err;
    if (count > kZKClassQCastMaxCount) return file.LogFileError(kZKErrFileRead, false);
    // A count within the registry's limit can still exceed what a truncated file holds, so the
    // bytes are checked before the array grows: a count of 3 needs three IDs' worth.
    if (int err = ZKFileCheckBytesLeft(file, count * sizeof(ZKClassID))) return err;
    ids->resize(count);
    for (ZKClassID& id : *ids) {
        if (int err = ZKFileReadZKClassID(file, &id)) return err;
    }
    return 0;
}

}  // namespace

int ZKObjectFolderRoot::pluginMain(void* record) {
    // The renaming below uses sClass, so it runs only once the entry call has succeeded.
    if (int err = ZKClassEntry<ZKObjectFolderRoot, ZKObject>(
            record, &sClass, {"ZKObjectFolderRoot", "Application", "Root Folder"}, &DeclareSlots)) {
        return err;
    }
    // The root folder's name is shown as it is, in every language.
    return ZKClass::SetClassName(sClass, "Root Folder", ZKString());
}

void ZKObjectFolderRoot::SetDocumentTypeClassesProc(DocumentTypeClassesProc procedure) {
    sDocumentTypeClasses = procedure;
}

ZKObjectFolderRoot::DocumentTypeClassesProc ZKObjectFolderRoot::GetDocumentTypeClassesProc() {
    return sDocumentTypeClasses;
}

void ZKObjectFolderRoot::SetupRootAuthoChildClasses(const ZKClassArray& classes) {
    // A null among the given classes would end the list early for readers of the bare pointer.
    fAuthoChildClasses = classes;
    fAuthoChildClasses.push_back(nullptr);
}

void ZKObjectFolderRoot::SetupRootAuthoChildClassesFromDocumentType(unsigned int documentType) {
    ZKClassArray classes;
    if (sDocumentTypeClasses != nullptr) sDocumentTypeClasses(documentType, &classes);
    SetupRootAuthoChildClasses(classes);
}

int ZKObjectFolderRoot::zkmInitWithArgs(const ZKArgs&) {
    fAuthoChildClasses = {ZKObject::_Class(), nullptr};
    return 0;
}

int ZKObjectFolderRoot::zkmInitFromFile(const ZKFile& file, unsigned int mode) {
    if (mode != 0) fAuthoChildClasses.clear();
    ZKClassIDArray ids;
    const int status = ReadClassIDs(file, &ids);
    // After a failure in the second of three IDs the array already has three entries, only one of
    // them read, so all are dropped rather than used in part.
    if (status != 0) ids.clear();
    fAuthoChildClasses.FillWithClassIDs(ids, true);
    fAuthoChildClasses.push_back(nullptr);
    return status;
}

int ZKObjectFolderRoot::zkmWriteToFile(ZKFile& file) const {
    ZKClassIDArray ids;
    fAuthoChildClasses.GrabClassIDs(&ids, true);
    if (int err = ZKFileWriteZeros(file, kReservedBytes)) return err;
    if (int err = ZKFileWriteUInt32(file, static_cast<uint32_t>(ids.size()))) return err;
    for (ZKClassID id : ids) {
        if (int err = ZKFileWriteZKClassID(file, id)) return err;
    }
    return 0;
}

void ZKObjectFolderRoot::zkmDelete() {
    // The temporary takes over the storage and frees it at the end of the statement.
    ZKClassArray().swap(fAuthoChildClasses);
}

const ZKClass* const* ZKObjectFolderRoot::zkmGetAuthoChildClasses() const {
    // The pointer leads into the array's own storage, so it must not be kept across a change of
    // the list.
    return fAuthoChildClasses.empty() ? nullptr : fAuthoChildClasses.data();
}

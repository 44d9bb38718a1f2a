#include "engine/documents/WKDocumentMgr.h"

#include <algorithm>

#include "engine/documents/WKDocProcess.h"
#include "engine/documents/WKDocumentTypeMgr.h"
#include "kernel/system/ZKLog.h"
#include "sound/providers/WKProviderMgr.h"

WKDocumentMgr WKDocumentMgr::sShared;

WKDocumentMgr::WKDocumentMgr() {
    WKProviderMgr::InstallDocuments(this);
    WKGandlerDocumentSource::Install(this);
}

WKDocumentMgr::~WKDocumentMgr() {
    WKProviderMgr::InstallDocuments(nullptr);
    if (&WKGandlerDocumentSource::Installed() == this) WKGandlerDocumentSource::Install(nullptr);
}

void WKDocumentMgr::AddDocument(WKDocument* document) {
    if (document == nullptr || GetDocumentByID(document->DocumentID()) != nullptr) return;
    fDocuments.push_back(document);
    if (fDirectAccess) EnterDirectAccess(document);
    fIDs.clear();
}

void WKDocumentMgr::EnterDirectAccess(WKDocument* document) {
    const WKDocumentID id = document->DocumentID();
    if (id > kWKDocumentMaxDirectAccessID) {
        // The table's size follows the identifiers: past the limit every lookup searches.
        fDirectAccess = false;
        fTable.clear();
        return;
    }
    if (id >= fTable.size()) fTable.resize(id + 1, nullptr);
    fTable[id] = document;
}

void WKDocumentMgr::RemoveDocument(WKDocument* document) {
    if (document == nullptr) return;
    const auto found = std::find(fDocuments.begin(), fDocuments.end(), document);
    if (found == fDocuments.end()) return;
    fDocuments.erase(found);
    const WKDocumentID id = document->DocumentID();
    if (fDirectAccess && id < fTable.size()) fTable[id] = nullptr;
    fIDs.clear();
    if (fActiveID == id) fActiveID = kWKNullDocumentID;
    WKProviderMgr::sShared.RemoveUnusedDuplicates();
}

WKDocument* WKDocumentMgr::GetDocumentByID(WKDocumentID id) const {
    if (id == kWKNullDocumentID) return nullptr;
    if (fDirectAccess) return id < fTable.size() ? fTable[id] : nullptr;
    for (WKDocument* document : fDocuments) {
        if (document->DocumentID() == id) return document;
    }
    return nullptr;
}

WKDocument* WKDocumentMgr::GetDocumentByFilePath(const ZKFilePath& path) const {
    if (path.IsEmpty() || fDocuments.empty()) return nullptr;
    ZKFilePath resolved = path;
    ResolveDocumentFilePath(&resolved, ZKString());
    for (WKDocument* document : fDocuments) {
        if (document->FilePath().IsEqual(resolved)) return document;
    }
    return nullptr;
}

WKDocument* WKDocumentMgr::GetDocumentByName(const ZKString& name) const {
    if (name.IsEmpty()) return nullptr;
    for (WKDocument* document : fDocuments) {
        if (document->Name() == name) return document;
    }
    return nullptr;
}

const std::vector<WKDocumentID>& WKDocumentMgr::GetDocumentIDs() const {
    if (fIDs.empty()) {
        for (const WKDocument* document : fDocuments) fIDs.push_back(document->DocumentID());
    }
    return fIDs;
}

void WKDocumentMgr::SetActiveDocument(const WKDocument* document) {
    fActiveID = document != nullptr ? document->DocumentID() : kWKNullDocumentID;
}

void WKDocumentMgr::ResolveDocumentFilePath(ZKFilePath* path, const ZKString& extension) const {
    if (!extension.IsEmpty()) path->SetExtension(extension);
    if (path->IsRelative()) {
        if (fBasePath.IsEmpty()) {
            path->MakeAbsoluteWithApplicationPath();
        } else {
            path->MakeAbsolute(fBasePath);
        }
    }
    path->SimplifyPath();
}

void WKDocumentMgr::ResolveDocumentFilePath(ZKFilePath* path, unsigned int type) const {
    const ZKString extension =
        type == 0 ? ZKString() : WKDocumentTypeMgr::sShared.GetDocumentTypeInfo(type).extension;
    ResolveDocumentFilePath(path, extension);
}

void WKDocumentMgr::SetDocumentsBasePath(const ZKFilePath& folder) {
    fBasePath = folder;
    fBasePath.ForceDirectorySyntax();
}

void WKDocumentMgr::ForceRefreshAllDocuments() {
    for (WKDocument* document : fDocuments) document->ForceRefreshDocument();
}

bool WKDocumentMgr::DoCloseAllDocuments(unsigned int flags, bool* canceled) {
    bool stopped = false;
    while (!fDocuments.empty()) {
        WKDocument* last = fDocuments.back();
        bool c = false;
        last->DoDocumentClose(flags, &c);
        if (c) {
            stopped = true;
            break;
        }
        // A close that neither cancels nor removes its document would loop for ever.
        if (!fDocuments.empty() && fDocuments.back() == last) RemoveDocument(last);
    }
    if (!stopped) fTable.clear();
    if (canceled != nullptr) *canceled = stopped;
    return stopped;
}

void WKDocumentMgr::CloseAllDocuments() {
    while (!fDocuments.empty()) {
        WKDocument* last = fDocuments.back();
        last->Delete();
        if (!fDocuments.empty() && fDocuments.back() == last) RemoveDocument(last);
    }
    fTable.clear();
}

void WKDocumentMgr::StopAllProcesses() {
    for (WKDocument* document : fDocuments) document->Process().StopProcesses();
}

void WKDocumentMgr::ResetAllProcesses() {
    for (WKDocument* document : fDocuments) document->Process().ResetProcesses();
}

void WKDocumentMgr::LogInfo(unsigned int level) const {
    WKDocument::LogFrameLine();
    ZKLog("| Document-Manager has %u Document(s)\n", static_cast<unsigned int>(fDocuments.size()));
    WKDocument::LogFrameLine();
    for (const WKDocument* document : fDocuments) document->LogInfo(level);
}

void WKDocumentMgr::GrabOpenDocuments(ZTArray<const WKDocument*>* documents) const {
    documents->clear();
    for (const WKDocument* document : fDocuments) documents->push_back(document);
}

void WKDocumentMgr::MarkUsedProviders(const WKDocument*, ZTArray<uint8_t>*) const {}

ZKTree* WKDocumentMgr::DocumentTree(const WKDocument* document) const {
    return document != nullptr ? document->Tree() : nullptr;
}

#include "engine/documents/WKDocument.h"

#include "engine/documents/WKDocumentTypeMgr.h"

WKDocumentID WKDocument::sNextID = kWKNullDocumentID;

namespace {

uint32_t LowResolveType(uint32_t type) {
    const WKDocumentTypeMgr& types = WKDocumentTypeMgr::sShared;
    const bool onlyOneType = types.IsValidDocumentType(1) && !types.IsValidDocumentType(2);
    return type == 0 && onlyOneType ? kWKDocumentTypeLibrary : type;
}

}  // namespace

WKDocument::WKDocument(uint32_t type, uint32_t flags)
    : fType(LowResolveType(type)), fID(++sNextID), fFlags(flags) {}

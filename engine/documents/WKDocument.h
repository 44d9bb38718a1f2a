#pragma once

#include <cstdint>

// The identifier of an open document: numbered from 1 in creation order, never reused.
using WKDocumentID = uint32_t;
inline constexpr WKDocumentID kWKNullDocumentID = 0;

// Document types, in the order the engine registers them (WKDocumentTypeMgr).
inline constexpr uint32_t kWKDocumentTypeLibrary = 1;
inline constexpr uint32_t kWKDocumentTypeScore = 2;

// Document flags, fixed at construction.
inline constexpr uint32_t kWKDocumentFlagNotRegistered = 0x01;  // private, in no document list
inline constexpr uint32_t kWKDocumentFlagReadOnly = 0x02;       // the tree is read-only
inline constexpr uint32_t kWKDocumentFlagMixesAudio = 0x04;     // played in the real-time mix
inline constexpr uint32_t kWKDocumentFlagStartIdling = 0x08;    // objects idle once opened
inline constexpr uint32_t kWKDocumentFlagKeepHistory = 0x10;    // the undo history reopens
inline constexpr uint32_t kWKDocumentFlagKeepNodeIDs = 0x20;    // loading keeps node IDs

// One open document: so far its type, identifier and flags, which its preferences ask for. The
// document is in no document list yet. Main thread only.
class WKDocument {
public:
    // Type 0 becomes the Library when exactly one type is registered; the identifier is the
    // next of a process-wide counter.
    WKDocument(uint32_t type, uint32_t flags);
    WKDocument(const WKDocument&) = delete;
    WKDocument& operator=(const WKDocument&) = delete;

    uint32_t DocumentType() const { return fType; }
    WKDocumentID DocumentID() const { return fID; }
    uint32_t DocumentFlags() const { return fFlags; }

private:
    static WKDocumentID sNextID;

    uint32_t fType;
    WKDocumentID fID;
    uint32_t fFlags;
};

#pragma once

#include <cstdint>

#include "kernel/containers/ZTArray.h"

class WKDocument;

// How the provider manager learns which documents are open and which providers they use. The
// document manager installs its implementation (WKProviderMgr::InstallDocuments); until one is
// installed no document is open, so every provider not held counts as unused.
class WKProviderDocuments {
public:
    virtual ~WKProviderDocuments() = default;

    // The open documents, in the document manager's order; empty when none is open.
    virtual void GrabOpenDocuments(ZTArray<const WKDocument*>* documents) const = 0;
    // Sets (*marks)[id] to 1 for every provider identifier that the document uses. The marks hold
    // one entry per place of the manager's identifier table, all 0 on entry; identifiers beyond
    // them are not marked.
    virtual void MarkUsedProviders(const WKDocument* document, ZTArray<uint8_t>* marks) const = 0;
};

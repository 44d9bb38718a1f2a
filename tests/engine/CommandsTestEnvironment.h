#pragma once

#include <map>
#include <vector>

#include "engine/commands/WKGandlerDocumentSource.h"

// The commands' test program starts as the application does: the class system with the tree
// tests' classes, the document types, then the command table, built once before the first test,
// and the application preferences' defaults.
// What the table answered before that build is kept for the tests that pin it.
struct TableBeforeBuild {
    // The identifiers of the table that did not give the null record.
    std::vector<int> resolvedIDs;
    // The identifiers whose record held an identifier or a text.
    std::vector<int> filledRecords;
};

const TableBeforeBuild& TheTableBeforeBuild();

// The documents a test stands in for the document manager: the active document and each
// document's tree, filled by the test. Installed while it lives.
class TestDocuments : public WKGandlerDocumentSource {
public:
    TestDocuments() { Install(this); }
    ~TestDocuments() override { Install(nullptr); }
    TestDocuments(const TestDocuments&) = delete;
    TestDocuments& operator=(const TestDocuments&) = delete;

    WKDocument* ActiveDocument() const override { return active; }
    ZKTree* DocumentTree(const WKDocument* document) const override {
        const auto found = trees.find(document);
        return found != trees.end() ? found->second : nullptr;
    }

    WKDocument* active = nullptr;
    std::map<const WKDocument*, ZKTree*> trees;
};

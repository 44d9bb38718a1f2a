#pragma once

class WKDocument;
class ZKTree;

// Where the commands find their documents: the document a command works on when its parameter
// names none, and the tree of a document. The document manager answers once it exists; until
// another source is installed the default one stands, for which no document is ever active and
// no document has a tree. Main thread only.
class WKGandlerDocumentSource {
public:
    virtual ~WKGandlerDocumentSource() = default;

    // The active document, null when none. Asked each time a command resolves its target, so
    // that a parameter built without a document follows the document active at that moment.
    virtual WKDocument* ActiveDocument() const { return nullptr; }
    // The tree of the document; null for null.
    virtual ZKTree* DocumentTree(const WKDocument*) const { return nullptr; }

    // The installed source.
    static const WKGandlerDocumentSource& Installed();
    // Installs the source, which its owner keeps alive while it stays installed; null
    // reinstalls the default.
    static void Install(const WKGandlerDocumentSource* source);
};

#pragma once

#include <cstdint>

#include "tree/handler/ZKTreeHandler.h"

class ZKClass;
class ZKNode;
class ZKObjectMasterLayer;
class ZKTree;

// The tree handler every document owns: the generic edits of its base, plus what knows the
// document's classes. Here: the Score's master layer, which is where new layers and pasted or
// moved nodes go when an edit names no target.
//
// The master layer is the object of the root's first child. The handler never trusts a pointer
// it kept: a deletion, or undoing the master layer's creation, frees that object, so each query
// looks at the root's first child again. Main thread only.
class WKTreeHandler : public ZKTreeHandler {
public:
    explicit WKTreeHandler(ZKTree* tree);
    ~WKTreeHandler() override;

    // After a document was created, opened or imported: remembers the master layer when the
    // root's first child holds one and lets it rebuild its layer arrays; forgets it otherwise.
    void SynchronizeFLFastLinks();
    // For a Score (kind 2) without a master layer, adds one as the root's first child, as one
    // undo step; 0 when there is one already or for other kinds, −1 without a root node, else
    // the creation's or the add's status (the object is deleted then).
    int RebuildDefaultFoldersIfNeeded(uint32_t documentKind);
    // The master layer while the root's first child owns it, else null.
    ZKObjectMasterLayer* GetObjectMasterLayer() const;
    // Its node, or null.
    ZKNode* GetNodeMasterLayer() const;
    // The master layer's node, else the tree's root node, else null; the class and the flag do
    // not matter.
    ZKNode* GetDefaultFolderTargetNode(const ZKClass* cls, bool forPaste) const override;

private:
    // The root node, or null for an empty tree.
    ZKNode* RootNode() const;

    mutable ZKObjectMasterLayer* fMasterLayer = nullptr;
};

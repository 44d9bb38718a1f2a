#pragma once

#include "graphics/geometry/ZGColor.h"
#include "kernel/files/ZKFilePath.h"
#include "objects/plugin/ZKObject.h"
#include "sound/descriptions/WKAudioInfo.h"
#include "tree/nodes/ZKNodeID.h"

class ZKString;
class ZKTree;
class ZKValue;

// The context that a tree hands to every one of its objects: the link from an object to the tree
// it lives in, through which it finds other objects of the tree by node identifier. The tree owns
// it (ZKTree::SetupCustomContextObject replaces and deletes it); objects only point to it. The
// document engine derives its own, which adds the document.
class ZKContextObject {
public:
    // The tree is fixed here; the working path starts empty.
    explicit ZKContextObject(const ZKTree* tree);
    virtual ~ZKContextObject();
    ZKContextObject(const ZKContextObject&) = delete;
    ZKContextObject& operator=(const ZKContextObject&) = delete;

    const ZKTree* Tree() const { return fTree; }
    // The document's working folder while its tree is read or written; empty otherwise.
    const ZKFilePath& WorkingPath() const { return fWorkingPath; }
    void SetWorkingPath(const ZKFilePath& path) { fWorkingPath = path; }

    // The object of the tree's node with the identifier; null for an identifier no node has,
    // or without a tree.
    ZKObject* GetObjectInTree(ZKNodeID id) const;
    // As GetObjectInTree, but null unless the object is of class T or a subclass.
    template <class T>
    T* GetObjectInTreeT(ZKNodeID id) const {
        ZKObject* object = GetObjectInTree(id);
        return object != nullptr && object->IsKindOf(T::_ClassQCastFlag()) ? static_cast<T*>(object)
                                                                           : nullptr;
    }

    // Whether this context belongs to a document, whose score properties the queries below
    // answer; false here, for a tree that has no document.
    virtual bool IsDocumentContext() const;
    // The score's background colour; opaque black without a document.
    virtual ZGColor GetScoreBackColor() const;
    // The description of the score's current sound, valid for as long as the context lives; one
    // that is not valid (no channels, no sample rate) without a document.
    virtual const WKAudioInfo& GetScoreCurrSoundInfo() const;
    // The document property of the name, what an object asks through its method slot: here the
    // value is cleared and −788 (logged) answers that no document gave the object this context.
    virtual int GetDocumentProperty(const ZKString& name, ZKValue* value) const;

private:
    const ZKTree* fTree;
    ZKFilePath fWorkingPath;
};

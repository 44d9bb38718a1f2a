#pragma once

#include <cstdint>

#include "kernel/threads/ZKIdlingClient.h"
#include "tree/actions/ZKTreeActionParam.h"
#include "tree/nodes/ZKNodeIDArray.h"

class ZKMessage;
class ZKNode;
class ZKObject;
class ZKTree;
class ZKTreeSel;

// Tells the objects of one tree, cheaply, what changed: around every edit it marks the objects
// concerned and their ancestors with the temporary flags of their five stamps (ZKObject), and
// publishing advances each flagged stamp once, so that a view compares a stamp with the value it
// saw last instead of comparing content. An action group prepares several edits and publishes
// once, at its end. It also delivers messages to the objects of the tree and, once registered
// for idling (GiveMeIdling), calls on every idle pass the objects that asked for idle calls
// (ZKObject::kallSetIdling).
//
// Every walk is a loop, never a recursion: a tree may nest its nodes 10^5 deep. Main thread only.
class ZKTreeNotifier : public ZKIdlingClient {
public:
    // Works on the tree (not owned; it must outlive the notifier); the idle list empty; not
    // registered for idling.
    explicit ZKTreeNotifier(ZKTree* tree);

    ZKTree* Tree() const { return fTree; }

    // Before an edit of the kinds: marks the selection's objects and their ancestors with the
    // flags of the stamps the edit will move, and the tree's root object as having stamps due.
    // Creating, deleting or linking marks the children links of the selection's common parent
    // (or, without one that holds an object, of every selected node's parent) and the links
    // below every ancestor; revising marks each selected object itself, its parent's child
    // revision and the revision below every further ancestor. A marked object that was moved
    // within the group passes its "below" flags on to its new ancestors. Marking walks up only
    // to the first ancestor that has the flag already. 0; −688 for an empty selection, −690 for a
    // selection of another tree or naming nodes this tree does not own (nothing marked).
    // Only the kind bits of the kinds (kZKTreeActionCreated … kZKTreeActionRevised) are read.
    int UpdateObjectsStampPrepare(const ZKTreeSel& selection, uint32_t kinds);
    // After the edit: unless inGroup (an action group still open), and when the root object has
    // stamps due, advances every flagged stamp of every object once and clears the flags. It
    // visits only the objects marked since the last publication.
    void UpdateObjectsStamp(bool inGroup);
    // Clears the stamp flags of every object, and the root's stamps due, without advancing any
    // stamp: also the flags of earlier edits of an open group.
    void UpdateObjectsStampCancel();
    // 0, or −698 "Tree \"%s\" bad coherency (Still temporary flags in object)", logged, when
    // some object of the tree still carries a stamp flag.
    int CheckObjectsFlags() const;
    // The debug form that the edits call after each edit: 0, checking nothing.
    int CheckObjectsFlagsDebug() const { return 0; }

    // Delivers the message to every object of the tree (its slot 19), parent before children,
    // children in order.
    void SendMessageToAllObjects(const ZKMessage& message);
    // The same from the node, the node's own object first; nothing for null or a node this tree
    // does not own. The nodes are taken when the delivery starts: one deleted by an object while
    // it listens is passed over, one added is not reached.
    void SendMessageToObjectChildren(ZKNode* node, const ZKMessage& message);
    // The same from the object's node; nothing for null or an object outside this tree.
    void SendMessageToObjectChildren(ZKObject* object, const ZKMessage& message);

    // One idle pass: with an empty tree or a root without object, the idle list is emptied.
    // Otherwise, when the root object says a wish changed (0x40), the list is rebuilt from the
    // objects that want idle calls (0x10), in identifier order; then every listed object that
    // still exists and still wants them gets its idle call (slot 18). When a listed node is
    // gone, the list is rebuilt on the next pass.
    void DoIdling() override;

private:
    // The tree's root object, or null.
    ZKObject* RootObject() const;
    // The identifiers of the nodes whose object wants idle calls, in identifier order.
    void RebuildIdleList();
    // Gives the node's object the stamp flags, listing the node when it had none; true.
    bool Flag(ZKNode* node, uint32_t flags);
    // Gives the flag to the object of the node and of each ancestor, up to the first that has it
    // already. Marking keeps every flagged object's ancestors flagged, so that one stops the
    // walk: marking many brothers walks up once. True when some object took the flag.
    bool MarkUp(ZKNode* first, uint32_t flag);
    // The parent's object is told that a child was revised, and every ancestor that something
    // below was. False when the parent is null or holds no object.
    bool MarkRevisedBelow(ZKNode* parent);
    // The parent's object is told that its children changed, and every ancestor that the
    // structure below changed. False when the parent is null or holds no object.
    bool MarkLinksBelow(ZKNode* parent);

    ZKTree* fTree;
    ZKNodeIDArray fIdleList;
    // The nodes whose objects took stamp flags since the last publication or cancel.
    ZKNodeIDArray fMarked;
};

#pragma once

#include <string>
#include <vector>

#include "tests/tree/TreeTestClasses.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeAllocator.h"
#include "tree/nodes/ZKNodeArray.h"

// The tree's test program registers the class system once (ClassSystemEnvironment.h) with
// CTestPoint and the classes of TreeTestClasses.h.

// Nodes made for a test from one allocator; every node still held is deleted with its object at
// the end.
class NodeForest {
public:
    NodeForest() = default;
    ~NodeForest();
    NodeForest(const NodeForest&) = delete;
    NodeForest& operator=(const NodeForest&) = delete;

    ZKNodeAllocator& allocator() { return fAllocator; }
    // A node of the identifier owning a new object of the class made from the arguments
    // (inserted whole: no double quotes), with TestContext(); kept for deletion. Folder and
    // Item give the name, which may hold blanks.
    ZKNode* Make(ZKNodeID id, ZKClassID cls, const char* args = "");
    ZKNode* Folder(ZKNodeID id, const char* name = "");
    ZKNode* Item(ZKNodeID id, const char* name = "");
    // Takes a node made elsewhere for deletion at the end.
    ZKNode* Keep(ZKNode* node);
    // Forgets a node deleted by the test.
    void Forget(const ZKNode* node);

private:
    // A node of the identifier owning the object, with TestContext(); kept for deletion. A
    // failure names what the object was made from.
    ZKNode* Adopt(ZKNodeID id, ZKObject* object, const char* made);

    ZKNodeAllocator fAllocator;
    std::vector<ZKNode*> fNodes;
};

// The structure and content of an array as text, to compare arrays read with those written:
// each node's identifier, link identifiers, class, name and, for items, the linked identifier.
std::string Describe(const ZKNodeArray& nodes);

// Expects of every node that the parent and last child it keeps are those that walking its
// brothers finds, and that its links check; what names the step in the failure messages.
void ExpectKeptLinksAsWalked(const std::vector<ZKNode*>& nodes, const std::string& what);

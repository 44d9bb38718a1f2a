#pragma once

#include "tree/nodes/ZKNodeID.h"

class ZKNode;
class ZKObject;
class ZKTree;

// A new node owning the object, linked at the target with the mode, as the tree's own: it takes
// the next identifier and joins the node array and the direct-access table. The test tools that
// grow trees use it; the tree's own edits are not involved. A failure is reported, the object
// deleted and null returned.
ZKNode* AddTreeNode(ZKTree& tree, ZKNode* target, ZKObject* object, ZKLinkMode mode);

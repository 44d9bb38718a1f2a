#pragma once

#include <functional>
#include <map>
#include <vector>

#include "kernel/files/ZKFile.h"
#include "objects/folders/ZKObjectFolderRoot.h"
#include "tests/kernel/MemoryStream.h"
#include "tests/tree/TreeTestClasses.h"
#include "tree/nodes/ZKNodeID.h"

class ZKNode;
class ZKTree;
class ZKTreeRenum;

// Trees of the tree's tests in their stored form, written from rows of nodes.

// The classes of their nodes: the root folder (made from arguments, it admits every class), the
// test folders and items.
inline constexpr ZKClassID kRoot = ZKObjectFolderRoot::_ClassID();
inline constexpr ZKClassID kFolder = CTestFolder::_ClassID();
inline constexpr ZKClassID kItem = CTestItem::_ClassID();

// One node of a stored tree: its identifier, its parent's (0: not linked), its object's class
// and creation arguments.
struct Row {
    ZKNodeID id;
    ZKNodeID parent;
    ZKClassID cls;
    const char* args = "";
};

// Changes the nodes, by identifier, before they are written.
using Edit = std::function<void(std::map<ZKNodeID, ZKNode*>& nodes)>;

// The "ARND" bytes of the rows' nodes in row order, each linked as the last child of its parent;
// edit changes the nodes before they are written.
MemoryStream::Bytes StoredTree(const std::vector<Row>& rows,
                               unsigned int order = kZKFileLittleEndian, const Edit& edit = {});

// The tree's load of the bytes (InitFromBinFile): its status.
int Load(ZKTree& tree, const MemoryStream::Bytes& bytes, ZKTreeRenum* renum = nullptr,
         unsigned int order = kZKFileLittleEndian);

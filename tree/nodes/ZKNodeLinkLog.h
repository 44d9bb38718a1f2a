#pragma once

#include <cstdint>
#include <vector>

class ZKNode;

// What happened to a parent's children in one change that ZKNode::ChildLinkChanges counts.
enum class ZKNodeLinkKind : uint8_t {
    // The node was put among the parent's children (by ZKNode::Link, or by a node array that
    // linked a saved sub-tree back to the parent).
    kLinked,
    // The node was taken from the parent's children (ZKNode::Unlink).
    kUnlinked,
    // The parent's children were relinked in a way the log does not itemise (the linking
    // primitives, a node array's own links): a cache of the children must read them anew.
    kRelinked,
};

// One logged change; node is null for kRelinked. Neither pointer is to be read unless the caller
// knows the node alive: a node unlinked may have been deleted since.
struct ZKNodeLinkChange {
    const ZKNode* parent;
    const ZKNode* node;
    ZKNodeLinkKind kind;
};

// How many of the last changes a log keeps.
inline constexpr unsigned int kZKNodeLinkLogSize = 1024;

// The log of the changes of the children of one tree's nodes, so that a cache of one node's
// children (the symbol layers' hit index) can follow them one by one rather than read them all
// again: every change that ZKNode::ChildLinkChanges counts on a parent is logged, in order, in
// the log of the parent's allocator (ZKNode::LinkLog), under a number that Count gives.
//
// Each tree has its own, as it has its own allocator, and it is written and read where the
// tree's nodes are, on the thread that edits that tree: a change is never read half written, and
// the changes of other trees (a pasteboard, a history, a document loading on a worker thread)
// neither enter it nor push a tree's own changes out of it.
class ZKNodeLinkLog {
public:
    // The number of changes logged so far.
    uint64_t Count() const { return fCount; }
    // Appends the changes from number first up to last, excluded (values of Count), in order;
    // false, nothing appended, when they are not all among the last kZKNodeLinkLogSize.
    bool GetChanges(uint64_t first, uint64_t last, std::vector<ZKNodeLinkChange>* changes) const;
    // Logs one change (for the node and the node arrays, which also count it on the parent).
    void Log(const ZKNode* parent, const ZKNode* node, ZKNodeLinkKind kind);

private:
    // Change n is at n modulo kZKNodeLinkLogSize. The ring grows as changes come, so that a tree
    // that is hardly edited (a library, a pasteboard) does not pay for all of it.
    std::vector<ZKNodeLinkChange> fChanges;
    uint64_t fCount = 0;
};

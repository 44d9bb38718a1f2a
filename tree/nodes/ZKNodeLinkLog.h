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

// The log of the changes of every node's children in the process, so that a cache of one node's
// children (the symbol layers' hit index) can follow them one by one rather than read them all
// again: every change that ZKNode::ChildLinkChanges counts is logged, in order, under a number
// that ZKNodeGetLinkChangeCount gives.
//
// How many of the last changes the log keeps.
inline constexpr unsigned int kZKNodeLinkLogSize = 1024;

// The number of changes logged in the process so far. Safe from any thread.
uint64_t ZKNodeGetLinkChangeCount();
// Appends the changes from number first up to last, excluded (values of
// ZKNodeGetLinkChangeCount), in order; false, nothing appended, when they are not all among the
// last kZKNodeLinkLogSize. Changes made on other threads meanwhile may be missed, as reading
// those children would race anyway.
bool ZKNodeGetLinkChanges(uint64_t first, uint64_t last, std::vector<ZKNodeLinkChange>* changes);
// Logs one change (for the node and the node arrays, which also count it on the parent).
void ZKNodeLogLinkChange(const ZKNode* parent, const ZKNode* node, ZKNodeLinkKind kind);

#pragma once

#include <cstdint>
#include <vector>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGRect.h"
#include "tests/graphics/DrawingProbe.h"
#include "tree/nodes/ZKNode.h"
#include "tree/nodes/ZKNodeAllocator.h"

class ZKObject;

// Each coordinate of the rectangle within 1e-9 of the expected one.
void ExpectNear(const ZGRect& actual, const ZGRect& expected);

// The last bytes of a record: the levels of the most derived classes.
std::vector<uint8_t> RecordTail(const std::vector<uint8_t>& record, size_t size);

// The brush record followed by the pen record, in the byte order (1 big-endian, 2 little-endian):
// what a vector symbol's level holds before its reserved bytes.
std::vector<uint8_t> BrushAndPenRecords(const ZGBrush& brush, const ZGPen& pen, unsigned int order);

// The columns of row y whose pixel is not transparent, from left to right.
std::vector<int> LitColumns(const DrawingProbe& probe, int y);
// The rows of column x whose pixel is not transparent, from bottom to top.
std::vector<int> LitRows(const DrawingProbe& probe, int x);
// Whether a pixel of that colour lies within the distance (in pixels, on both axes) of (x, y).
bool ColourNear(const DrawingProbe& probe, int x, int y, int distance, ZGColor colour);

// A parent node owning the object given (a test point by default), with child nodes added in
// order, all from one allocator; every node and its object is deleted at the end. Fresh node
// states are opened for every view client, so that children can be selected.
class ShapeTree {
public:
    explicit ShapeTree(ZKObject* parent = nullptr);
    ~ShapeTree();
    ShapeTree(const ShapeTree&) = delete;
    ShapeTree& operator=(const ShapeTree&) = delete;

    // A new last child node owning the object (null: a node owning nothing); the node.
    ZKNode* Add(ZKObject* object);
    ZKObject* Parent() const { return fParent->Object(); }

private:
    ZKNodeAllocator fAllocator;
    ZKNode* fParent = nullptr;
    std::vector<ZKNode*> fChildren;
};

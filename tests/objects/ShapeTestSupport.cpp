/*
 * Gives the shape tests tolerant rectangle checks, record bytes to compare with, searches for
 * painted pixels in a probe's bitmap, and a one-level tree of nodes. ShapeTree holds the allocator
 * its nodes come from, so it deletes them itself before its members go.
 */
#include "tests/objects/ShapeTestSupport.h"

#include <gtest/gtest.h>

#include "kernel/files/ZKFile.h"
#include "objects/plugin/ZKObject.h"
#include "tests/objects/TestClasses.h"

void ExpectNear(const ZGRect& actual, const ZGRect& expected) {
    constexpr double kTolerance = 1e-9;
    EXPECT_NEAR(actual.x0, expected.x0, kTolerance);
    EXPECT_NEAR(actual.y0, expected.y0, kTolerance);
    EXPECT_NEAR(actual.x1, expected.x1, kTolerance);
    EXPECT_NEAR(actual.y1, expected.y1, kTolerance);
}

std::vector<uint8_t> RecordTail(const std::vector<uint8_t>& record, size_t size) {
    // A record shorter than the size comes back whole, which also keeps the subtraction below
    // within the record. With ten bytes and a size of 4, bytes 6 to 9 are returned.
    if (record.size() < size) return record;
    return std::vector<uint8_t>(record.end() - static_cast<std::ptrdiff_t>(size), record.end());
}

std::vector<uint8_t> BrushAndPenRecords(const ZGBrush& brush, const ZGPen& pen,
                                        unsigned int order) {
    ZKFile file(kZKFileMemory);
    file.SetEndianness(order);
    EXPECT_EQ(file.CreateForReadWrite(), 0);
    EXPECT_EQ(brush.WriteToFile(file), 0);
    EXPECT_EQ(pen.WriteToFile(file), 0);
    const void* data = nullptr;
    unsigned long long size = 0;
    EXPECT_EQ(file.GetMemoryStreamDataPtr(&data, &size), 0);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

std::vector<int> LitColumns(const DrawingProbe& probe, int y) {
    std::vector<int> columns;
    for (int x = 0; x < static_cast<int>(probe.bitmap.GetWidth()); ++x) {
        // Any alpha above zero counts, so the faint pixels of a smoothed edge are listed too.
        if (probe.At(x, y).alpha != 0) columns.push_back(x);
    }
    return columns;
}

std::vector<int> LitRows(const DrawingProbe& probe, int x) {
    std::vector<int> rows;
    for (int y = 0; y < static_cast<int>(probe.bitmap.GetHeight()); ++y) {
        if (probe.At(x, y).alpha != 0) rows.push_back(y);
    }
    return rows;
}

bool ColourNear(const DrawingProbe& probe, int x, int y, int distance, ZGColor colour) {
    // Searches a square around the point: distance 1 at (5, 5) reads columns and rows 4 to 6, and
    // distance 0 only the pixel itself. The colour must match exactly; only the position has
    // leeway.
    for (int dx = -distance; dx <= distance; ++dx) {
        for (int dy = -distance; dy <= distance; ++dy) {
            if (probe.At(x + dx, y + dy) == colour) return true;
        }
    }
    return false;
}

namespace {

void DeleteNode(ZKNode* node) {
    // The object is detached first, so the node no longer owns it when the node is deleted.
    ZKClass::DeleteObject(node->DetachOwnedObject());
    delete node;
}

}  // namespace

// The allocator is declared before fParent and is therefore ready when this initialiser uses it.
ShapeTree::ShapeTree(ZKObject* parent)
    : fParent(ZKNode::NewNodeWithObject(fAllocator, nullptr, 1,
                                        parent != nullptr ? parent : ZKNew<CTestPoint>(nullptr))) {
    EXPECT_NE(fParent, nullptr);
}

ShapeTree::~ShapeTree() {
    // Children go from last to first and the parent after them, all while fAllocator still exists,
    // since members are destroyed only after this body.
    for (size_t i = fChildren.size(); i > 0; --i) DeleteNode(fChildren[i - 1]);
    DeleteNode(fParent);
}

ZKNode* ShapeTree::Add(ZKObject* object) {
    // The parent has identifier 1, so the first child gets 2 and the next 3.
    const auto id = static_cast<ZKNodeID>(fChildren.size() + 2);
    // Without an object the node is constructed directly, in the same allocator, with no object to
    // own.
    ZKNode* node = object != nullptr ? ZKNode::NewNodeWithObject(fAllocator, nullptr, id, object)
                                     : new (&fAllocator) ZKNode(&fAllocator, nullptr, id, nullptr);
    EXPECT_NE(node, nullptr);
    fParent->Link(node, kZKLinkModeLastChild);
    fChildren.push_back(node);
    return node;
}

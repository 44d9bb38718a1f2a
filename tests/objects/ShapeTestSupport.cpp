#include "tests/objects/ShapeTestSupport.h"

#include <gtest/gtest.h>

void ExpectNear(const ZGRect& actual, const ZGRect& expected) {
    constexpr double kTolerance = 1e-9;
    EXPECT_NEAR(actual.x0, expected.x0, kTolerance);
    EXPECT_NEAR(actual.y0, expected.y0, kTolerance);
    EXPECT_NEAR(actual.x1, expected.x1, kTolerance);
    EXPECT_NEAR(actual.y1, expected.y1, kTolerance);
}

std::vector<uint8_t> RecordTail(const std::vector<uint8_t>& record, size_t size) {
    if (record.size() < size) return record;
    return std::vector<uint8_t>(record.end() - static_cast<std::ptrdiff_t>(size), record.end());
}

std::vector<int> LitColumns(const DrawingProbe& probe, int y) {
    std::vector<int> columns;
    for (int x = 0; x < static_cast<int>(probe.bitmap.GetWidth()); ++x) {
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
    for (int dx = -distance; dx <= distance; ++dx) {
        for (int dy = -distance; dy <= distance; ++dy) {
            if (probe.At(x + dx, y + dy) == colour) return true;
        }
    }
    return false;
}

#pragma once

#include <cstdint>

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/plugin/ZKClassID.h"

class ZKNode;

// The handles of a rectangle, named by the edges they move; 0 is the body (no handle).
using ZKFindZone = uint32_t;
inline constexpr ZKFindZone kZKFindZoneBody = 0;
inline constexpr ZKFindZone kZKFindZoneTop = 0x1;     // moves y1
inline constexpr ZKFindZone kZKFindZoneRight = 0x2;   // moves x1
inline constexpr ZKFindZone kZKFindZoneBottom = 0x4;  // moves y0
inline constexpr ZKFindZone kZKFindZoneLeft = 0x8;    // moves x0
// A marker's frequency line.
inline constexpr ZKFindZone kZKFindZoneFrequency = 16;

// The eight handles of a symbol, in the order in which they are drawn and hit-tested: the middle
// of the left edge, then counter-clockwise round the rectangle (y up) to the top-left corner.
inline constexpr unsigned int kZKHandleCount = 8;
inline constexpr ZKFindZone kZKHandleZones[kZKHandleCount] = {
    kZKFindZoneLeft,   kZKFindZoneLeft | kZKFindZoneBottom,
    kZKFindZoneBottom, kZKFindZoneRight | kZKFindZoneBottom,
    kZKFindZoneRight,  kZKFindZoneRight | kZKFindZoneTop,
    kZKFindZoneTop,    kZKFindZoneLeft | kZKFindZoneTop,
};

// The point of a handle of r: x0 for the left edge, x1 for the right one, else the middle;
// likewise y0 for the bottom, y1 for the top.
ZGPoint ZKFindZoneHandlePoint(const ZGRect& r, ZKFindZone zone);
// The eight handle points of r in the order of kZKHandleZones.
ZGPointArray ZKFindZoneHandlePoints(const ZGRect& r);
// The zone of the first handle (in that order) whose horizontal and vertical distances to p are
// both within the tolerance; the body (0) when none is.
ZKFindZone ZKFindZoneOfPoint(const ZGPoint& p, const ZGRect& r, double tolerance);

// What a hit test looks for.
inline constexpr int32_t kZKFindModeAll = 0;
inline constexpr int32_t kZKFindModeSelected = 1;
inline constexpr int32_t kZKFindModeSelectedFirst = 2;
// Selected shapes only, and for symbols only a hit on a handle.
inline constexpr int32_t kZKFindModeSelectedHandles = 3;
// As kZKFindModeSelectedHandles first, then every shape.
inline constexpr int32_t kZKFindModeSelectedHandlesFirst = 4;

// The record a view fills and hands to the hit tests of the layers and their shapes. The tests
// clear the two results first and fill them only on a hit.
struct ZKFindParam {
    // The point looked for, in map units.
    ZGPoint point;
    // The reach of a hit, in view units (after the caller's map-to-view transform).
    double tolerance = 0.0;
    int32_t mode = kZKFindModeAll;
    // The view whose selection and visibility state count.
    ZKNSClientID client = kZKNullNSClientID;
    // The node of the shape found, not owned; null when none.
    ZKNode* node = nullptr;
    // The handle hit; the body (0) otherwise.
    ZKFindZone zone = kZKFindZoneBody;
};

#pragma once

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"

class ZGPath;

// The back end of the graphics library over the native 2-D layer: the display scale, and the
// measurements of a path's native element list.
class ZGGraphicsLow {
public:
    // The main screen's backing scale factor as the installed provider answers it; 1 without one
    // (see ZGDisplayScale.h).
    static double ZGGetMainScreenDisplayScale();

    // The path's box in absolute coordinates. With flattened false every point of the native path
    // counts, curve control points included; with flattened true curves count by their true
    // extent. An empty path gives the rectangle of no size at its origin.
    static ZGRect ZGPathGetBoundingBox(const ZGPath& path, bool flattened);

    // Whether the outline passes within the tolerance of the point, distances being measured after
    // mapping both the point (taken relative to the path's origin) and the outline through t: a
    // tolerance in pixels works with a map-to-pixel transform. Curves count as 8 chords each; a
    // close counts as the line back to its subpath's start, a move as nothing. A tolerance of 0 or
    // less (or NaN) asks for the point to lie exactly on the outline. False for an empty path.
    static bool ZGPathIsPointOnPath(const ZGPath& path, const ZGPoint& point, double tolerance,
                                    const ZGAffineTransform& t);
};

#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/low/ZGBrushFillMode.h"
#include "graphics/low/ZGNativeGeometry.h"
#include "kernel/containers/ZTArray.h"

// The kinds of element of a native path.
enum class ZGNativePathElementType : uint8_t {
    kMoveTo,        // starts a subpath at points[0]
    kLineTo,        // a line to points[0]
    kQuadCurveTo,   // a quadratic curve with control points[0] to points[1]
    kCubicCurveTo,  // a cubic curve with controls points[0] and points[1] to points[2]
    kCloseSubpath,  // a line back to the subpath's start; no points
};

// One element; the points it does not use are zero.
struct ZGNativePathElement {
    ZGNativePathElementType type = ZGNativePathElementType::kMoveTo;
    ZGNativePoint points[3];

    // The number of points the type uses (0 to 3).
    uint32_t PointCount() const;
    // The point the element ends at; meaningless for kCloseSubpath.
    ZGNativePoint EndPoint() const;

    friend bool operator==(const ZGNativePathElement&, const ZGNativePathElement&) = default;
};

// How closely ZGNativePath::ContainsPoint follows a curve: to within about this fraction of the
// curve's size (the longer side of the box around its end and control points).
inline constexpr double kZGNativePathFlatness = 1.0 / 4096.0;

// The path that the graphics library draws and measures: a list of subpaths made of move, line,
// quadratic, cubic and close elements, in doubles. The drawing back end turns it into the
// platform's own path only when it draws.
//
// The list stays well formed: every line or curve follows a point. A line or curve added without a
// current point starts a subpath instead (a line becomes a move to its end; a curve is preceded by
// a move to its first control point); one added right after a close starts a new subpath at the
// closed subpath's start. A move right after a move replaces it, and a close without a current
// point or right after a close is dropped.
class ZGNativePath {
public:
    ZGNativePath() = default;

    // Whether the path has no elements.
    bool IsEmpty() const { return fElements.empty(); }
    // The elements, in order.
    const ZTArray<ZGNativePathElement>& Elements() const { return fElements; }
    // Whether a line or curve would start from a point (there is an element).
    bool HasCurrentPoint() const { return !fElements.empty(); }
    // The end of the last element, the subpath's start after a close; (0, 0) when empty.
    ZGNativePoint CurrentPoint() const { return fCurrent; }

    void MoveTo(ZGNativePoint p);
    void LineTo(ZGNativePoint p);
    void QuadCurveTo(ZGNativePoint control, ZGNativePoint end);
    void CubicCurveTo(ZGNativePoint control1, ZGNativePoint control2, ZGNativePoint end);
    void CloseSubpath();
    // The closed polygon through count points: what MoveTo(points[0]), LineTo for each further
    // point and CloseSubpath add, appended in one pass (outlines of thousands of points are built
    // this way). Nothing for no points.
    void AddPolygon(const ZGNativePoint* points, size_t count);

    // The tangent arc: a line from the current point to where a circle of the radius touches the
    // line current point → p1, then the arc of that circle (less than half a turn) to where it
    // touches the line p1 → p2. A line to p1 when the radius is not positive or the three points
    // are collinear (two of them equal included); a move to p1 without a current point.
    void AddArcToPoint(ZGNativePoint p1, ZGNativePoint p2, double radius);

    // The arc of the ellipse centre + (rx·cos θ, ry·sin θ) from θ = startAngle over sweep
    // (counter-clockwise when sweep >= 0), in cubic pieces of at most a quarter turn each. A line
    // joins the current point to the arc's start (a move starts a subpath there when the path has
    // no current point). With rx or ry 0 the ellipse is a segment and the arc is drawn as lines
    // along it, through its turning points. A sweep beyond two turns keeps its end point and
    // turns between one and two times. Nothing is added when a number is not finite.
    void AddEllipticalArc(ZGNativePoint centre, double rx, double ry, double startAngle,
                          double sweep);

    // Appends every element of other, each point mapped through t, under the rules above.
    void AddPath(const ZGNativePath& other, const ZGNativeAffineTransform& t);
    // Maps every point through t, in place.
    void Transform(const ZGNativeAffineTransform& t);
    // Becomes a copy of other with every point mapped through t, made in one pass over other's
    // elements; an empty path takes exactly the room they need.
    void AssignTransformed(const ZGNativePath& other, const ZGNativeAffineTransform& t);

    // The box of every point of every element, control points included; (0, 0, 0, 0) when empty.
    ZGNativeRect GetBoundingBox() const;

    // Whether p lies inside the area the path fills: every subpath taken as closed, curves
    // flattened to within kZGNativePathFlatness of their size, then the crossings counted by the
    // even-odd rule (kZGBrushFillModeEvenOdd) or the non-zero winding rule (any other mode). A
    // point on the outline may go either way.
    bool ContainsPoint(ZGNativePoint p, ZGBrushFillMode mode) const;

private:
    void Append(ZGNativePathElementType type, ZGNativePoint p0 = {}, ZGNativePoint p1 = {},
                ZGNativePoint p2 = {});
    // Makes sure a line or curve has a point to start from; first is the point to start from
    // when there is none.
    void PrepareSegment(ZGNativePoint first);
    // Cubic pieces of the unit-circle arc mapped by (rx, ry) and centre, from the current point.
    void AppendArcCurves(ZGNativePoint centre, double rx, double ry, double startAngle,
                         double sweep);

    ZTArray<ZGNativePathElement> fElements;
    ZGNativePoint fSubpathStart;
    ZGNativePoint fCurrent;
};

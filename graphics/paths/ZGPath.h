#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "graphics/low/ZGBrushFillMode.h"
#include "graphics/low/ZGNativePath.h"
#include "graphics/low/ZGTextAlignment.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringEncoding.h"

class ZGFont;

// The vector path of the graphics library: the outline of every shape, symbol, marker, tick, clip
// and glyph run that is drawn or hit-tested. Its native path holds every point relative to the
// path's origin, the anchor point of the first element added (each operation names its anchor);
// every operation takes and gives absolute coordinates. Both bounding boxes are cached until the
// next change.
//
// Every point argument is absolute. Adding elements, closing, transforming and
// NativePathToModify invalidate the cached boxes.
class ZGPath {
public:
    // An empty path without origin.
    ZGPath() = default;
    ZGPath(const ZGPath& other) = default;
    // A copy of native (an empty path when null) whose points are taken as relative to origin.
    ZGPath(const ZGNativePath* native, const ZGPoint& origin);
    ZGPath& operator=(const ZGPath& other);
    ~ZGPath() = default;

    // Takes other's elements, origin, cached boxes and name; nothing for self-assignment.
    void Assign(const ZGPath& other);
    // Back to an empty path without origin, boxes zero and name empty.
    void Clear();
    // Whether the native path has no elements.
    bool IsEmpty() const { return fNative.IsEmpty(); }

    // The elements, relative to the origin.
    const ZGNativePath& NativePath() const { return fNative; }
    // The elements for direct changes by the caller, whose points must be relative to the origin;
    // the cached boxes are invalidated.
    ZGNativePath* NativePathToModify();
    // Whether the origin has been set.
    bool HasOrigin() const { return (fFlags & kOriginSet) != 0; }
    // The absolute position of the native path's (0, 0); (0, 0) until set.
    const ZGPoint& Origin() const { return fOrigin; }
    // Sets the origin to p when it is not set yet; nothing else.
    void UpdateOrigin(const ZGPoint& p);

    // Text carried with the path; no path operation reads it.
    const ZKString& Name() const { return fName; }
    void SetName(const ZKString& name) { fName = name; }

    // Single elements.
    // Anchor p: starts a subpath at p.
    void StartSubPath(const ZGPoint& p);
    // Anchor p: a line to p.
    void AddLine(const ZGPoint& p);
    // Anchor end: a quadratic curve.
    void AddQuadBezier(const ZGPoint& control, const ZGPoint& end);
    // Anchor end: a cubic curve.
    void AddCubicBezier(const ZGPoint& control1, const ZGPoint& control2, const ZGPoint& end);
    // Closes the current subpath.
    void CloseSubPath();
    // Anchor a: the segment a–b as a subpath of its own.
    void AddSegment(const ZGPoint& a, const ZGPoint& b);
    // Anchor p1: the tangent arc of ZGNativePath::AddArcToPoint from the current point (a straight
    // line to p1 when the points are collinear or the radius is not positive; a new subpath at p1
    // when the path is empty).
    void AddArc(const ZGPoint& p1, const ZGPoint& p2, double radius);
    // Anchor: the arc's start point centre + (radii.width·cos startAngle, radii.height·sin
    // startAngle). The elliptical arc of ZGNativePath::AddEllipticalArc (joined to the current
    // point by a line); a radius of 0 gives lines along the flat ellipse. Nothing is added when a
    // number is not finite.
    void AddArc(const ZGPoint& centre, const ZGSize& radii, double startAngle, double sweep);
    // The same with radii (radius, radius).
    void AddArc(const ZGPoint& centre, double radius, double startAngle, double sweep);
    // The same with the centre and half sizes of r.
    void AddArc(const ZGRect& r, double startAngle, double sweep);

    // Point lists; each needs a minimum number of points and otherwise adds nothing (the origin
    // stays unset). Anchor: the first point. The first point is moved to (empty path) or joined by
    // a line (otherwise); then a new subpath starts there. closed closes it at the end.
    // At least 2 points: lines through them.
    void AddLines(const ZGPointArray& points, bool closed);
    // At least 3 points: quadratic curves with controls 1, 3, 5 … and ends 2, 4, 6 …; an unpaired
    // last point is ignored.
    void AddQuadBeziers(const ZGPointArray& points, bool closed);
    // At least 4 points: cubic curves with controls (1, 2), (4, 5) … and ends 3, 6 …; points left
    // over are ignored.
    void AddCubicBeziers(const ZGPointArray& points, bool closed);
    // A smooth curve through all points (at least 2): one cubic per pair of neighbours, whose
    // controls lie a third of the tension along the line between each point's neighbours (the
    // list wraps around when closed; an open end uses itself as its missing neighbour). A tension
    // of 0.05 or less (or NaN) gives AddLines.
    void AddSplineCurves(const ZGPointArray& points, double tension, bool closed);

    // Shapes: normalise first swaps coordinates so that x0 <= x1 and y0 <= y1. Anchor (x0, y0).
    // A closed subpath from (x0, y0) counter-clockwise: (x1, y0), (x1, y1), (x0, y1).
    void AddRect(const ZGRect& r, bool normalise);
    // One rectangle subpath per rectangle; anchor the first rectangle's (x0, y0).
    void AddRects(const ZGRectArray& rects, bool normalise);
    // A closed counter-clockwise subpath with corners rounded to the radius
    // min(width, height) × clamp(radiusFactor, 0, 1) × 0.5, starting at the middle of the right
    // edge. A factor of 0.02 or less (or NaN), or a rectangle without width or height, gives
    // AddRect.
    void AddRoundedRect(const ZGRect& r, double radiusFactor, bool normalise);
    // The inscribed ellipse, a closed counter-clockwise subpath of four cubic quarter arcs from the
    // middle of the right edge.
    void AddEllipseInRect(const ZGRect& r, bool normalise);
    // Anchor at: the glyph outlines of the text (Mac Roman, one glyph per character), its first
    // baseline starting at at, each line aligned left, centred or right at at.x by its ink (see
    // ZGGraphicsLow::ZGPathAddUText). False, and nothing added, for an empty text or an invalid
    // font.
    bool AddText(const ZKString& text, const ZGFont& font, const ZGPoint& at,
                 ZGTextAlignment alignment);
    // The same for UTF-16 text.
    bool AddUText(const ZKUniStringArray& text, const ZGFont& font, const ZGPoint& at,
                  ZGTextAlignment alignment);

    // Other paths.
    // Appends other's elements so that they keep their absolute positions; a path without origin
    // takes other's. Nothing when other is empty.
    void AddPath(const ZGPath& other);
    // Appends other's elements so that every absolute point q of other lands at t(q); a path
    // without origin takes t(other's origin). Nothing when other is empty.
    void AddPath(const ZGPath& other, const ZGAffineTransform& t);

    // Maps the path through t: the origin moves to t(origin) and the stored points go through t's
    // linear part. Nothing for an empty path.
    void ApplyTransform(const ZGAffineTransform& t);
    // Scales and moves the path so that its bounding box fills bounds; with keepAspect the box
    // keeps its proportions and is centred in bounds along the other axis. A path whose box has no
    // width or no height is left as it is.
    void PutInBounds(const ZGRect& bounds, bool keepAspect);

    // kZGNullRect for an empty path; otherwise the box of every point, curve control points
    // included, in absolute coordinates. Computed once per change.
    const ZGRect& GetBoundingBox() const;
    // The same as GetBoundingBox.
    const ZGRect& Precompute() const;
    // kZGNullRect for an empty path; otherwise the box of the curves' true extent. Computed once
    // per change.
    const ZGRect& GetFlattenedBoundingBox() const;
    // Whether p lies within the tolerance of the outline, both mapped through t (the identity when
    // null); see ZGGraphicsLow::ZGPathIsPointOnPath. False for an empty path.
    bool IsPointOnPath(const ZGPoint& p, double tolerance, const ZGAffineTransform* t) const;
    // Whether p lies in the area the path fills by the fill mode (0 even-odd, else non-zero
    // winding). False for an empty path.
    bool IsPointInPath(const ZGPoint& p, ZGBrushFillMode mode) const;

private:
    static constexpr uint32_t kOriginSet = 1;
    static constexpr uint32_t kBoxValid = 2;
    static constexpr uint32_t kFlatBoxValid = 4;

    // Sets the origin to the anchor when unset and invalidates the boxes: the start of every
    // operation that adds elements.
    void Anchor(const ZGPoint& anchor);
    void Invalidate() { fFlags &= ~(kBoxValid | kFlatBoxValid); }
    // kZGNullRect for an empty path, else the (flattened) box, computed when not valid.
    const ZGRect& CachedBox(bool flattened) const;
    // p relative to the origin, as the native path stores it.
    ZGNativePoint Relative(const ZGPoint& p) const;
    // The first point of a point list: moved to (empty path) or joined, then a new subpath.
    void BeginPointList(const ZGPoint& first);
    // A point list of lines (degree 1), quadratic (2) or cubic (3) curves: see AddLines.
    void AddPieces(const ZGPointArray& points, size_t degree, bool closed);
    // A subpath along the rectangle's edges, taken as given.
    void AppendRect(const ZGRect& r);

    ZGNativePath fNative;
    mutable uint32_t fFlags = 0;
    ZGPoint fOrigin;
    mutable ZGRect fBoundingBox;
    mutable ZGRect fFlattenedBoundingBox;
    ZKString fName;
};

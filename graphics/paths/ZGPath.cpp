/*
 * Builds, places and measures an outline whose points are stored relative to one origin. An adding
 * operation first fixes the origin if there is none and marks the cached boxes stale, then
 * converts its absolute points and appends them to the native path. That order matters, because
 * the conversion subtracts the origin. Once set, the origin changes only when the whole path is
 * transformed, assigned or cleared. Boxes are computed on demand by the low-level layer and kept
 * until a flag bit is dropped.
 */
#include "graphics/paths/ZGPath.h"

#include <algorithm>
#include <cmath>

#include "graphics/geometry/ZGGeometry.h"
#include "graphics/low/ZGGraphicsLow.h"

namespace {

// Spline tensions up to this give straight lines.
constexpr double kStraightSplineTension = 0.05;
// Corner factors up to this give square corners.
constexpr double kSquareCornerFactor = 0.02;

ZGPoint Centre(const ZGRect& r) {
    return ZGPoint{(r.x0 + r.x1) / 2.0, (r.y0 + r.y1) / 2.0};
}

}  // namespace

// The origin counts as set even when native is null, so the first element added later does not
// replace it. Both box bits start clear.
ZGPath::ZGPath(const ZGNativePath* native, const ZGPoint& origin)
    : fFlags(kOriginSet), fOrigin(origin) {
    if (native != nullptr) fNative = *native;
}

ZGPath& ZGPath::operator=(const ZGPath& other) {
    Assign(other);
    return *this;
}

void ZGPath::Assign(const ZGPath& other) {
    if (this == &other) return;
    fNative = other.fNative;
    // The flags travel together with the origin and both boxes: a box valid in other is valid
    // here, and a stale one stays stale.
    fFlags = other.fFlags;
    fOrigin = other.fOrigin;
    fBoundingBox = other.fBoundingBox;
    fFlattenedBoundingBox = other.fFlattenedBoundingBox;
    fName = other.fName;
}

void ZGPath::Clear() {
    fNative = ZGNativePath();
    // Dropping the origin bit lets the next element added choose a new origin.
    fFlags = 0;
    fOrigin = kZGNullPoint;
    fBoundingBox = kZGNullRect;
    fFlattenedBoundingBox = kZGNullRect;
    fName.Clear();
}

// The boxes are marked stale once, at this call, so fetch the pointer again for changes made after
// a box has been read. No origin is set here either: if there is none, a later adding call sets
// one and thereby shifts the points already written.
ZGNativePath* ZGPath::NativePathToModify() {
    Invalidate();
    return &fNative;
}

void ZGPath::UpdateOrigin(const ZGPoint& p) {
    // Stored points depend on the origin, so replacing it here would move everything already in
    // the path.
    if (HasOrigin()) return;
    fOrigin = p;
    fFlags |= kOriginSet;
}

void ZGPath::Anchor(const ZGPoint& anchor) {
    UpdateOrigin(anchor);
    Invalidate();
}

// With the origin at (100, 50), the absolute point (130, 45) is stored as (30, -5). Call it only
// after the origin is settled, or the stored value refers to the wrong place.
ZGNativePoint ZGPath::Relative(const ZGPoint& p) const {
    return ZGNativePoint{p.x - fOrigin.x, p.y - fOrigin.y};
}

void ZGPath::StartSubPath(const ZGPoint& p) {
    Anchor(p);
    fNative.MoveTo(Relative(p));
}

void ZGPath::AddLine(const ZGPoint& p) {
    Anchor(p);
    fNative.LineTo(Relative(p));
}

void ZGPath::AddQuadBezier(const ZGPoint& control, const ZGPoint& end) {
    Anchor(end);
    fNative.QuadCurveTo(Relative(control), Relative(end));
}

void ZGPath::AddCubicBezier(const ZGPoint& control1, const ZGPoint& control2, const ZGPoint& end) {
    Anchor(end);
    fNative.CubicCurveTo(Relative(control1), Relative(control2), Relative(end));
}

// There is no point to anchor on, so unlike the adding operations this leaves an unset origin
// unset.
void ZGPath::CloseSubPath() {
    Invalidate();
    fNative.CloseSubpath();
}

void ZGPath::AddSegment(const ZGPoint& a, const ZGPoint& b) {
    Anchor(a);
    fNative.MoveTo(Relative(a));
    fNative.LineTo(Relative(b));
}

void ZGPath::AddArc(const ZGPoint& p1, const ZGPoint& p2, double radius) {
    Anchor(p1);
    fNative.AddArcToPoint(Relative(p1), Relative(p2), radius);
}

void ZGPath::AddArc(const ZGPoint& centre, const ZGSize& radii, double startAngle, double sweep) {
    // Angles are in radians, as std::cos takes them. Centre (10, 20), radii (4, 2) and angle 0
    // give the start (14, 20). A centre, radius or start angle that is not finite shows up in this
    // point, so below only the sweep needs a test of its own.
    const ZGPoint start{centre.x + radii.width * std::cos(startAngle),
                        centre.y + radii.height * std::sin(startAngle)};
    // A path whose origin were set from a non-finite anchor would lose every later point.
    if (!std::isfinite(start.x) || !std::isfinite(start.y) || !std::isfinite(sweep)) return;
    Anchor(start);
    fNative.AddEllipticalArc(Relative(centre), radii.width, radii.height, startAngle, sweep);
}

void ZGPath::AddArc(const ZGPoint& centre, double radius, double startAngle, double sweep) {
    AddArc(centre, ZGSize{radius, radius}, startAngle, sweep);
}

void ZGPath::AddArc(const ZGRect& r, double startAngle, double sweep) {
    AddArc(Centre(r), ZGSize{r.Width() / 2.0, r.Height() / 2.0}, startAngle, sweep);
}

void ZGPath::BeginPointList(const ZGPoint& first) {
    Anchor(first);
    const ZGNativePoint p = Relative(first);
    if (fNative.IsEmpty()) {
        fNative.MoveTo(p);
    } else {
        fNative.LineTo(p);
    }
}

void ZGPath::AddPieces(const ZGPointArray& points, size_t degree, bool closed) {
    // Tested before anchoring, so a list that is too short leaves the origin and the cached boxes
    // alone.
    if (points.size() < degree + 1) return;
    BeginPointList(points[0]);
    // The line that may have joined the first point belongs to the earlier subpath. This move
    // opens a new one, so that closing returns to points[0] and not to that earlier start.
    fNative.MoveTo(Relative(points[0]));
    // A piece ends at every degree-th point, after its degree − 1 control points.
    for (size_t i = degree; i < points.size(); i += degree) {
        const ZGNativePoint end = Relative(points[i]);
        if (degree == 1) {
            fNative.LineTo(end);
        } else if (degree == 2) {
            fNative.QuadCurveTo(Relative(points[i - 1]), end);
        } else {
            fNative.CubicCurveTo(Relative(points[i - 2]), Relative(points[i - 1]), end);
        }
    }
    if (closed) fNative.CloseSubpath();
}

void ZGPath::AddLines(const ZGPointArray& points, bool closed) {
    AddPieces(points, 1, closed);
}

void ZGPath::AddQuadBeziers(const ZGPointArray& points, bool closed) {
    AddPieces(points, 2, closed);
}

void ZGPath::AddCubicBeziers(const ZGPointArray& points, bool closed) {
    AddPieces(points, 3, closed);
}

void ZGPath::AddSplineCurves(const ZGPointArray& points, double tension, bool closed) {
    // The negated test also sends a NaN tension to straight lines.
    if (!(tension > kStraightSplineTension)) {
        AddLines(points, closed);
        return;
    }
    const size_t n = points.size();
    if (n < 2) return;
    // This sets the origin, so it must come before the first use of the control lambda, which
    // calls Relative.
    BeginPointList(points[0]);
    // The control point of point i with weight w: Pi + (Pnext − Pprev)·w/3.
    const auto control = [&](size_t i, double weight) {
        // A closed list wraps round to its other end; an open end stands in for its own missing
        // neighbour, which halves the span there.
        const size_t previous = i > 0 ? i - 1 : (closed ? n - 1 : 0);
        const size_t next = i + 1 < n ? i + 1 : (closed ? 0 : n - 1);
        const ZGPoint& p = points[i];
        return Relative(ZGPoint{p.x + (points[next].x - points[previous].x) * weight / 3.0,
                                p.y + (points[next].y - points[previous].y) * weight / 3.0});
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        // A piece leaves point i with a positive weight and reaches point i + 1 with a negative
        // one, so both controls at a point lie on one line and the curve passes without a kink.
        // For (0, 0), (30, 30), (60, 0) and tension 1, the middle point gets (10, 30) before it
        // and (50, 30) after it.
        fNative.CubicCurveTo(control(i, tension), control(i + 1, -tension),
                             Relative(points[i + 1]));
    }
    if (closed) {
        // The extra piece from the last point back to the first, with its controls taken from the
        // wrapped neighbours.
        fNative.CubicCurveTo(control(n - 1, tension), control(0, -tension), Relative(points[0]));
        fNative.CloseSubpath();
    }
}

// Neither sets the origin nor marks the boxes stale, so callers must call Anchor first.
void ZGPath::AppendRect(const ZGRect& r) {
    fNative.MoveTo(Relative({r.x0, r.y0}));
    fNative.LineTo(Relative({r.x1, r.y0}));
    fNative.LineTo(Relative({r.x1, r.y1}));
    fNative.LineTo(Relative({r.x0, r.y1}));
    fNative.CloseSubpath();
}

void ZGPath::AddRect(const ZGRect& r, bool normalise) {
    // Normalised before anchoring, so that a path without origin takes the corner that is actually
    // drawn first.
    const ZGRect rect = normalise ? r.Normalized() : r;
    Anchor({rect.x0, rect.y0});
    AppendRect(rect);
}

void ZGPath::AddRects(const ZGRectArray& rects, bool normalise) {
    // Only the first rectangle can set the origin; the later ones find it set and are stored
    // relative to it.
    for (const ZGRect& r : rects) AddRect(r, normalise);
}

void ZGPath::AddRoundedRect(const ZGRect& r, double radiusFactor, bool normalise) {
    const ZGRect rect = normalise ? r.Normalized() : r;
    // The radius comes from the sizes without their signs, so that an unnormalised rectangle is
    // rounded like its normalised twin (its subpath merely runs the other way).
    const double radius = std::min(std::fabs(rect.Width()), std::fabs(rect.Height())) *
                          std::clamp(radiusFactor, 0.0, 1.0) * 0.5;
    // A rectangle without width or height has no room for a corner: the arcs would divide by a
    // zero radius.
    if (!(radiusFactor > kSquareCornerFactor) || !(radius > 0.0) || !std::isfinite(radius)) {
        // The rectangle is already normalised if that was asked for, so false avoids doing it
        // twice.
        AddRect(rect, false);
        return;
    }
    Anchor({rect.x0, rect.y0});
    const ZGPoint middle = Centre(rect);
    fNative.MoveTo(Relative({rect.x1, middle.y}));
    // Each arc is tangent to the two edges meeting at its corner. The second point, the middle of
    // the next edge, only gives the direction; the straight stretch up to each arc comes from the
    // arc call itself.
    fNative.AddArcToPoint(Relative({rect.x1, rect.y1}), Relative({middle.x, rect.y1}), radius);
    fNative.AddArcToPoint(Relative({rect.x0, rect.y1}), Relative({rect.x0, middle.y}), radius);
    fNative.AddArcToPoint(Relative({rect.x0, rect.y0}), Relative({middle.x, rect.y0}), radius);
    fNative.AddArcToPoint(Relative({rect.x1, rect.y0}), Relative({rect.x1, middle.y}), radius);
    fNative.CloseSubpath();
}

void ZGPath::AddEllipseInRect(const ZGRect& r, bool normalise) {
    const ZGRect rect = normalise ? r.Normalized() : r;
    Anchor({rect.x0, rect.y0});
    const ZGPoint centre = Centre(rect);
    const double rx = rect.Width() / 2.0;
    // Moves to the point at angle 0, where the arc begins. Without it the arc would be joined by a
    // line to whatever the path held before.
    fNative.MoveTo(Relative({centre.x + rx, centre.y}));
    fNative.AddEllipticalArc(Relative(centre), rx, rect.Height() / 2.0, 0.0, k2Pi);
    fNative.CloseSubpath();
}

void ZGPath::AddPath(const ZGPath& other) {
    if (other.IsEmpty()) return;
    if (!HasOrigin()) UpdateOrigin(other.fOrigin);
    Invalidate();
    // The shift is the difference between the origins. If other's origin is x = 50 and this one's
    // is 20, a stored 5 becomes 35, and both stand for the absolute 55.
    fNative.AddPath(other.fNative,
                    ZGNativeAffineTransform{1.0, 0.0, 0.0, 1.0, other.fOrigin.x - fOrigin.x,
                                            other.fOrigin.y - fOrigin.y});
}

void ZGPath::AddPath(const ZGPath& other, const ZGAffineTransform& t) {
    if (other.IsEmpty()) return;
    // Since t is affine, t(origin + r) is t(origin) plus the linear part of t applied to r. So the
    // origin goes through all of t and the stored points through a, b, c, d only. Doubling an
    // origin x of 10 and a stored 3 gives 20 + 6 = 26, twice the absolute 13.
    const ZGPoint placedOrigin = ZGAffineTransformApply(t, other.fOrigin);
    UpdateOrigin(placedOrigin);
    Invalidate();
    fNative.AddPath(other.fNative,
                    ZGNativeAffineTransform{t.a, t.b, t.c, t.d, placedOrigin.x - fOrigin.x,
                                            placedOrigin.y - fOrigin.y});
}

void ZGPath::ApplyTransform(const ZGAffineTransform& t) {
    if (IsEmpty()) return;
    fOrigin = ZGAffineTransformApply(t, fOrigin);
    // The translation is zero because the moved origin already carries it; passing it here as well
    // would apply it twice.
    fNative.Transform(ZGNativeAffineTransform{t.a, t.b, t.c, t.d, 0.0, 0.0});
    Invalidate();
}

void ZGPath::PutInBounds(const ZGRect& bounds, bool keepAspect) {
    if (IsEmpty()) return;
    // This is the box with control points included, so a curved outline may stop short of the
    // edges of bounds.
    const ZGRect source = GetBoundingBox();
    ZGRect d = bounds;
    if (keepAspect) {
        const double aspectD = d.x0 != d.x1 ? d.Height() / d.Width() : 0.0;
        const double aspectS = source.x0 != source.x1 ? source.Height() / source.Width() : 0.0;
        // Bounds may run backwards on one axis. The sign keeps the direction of the axis being
        // recomputed, so a mirrored target stays mirrored.
        const double sign = aspectD < 0.0 ? -1.0 : 1.0;
        // The path is taller in proportion than bounds, so the height decides and the width
        // shrinks about its middle. A 10 by 20 box in 100 by 100 has aspect 2 against 1: half is
        // 100 × 0.5 / 2 = 25, so the width becomes 50 and both scales come out as 5.
        if (std::fabs(aspectS) > std::fabs(aspectD)) {
            const double middle = (d.x0 + d.x1) / 2.0;
            const double half = d.Height() * 0.5 * sign / aspectS;
            d.x0 = middle - half;
            d.x1 = middle + half;
        } else {
            const double middle = (d.y0 + d.y1) / 2.0;
            const double half = d.Width() * 0.5 * sign * aspectS;
            d.y0 = middle - half;
            d.y1 = middle + half;
        }
    }
    // Only a box with area can be fitted: a flat path would be scaled by a division by zero.
    if (source.Width() == 0.0 || source.Height() == 0.0) return;
    const double a = d.Width() / source.Width();
    const double dd = d.Height() / source.Height();
    // The translation is chosen so that the source corner (x0, y0) lands exactly on the corner
    // (x0, y0) of the target.
    ApplyTransform(ZGAffineTransform{a, 0.0, 0.0, dd, d.x0 - a * source.x0, d.y0 - dd * source.y0});
}

bool ZGPath::AddText(const ZKString& text, const ZGFont& font, const ZGPoint& at,
                     ZGTextAlignment alignment) {
    if (text.IsEmpty()) return false;
    // Converted to UTF-16 first, so that both kinds of text go through the same call.
    return AddUText(ZKUniStringFromAsciiString(text), font, at, alignment);
}

bool ZGPath::AddUText(const ZKUniStringArray& text, const ZGFont& font, const ZGPoint& at,
                      ZGTextAlignment alignment) {
    return ZGGraphicsLow::ZGPathAddUText(this, font, text, at, alignment);
}

// Although const, this writes the mutable box and its flag bit on the first call after a change.
// The result refers to the cached member, so copy it if the old box is needed after the path
// changes. An empty path returns before any flag is touched.
const ZGRect& ZGPath::CachedBox(bool flattened) const {
    if (IsEmpty()) return kZGNullRect;
    const uint32_t valid = flattened ? kFlatBoxValid : kBoxValid;
    ZGRect& box = flattened ? fFlattenedBoundingBox : fBoundingBox;
    if ((fFlags & valid) == 0) {
        box = ZGGraphicsLow::ZGPathGetBoundingBox(*this, flattened);
        // Set only after the box has been stored, and each box has its own bit, so asking for one
        // does not compute the other.
        fFlags |= valid;
    }
    return box;
}

const ZGRect& ZGPath::GetBoundingBox() const {
    return CachedBox(false);
}

// Calling this ahead of time fills the cache, so a later GetBoundingBox only reads it.
const ZGRect& ZGPath::Precompute() const {
    return CachedBox(false);
}

const ZGRect& ZGPath::GetFlattenedBoundingBox() const {
    return CachedBox(true);
}

bool ZGPath::IsPointOnPath(const ZGPoint& p, double tolerance, const ZGAffineTransform* t) const {
    if (IsEmpty()) return false;
    return ZGGraphicsLow::ZGPathIsPointOnPath(*this, p, tolerance,
                                              t != nullptr ? *t : kZGAffineTransformIdentity);
}

bool ZGPath::IsPointInPath(const ZGPoint& p, ZGBrushFillMode mode) const {
    if (IsEmpty()) return false;
    // The native path knows nothing of the origin, so the point must be made relative first.
    return fNative.ContainsPoint(Relative(p), mode);
}

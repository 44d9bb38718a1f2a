#include "graphics/low/ZGNativePath.h"

#include <algorithm>
#include <cmath>

#include "graphics/curves/ZGBezier.h"
#include "graphics/geometry/ZGGeometry.h"

namespace {

constexpr double kHalfPi = kPi / 2.0;
// Sweeps beyond this many radians are folded back (see AddEllipticalArc).
constexpr double kMaxSweep = 2.0 * k2Pi;
// Rounding slack when counting the quarter turns of a sweep, so that exactly π gives 2 pieces.
constexpr double kQuarterTurnSlack = 1e-9;
// Below this sine the three points of a tangent arc count as collinear.
constexpr double kCollinearSine = 1e-12;
// A degenerate arc of at most two turns has at most 5 turning points inside it.
constexpr int kMaxTurningPoints = 5;
// Curves are flattened for containment as if scaled to this size, at the finest sampling
// precision, whose tolerance (0.5 / kZGBezierMaxPrecision) is then kZGNativePathFlatness of it.
constexpr double kFlattenSize = 0.5 / kZGBezierMaxPrecision / kZGNativePathFlatness;

ZGPoint ToPoint(ZGNativePoint p) {
    return ZGPoint{p.x, p.y};
}

// Winding of the outline around one point, edge by edge (every subpath closed by the caller).
class WindingCounter {
public:
    explicit WindingCounter(ZGNativePoint p) : fPoint(p) {}

    void Edge(ZGNativePoint a, ZGNativePoint b) {
        const double side = (b.x - a.x) * (fPoint.y - a.y) - (fPoint.x - a.x) * (b.y - a.y);
        if (a.y <= fPoint.y) {
            if (b.y > fPoint.y && side > 0.0) ++fWinding;
        } else if (b.y <= fPoint.y && side < 0.0) {
            --fWinding;
        }
    }
    int Winding() const { return fWinding; }

private:
    ZGNativePoint fPoint;
    int fWinding = 0;
};

// Flattens one curve (2 or 3 control points after from) into edges for the counter, with a
// tolerance relative to the size of its control polygon.
class CurveFlattener {
public:
    void Flatten(WindingCounter* counter, ZGNativePoint from, const ZGNativePathElement& element) {
        const bool cubic = element.type == ZGNativePathElementType::kCubicCurveTo;
        const ZGNativePoint end = element.EndPoint();
        ZGPoint control[4] = {ToPoint(from), ToPoint(element.points[0]), ToPoint(element.points[1]),
                              ToPoint(element.points[2])};
        const ZGRect box = ZGGeometry::GetBoundingBox(control, cubic ? 4 : 3);
        const double size = std::max(box.Width(), box.Height());
        // A curve without extent, or one too large to scale, is taken as its chord.
        if (!(size > 0.0) || !std::isfinite(size)) {
            counter->Edge(from, end);
            return;
        }
        const double scale = kFlattenSize / size;
        for (ZGPoint& p : control) p = ZGPoint{(p.x - from.x) * scale, (p.y - from.y) * scale};
        fPoints.clear();
        if (cubic) {
            ZGBezierCubicAppendResampledAdaptive(&fPoints, control[0], control[1], control[2],
                                                 control[3], kZGBezierMaxPrecision, false);
        } else {
            ZGBezierQuadAppendResampledAdaptive(&fPoints, control[0], control[1], control[2],
                                                kZGBezierMaxPrecision, false);
        }
        fPoints.pop_back();  // the end point, taken exactly rather than scaled back
        ZGNativePoint previous = from;
        for (const ZGPoint& q : fPoints) {
            const ZGNativePoint p{from.x + q.x / scale, from.y + q.y / scale};
            counter->Edge(previous, p);
            previous = p;
        }
        counter->Edge(previous, end);
    }

private:
    ZGPointArray fPoints;
};

}  // namespace

uint32_t ZGNativePathElement::PointCount() const {
    switch (type) {
        case ZGNativePathElementType::kMoveTo:
        case ZGNativePathElementType::kLineTo:
            return 1;
        case ZGNativePathElementType::kQuadCurveTo:
            return 2;
        case ZGNativePathElementType::kCubicCurveTo:
            return 3;
        case ZGNativePathElementType::kCloseSubpath:
            return 0;
    }
    return 0;
}

ZGNativePoint ZGNativePathElement::EndPoint() const {
    const uint32_t count = PointCount();
    return count > 0 ? points[count - 1] : ZGNativePoint{};
}

void ZGNativePath::Append(ZGNativePathElementType type, ZGNativePoint p0, ZGNativePoint p1,
                          ZGNativePoint p2) {
    // Built where it is kept: an element put together on the stack and copied in was read back
    // in wider pieces than it was written in, which stalled every append.
    ZGNativePathElement& element = fElements.emplace_back();
    element.type = type;
    element.points[0] = p0;
    element.points[1] = p1;
    element.points[2] = p2;
    switch (type) {
        case ZGNativePathElementType::kMoveTo:
            fSubpathStart = p0;
            fCurrent = p0;
            break;
        case ZGNativePathElementType::kCloseSubpath:
            fCurrent = fSubpathStart;
            break;
        default:
            fCurrent = element.EndPoint();
            break;
    }
}

void ZGNativePath::PrepareSegment(ZGNativePoint first) {
    if (fElements.empty()) {
        MoveTo(first);
    } else if (fElements.back().type == ZGNativePathElementType::kCloseSubpath) {
        MoveTo(fSubpathStart);
    }
}

void ZGNativePath::MoveTo(ZGNativePoint p) {
    if (!fElements.empty() && fElements.back().type == ZGNativePathElementType::kMoveTo) {
        fElements.back().points[0] = p;
        fSubpathStart = p;
        fCurrent = p;
        return;
    }
    Append(ZGNativePathElementType::kMoveTo, p);
}

void ZGNativePath::LineTo(ZGNativePoint p) {
    if (fElements.empty()) {
        MoveTo(p);
        return;
    }
    PrepareSegment(p);
    Append(ZGNativePathElementType::kLineTo, p);
}

void ZGNativePath::QuadCurveTo(ZGNativePoint control, ZGNativePoint end) {
    PrepareSegment(control);
    Append(ZGNativePathElementType::kQuadCurveTo, control, end);
}

void ZGNativePath::CubicCurveTo(ZGNativePoint control1, ZGNativePoint control2, ZGNativePoint end) {
    PrepareSegment(control1);
    Append(ZGNativePathElementType::kCubicCurveTo, control1, control2, end);
}

void ZGNativePath::CloseSubpath() {
    if (fElements.empty() || fElements.back().type == ZGNativePathElementType::kCloseSubpath) {
        return;
    }
    Append(ZGNativePathElementType::kCloseSubpath);
}

void ZGNativePath::AddPolygon(const ZGNativePoint* points, size_t count) {
    if (points == nullptr || count == 0) return;
    // The move (which replaces a move left last), the lines and the close written in place, with
    // one check for room: calling MoveTo and LineTo for each point costs several times as much
    // as the element itself.
    const bool replace =
        !fElements.empty() && fElements.back().type == ZGNativePathElementType::kMoveTo;
    const size_t first = fElements.size() - (replace ? 1 : 0);
    fElements.resize(first + count + 1);
    ZGNativePathElement* out = fElements.data() + first;
    out->type = ZGNativePathElementType::kMoveTo;
    out->points[0] = points[0];
    ++out;
    for (size_t i = 1; i < count; ++i, ++out) {
        out->type = ZGNativePathElementType::kLineTo;
        out->points[0] = points[i];
    }
    out->type = ZGNativePathElementType::kCloseSubpath;
    fSubpathStart = points[0];
    fCurrent = points[0];
}

void ZGNativePath::AppendArcCurves(ZGNativePoint centre, double rx, double ry, double startAngle,
                                   double sweep) {
    if (sweep == 0.0) return;
    const int pieces =
        std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / kHalfPi - kQuarterTurnSlack)));
    const double step = sweep / pieces;
    // Length of the tangent handles of a unit-circle arc of this angle.
    const double handle = 4.0 / 3.0 * std::tan(step / 4.0);
    const auto map = [&](double x, double y) {
        return ZGNativePoint{centre.x + rx * x, centre.y + ry * y};
    };
    double cos0 = std::cos(startAngle);
    double sin0 = std::sin(startAngle);
    for (int i = 1; i <= pieces; ++i) {
        const double angle = i == pieces ? startAngle + sweep : startAngle + step * i;
        const double cos1 = std::cos(angle);
        const double sin1 = std::sin(angle);
        CubicCurveTo(map(cos0 - handle * sin0, sin0 + handle * cos0),
                     map(cos1 + handle * sin1, sin1 - handle * cos1), map(cos1, sin1));
        cos0 = cos1;
        sin0 = sin1;
    }
}

void ZGNativePath::AddArcToPoint(ZGNativePoint p1, ZGNativePoint p2, double radius) {
    if (fElements.empty()) {
        MoveTo(p1);
        return;
    }
    const ZGNativePoint p0 = fCurrent;
    const double l1 = std::hypot(p0.x - p1.x, p0.y - p1.y);
    const double l2 = std::hypot(p2.x - p1.x, p2.y - p1.y);
    if (!(radius > 0.0) || !(l1 > 0.0) || !(l2 > 0.0)) {
        LineTo(p1);
        return;
    }
    // Unit vectors from the corner p1 along both lines.
    const ZGNativePoint u1{(p0.x - p1.x) / l1, (p0.y - p1.y) / l1};
    const ZGNativePoint u2{(p2.x - p1.x) / l2, (p2.y - p1.y) / l2};
    const double sine = u1.x * u2.y - u1.y * u2.x;
    const double cosine = u1.x * u2.x + u1.y * u2.y;
    if (!(std::fabs(sine) >= kCollinearSine)) {
        LineTo(p1);
        return;
    }
    const double halfAngle = std::atan2(std::fabs(sine), cosine) / 2.0;
    const double reach = radius / std::tan(halfAngle);
    const ZGNativePoint t1{p1.x + u1.x * reach, p1.y + u1.y * reach};
    const ZGNativePoint t2{p1.x + u2.x * reach, p1.y + u2.y * reach};
    const double bisectorLength = std::hypot(u1.x + u2.x, u1.y + u2.y);
    const double toCentre = radius / std::sin(halfAngle) / bisectorLength;
    const ZGNativePoint centre{p1.x + (u1.x + u2.x) * toCentre, p1.y + (u1.y + u2.y) * toCentre};
    const double startAngle = std::atan2(t1.y - centre.y, t1.x - centre.x);
    const double endAngle = std::atan2(t2.y - centre.y, t2.x - centre.x);
    if (!(fCurrent == t1)) LineTo(t1);
    AppendArcCurves(centre, radius, radius, startAngle,
                    std::remainder(endAngle - startAngle, k2Pi));
}

void ZGNativePath::AddEllipticalArc(ZGNativePoint centre, double rx, double ry, double startAngle,
                                    double sweep) {
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(rx) ||
        !std::isfinite(ry) || !std::isfinite(startAngle) || !std::isfinite(sweep)) {
        return;
    }
    // More turns than two would only retrace the ellipse; the end point stays where it was.
    if (std::fabs(sweep) > kMaxSweep) {
        sweep = std::copysign(k2Pi + std::fmod(std::fabs(sweep), k2Pi), sweep);
    }
    const auto pointAt = [&](double angle) {
        return ZGNativePoint{centre.x + rx * std::cos(angle), centre.y + ry * std::sin(angle)};
    };
    const ZGNativePoint first = pointAt(startAngle);
    if (fElements.empty()) {
        MoveTo(first);
    } else if (!(fCurrent == first)) {
        LineTo(first);
    }
    if (rx != 0.0 && ry != 0.0) {
        AppendArcCurves(centre, rx, ry, startAngle, sweep);
        return;
    }
    // A flat ellipse is a segment: the arc runs along it, turning where the coordinate that still
    // moves (y = ry·sin θ when rx is 0, x = rx·cos θ otherwise) has its extremes.
    const double endAngle = startAngle + sweep;
    if (rx != 0.0 || ry != 0.0) {
        const double offset = rx == 0.0 ? kHalfPi : 0.0;
        const double direction = sweep >= 0.0 ? 1.0 : -1.0;
        double turn = sweep >= 0.0 ? std::floor((startAngle - offset) / kPi) + 1.0
                                   : std::ceil((startAngle - offset) / kPi) - 1.0;
        for (int i = 0; i < kMaxTurningPoints; ++i, turn += direction) {
            const double angle = offset + turn * kPi;
            if (!(direction * (endAngle - angle) > 0.0)) break;
            LineTo(pointAt(angle));
        }
    }
    const ZGNativePoint last = pointAt(endAngle);
    if (!(fCurrent == last)) LineTo(last);
}

void ZGNativePath::AddPath(const ZGNativePath& other, const ZGNativeAffineTransform& t) {
    // Appending a path to itself would walk the list while it grows.
    if (&other == this) {
        const ZGNativePath copy = other;
        AddPath(copy, t);
        return;
    }
    for (const ZGNativePathElement& element : other.fElements) {
        ZGNativePoint p[3];
        for (uint32_t i = 0; i < element.PointCount(); ++i) {
            p[i] = ZGNativePointApply(t, element.points[i]);
        }
        switch (element.type) {
            case ZGNativePathElementType::kMoveTo:
                MoveTo(p[0]);
                break;
            case ZGNativePathElementType::kLineTo:
                LineTo(p[0]);
                break;
            case ZGNativePathElementType::kQuadCurveTo:
                QuadCurveTo(p[0], p[1]);
                break;
            case ZGNativePathElementType::kCubicCurveTo:
                CubicCurveTo(p[0], p[1], p[2]);
                break;
            case ZGNativePathElementType::kCloseSubpath:
                CloseSubpath();
                break;
        }
    }
}

void ZGNativePath::Transform(const ZGNativeAffineTransform& t) {
    for (ZGNativePathElement& element : fElements) {
        const uint32_t count = element.PointCount();
        for (uint32_t i = 0; i < count; ++i) {
            element.points[i] = ZGNativePointApply(t, element.points[i]);
        }
    }
    fSubpathStart = ZGNativePointApply(t, fSubpathStart);
    fCurrent = ZGNativePointApply(t, fCurrent);
}

void ZGNativePath::AssignTransformed(const ZGNativePath& other, const ZGNativeAffineTransform& t) {
    if (&other == this) {
        Transform(t);
        return;
    }
    fElements.clear();
    fElements.reserve(other.fElements.size());
    for (const ZGNativePathElement& element : other.fElements) {
        ZGNativePathElement& out = fElements.emplace_back();
        out.type = element.type;
        const uint32_t count = element.PointCount();
        for (uint32_t i = 0; i < count; ++i) {
            out.points[i] = ZGNativePointApply(t, element.points[i]);
        }
    }
    fSubpathStart = ZGNativePointApply(t, other.fSubpathStart);
    fCurrent = ZGNativePointApply(t, other.fCurrent);
}

ZGNativeRect ZGNativePath::GetBoundingBox() const {
    if (fElements.empty()) return ZGNativeRect{};
    ZGNativePoint min = fElements.front().points[0];
    ZGNativePoint max = min;
    for (const ZGNativePathElement& element : fElements) {
        for (uint32_t i = 0; i < element.PointCount(); ++i) {
            const ZGNativePoint& p = element.points[i];
            min = ZGNativePoint{std::min(min.x, p.x), std::min(min.y, p.y)};
            max = ZGNativePoint{std::max(max.x, p.x), std::max(max.y, p.y)};
        }
    }
    return ZGNativeRect{min.x, min.y, max.x - min.x, max.y - min.y};
}

bool ZGNativePath::ContainsPoint(ZGNativePoint p, ZGBrushFillMode mode) const {
    WindingCounter counter(p);
    CurveFlattener flattener;
    ZGNativePoint start;
    ZGNativePoint current;
    bool open = false;
    for (const ZGNativePathElement& element : fElements) {
        switch (element.type) {
            case ZGNativePathElementType::kMoveTo:
                if (open) counter.Edge(current, start);
                start = current = element.points[0];
                open = true;
                break;
            case ZGNativePathElementType::kLineTo:
                counter.Edge(current, element.points[0]);
                current = element.points[0];
                break;
            case ZGNativePathElementType::kQuadCurveTo:
            case ZGNativePathElementType::kCubicCurveTo:
                flattener.Flatten(&counter, current, element);
                current = element.EndPoint();
                break;
            case ZGNativePathElementType::kCloseSubpath:
                counter.Edge(current, start);
                current = start;
                open = false;
                break;
        }
    }
    if (open) counter.Edge(current, start);
    return mode == kZGBrushFillModeEvenOdd ? (counter.Winding() & 1) != 0 : counter.Winding() != 0;
}

/*
 * Places rotated rectangles and tests them for overlap, and finds where a ray from a centre leaves
 * its box. Angles of rotation are normalised first, and exactly 0 takes a shortcut without sine or
 * cosine. The corners written by ZGRectRotatedGetTrapezoid feed both the bounding box and the
 * overlap test. No state is kept between calls.
 */
#include "graphics/geometry/ZGRectRotated.h"

#include <algorithm>
#include <cmath>

#include "graphics/geometry/ZGGeometry.h"

namespace {

constexpr double kHalfPi = kPi / 2.0;
constexpr double kQuarterPi = kPi / 4.0;

ZGPoint Centre(const ZGRect& r) {
    return ZGPoint{(r.x0 + r.x1) / 2.0, (r.y0 + r.y1) / 2.0};
}

// q turned by the angle (given as its cosine and sine) about c.
ZGPoint RotateAbout(ZGPoint q, ZGPoint c, double cosine, double sine) {
    const double dx = q.x - c.x;
    const double dy = q.y - c.y;
    return ZGPoint{c.x + dx * cosine - dy * sine, c.y + dx * sine + dy * cosine};
}

bool IsWithin(const ZGRect& r, ZGPoint p) {
    return r.x0 <= p.x && p.x <= r.x1 && r.y0 <= p.y && p.y <= r.y1;
}

// Whether any corner of the trapezoid lies in the rotated rectangle (r, normalised angle) whose
// own corners are polygon.
bool HasCornerInside(const ZGPoint* corners, const ZGRect& r, double angle,
                     const ZGPoint* polygon) {
    for (int i = 0; i < 4; ++i) {
        const bool inside = angle != 0.0 ? ZGGeometry::IsPointInsidePolygon(polygon, 4, corners[i])
                                         : IsWithin(r, corners[i]);
        if (inside) return true;
    }
    return false;
}

}  // namespace

ZGRect ZGRectRotatedGetBoundsBox(ZGRect r, double angle) {
    if (ZGNormalizeAngle(angle) == 0.0) return r;
    ZGPoint corners[4];
    ZGRectRotatedGetTrapezoid(r, angle, corners);
    return ZGGeometry::GetBoundingBox(corners, 4);
}

void ZGRectRotatedGetTrapezoid(ZGRect r, double angle, ZGPoint* out) {
    ZGGeometry::GetRectTrapezoid(out, r);
    const double normalised = ZGNormalizeAngle(angle);
    if (normalised == 0.0) return;
    const ZGPoint c = Centre(r);
    const double cosine = std::cos(normalised);
    const double sine = std::sin(normalised);
    for (int i = 0; i < 4; ++i) out[i] = RotateAbout(out[i], c, cosine, sine);
}

ZGRect ZGRectRotatedRecenter(ZGRect r, ZGPoint pivot, double angle) {
    const double normalised = ZGNormalizeAngle(angle);
    if (normalised == 0.0) return r;
    const ZGPoint c = Centre(r);
    const ZGPoint moved = RotateAbout(c, pivot, std::cos(normalised), std::sin(normalised));
    // Only the centre is turned; its shift then moves both corners, which keeps the size. Box (0,
    // 0, 2, 2) turned 90° about (0, 0): the centre (1, 1) goes to (-1, 1), the shift is (-2, 0),
    // the result (-2, 0, 0, 2), up to rounding.
    const double dx = moved.x - c.x;
    const double dy = moved.y - c.y;
    return ZGRect{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}

bool ZGRectRotatedIsSect(ZGRect a, double angleA, ZGRect b, double angleB) {
    angleA = ZGNormalizeAngle(angleA);
    angleB = ZGNormalizeAngle(angleB);
    if (angleA == 0.0 && angleB == 0.0) {
        // The strict comparison demands a shared area: spans 0 to 2 and 2 to 4 give 2 > 2, which
        // fails.
        return std::min(a.x1, b.x1) > std::max(a.x0, b.x0) &&
               std::min(a.y1, b.y1) > std::max(a.y0, b.y0);
    }
    ZGPoint cornersA[4];
    ZGPoint cornersB[4];
    ZGRectRotatedGetTrapezoid(a, angleA, cornersA);
    ZGRectRotatedGetTrapezoid(b, angleB, cornersB);
    // Corner tests catch one rectangle lying wholly inside the other, where no sides cross. Either
    // may be the inner one, hence both directions.
    if (HasCornerInside(cornersB, a, angleA, cornersA)) return true;
    if (HasCornerInside(cornersA, b, angleB, cornersB)) return true;
    // Two bars crossing like a plus hold none of each other's corners, so the sides are tested
    // pair by pair; % 4 joins the last corner to the first.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (ZGGeometry::GetIntersectionOfSegments(cornersA[i], cornersA[(i + 1) % 4],
                                                      cornersB[j], cornersB[(j + 1) % 4])) {
                return true;
            }
        }
    }
    return false;
}

ZGPoint ZGRectRotatedGetPointOnRectAtAngle(ZGRect r, double angle) {
    r = r.Normalized();
    const ZGPoint c = Centre(r);
    const double hw = (r.x1 - r.x0) / 2.0;
    const double hh = (r.y1 - r.y0) / 2.0;
    // In the square [−1, 1]² the rectangle's direction θ becomes that of (hh·cos θ, hw·sin θ).
    const double vx = hh * std::cos(angle);
    const double vy = hw * std::sin(angle);
    const double length = std::hypot(vx, vy);
    // A rectangle without extent (or a NaN angle) has no direction to follow.
    if (!(length > 0.0)) return c;
    // acos answers only 0 to π, so a direction with negative vy is mirrored into the range π to
    // 2π. The clamp keeps a rounded quotient inside the domain of acos.
    double phi = std::acos(std::clamp(vx / length, -1.0, 1.0));
    if (vy < 0.0) phi = k2Pi - phi;
    // φ reaches 2π only through rounding; quadrant 3 then answers with a = π/2.
    const int quadrant = std::min(static_cast<int>(phi / kHalfPi), 3);
    const double a = phi - quadrant * kHalfPi;
    const bool firstSide = a < kQuarterPi;
    // Each branch below uses the tangent of an angle of at most about 45°, so the point stays on
    // the square; the unused tangent may be huge.
    const double near = std::tan(a);
    const double far = std::tan(kHalfPi - a);
    ZGPoint unit;
    switch (quadrant) {
        case 0:
            unit = firstSide ? ZGPoint{1.0, near} : ZGPoint{far, 1.0};
            break;
        case 1:
            unit = firstSide ? ZGPoint{-near, 1.0} : ZGPoint{-1.0, far};
            break;
        case 2:
            unit = firstSide ? ZGPoint{-1.0, -near} : ZGPoint{-far, -1.0};
            break;
        default:
            unit = firstSide ? ZGPoint{near, -1.0} : ZGPoint{1.0, -far};
            break;
    }
    // For (0, 0, 4, 2) at 45°, hw = 2, hh = 1 and φ is about 63.4°: quadrant 0, second half, far =
    // 0.5, unit (0.5, 1). Scaled from the centre (2, 1) this gives (3, 2), on the top side.
    return ZGPoint{c.x + hw * unit.x, c.y + hh * unit.y};
}

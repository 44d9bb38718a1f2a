/*
 * Computes the rectangle that results from dragging a handle of a turned rectangle. The dragged
 * point is turned back into the rectangle's own axes, an anchor and a factor are chosen for each
 * axis, and the edges are scaled about the anchor. The result is then settled and recentred for
 * its rotation.
 */
#include "objects/draw/ZGBoundsFromFindZone.h"

#include <cmath>
#include <utility>

#include "graphics/geometry/ZGRectRotated.h"

namespace {

// The factor that takes the anchor-to-edge distance to the anchor-to-point distance; 1 when the
// edge is at the anchor, which would divide by zero.
double LowScale(double anchor, double point, double edge) {
    // With the anchor at 10, the edge at 0 and the point at -10 this gives 20 / 10 = 2.
    const double s = (anchor - point) / (anchor - edge);
    return std::isfinite(s) ? s : 1.0;
}

// Orders the two ends of an axis and widens it to the smallest extent about its middle.
void LowSettleAxis(double* low, double* high) {
    // A negative factor reverses the ends, so they are ordered before the extent is measured.
    if (*high < *low) std::swap(*low, *high);
    if (*high - *low < kZGFindZoneMinExtent) {
        *low = (*low + *high - kZGFindZoneMinExtent) / 2.0;
        *high = *low + kZGFindZoneMinExtent;
    }
}

}  // namespace

ZGRect ZGComputeBoundsFromFindZone(const ZGRect& r, double angle, const ZGPoint& p, ZKFindZone zone,
                                   bool keepCentre, bool keepProportions) {
    const ZGRect n = r.Normalized();
    const ZGPoint c{(r.x0 + r.x1) / 2.0, (r.y0 + r.y1) / 2.0};
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    // Rotation by -angle: with c at the origin and a quarter turn, p (0, 5) becomes (5, 0).
    const ZGPoint q{cosA * (p.x - c.x) + sinA * (p.y - c.y) + c.x,
                    -sinA * (p.x - c.x) + cosA * (p.y - c.y) + c.y};

    const bool left = (zone & kZKFindZoneLeft) != 0;
    const bool right = (zone & kZKFindZoneRight) != 0;
    const bool bottom = (zone & kZKFindZoneBottom) != 0;
    const bool top = (zone & kZKFindZoneTop) != 0;
    // An axis without a named edge keeps the centre as its anchor.
    ZGPoint u = c;
    if (!keepCentre) {
        if (left) {
            u.x = n.x1;
        } else if (right) {
            u.x = n.x0;
        }
        if (bottom) {
            u.y = n.y1;
        } else if (top) {
            u.y = n.y0;
        }
    }

    double sx = 1.0;
    if (left) {
        sx = LowScale(u.x, q.x, n.x0);
    } else if (right) {
        sx = LowScale(u.x, q.x, n.x1);
    }
    double sy = 1.0;
    if (bottom) {
        sy = LowScale(u.y, q.y, n.y0);
    } else if (top) {
        sy = LowScale(u.y, q.y, n.y1);
    }
    if (keepProportions) {
        // At a corner the first line makes both factors equal and the second changes nothing, so
        // the horizontal one wins.
        if (left || right) sy = sx;
        if (bottom || top) sx = sy;
    }

    ZGRect out{(n.x0 - u.x) * sx + u.x, (n.y0 - u.y) * sy + u.y, (n.x1 - u.x) * sx + u.x,
               (n.y1 - u.y) * sy + u.y};
    LowSettleAxis(&out.x0, &out.x1);
    LowSettleAxis(&out.y0, &out.y1);
    return ZGRectRotatedRecenter(out, c, angle);
}

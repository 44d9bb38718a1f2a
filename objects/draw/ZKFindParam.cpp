/*
 * Turns the edge bits of a zone into a point on a rectangle and finds the zone again from a point;
 * handle points and hit tests share one order because both walk kZKHandleZones.
 */
#include "objects/draw/ZKFindParam.h"

#include <cmath>

ZGPoint ZKFindZoneHandlePoint(const ZGRect& r, ZKFindZone zone) {
    ZGPoint p{(r.x0 + r.x1) / 2.0, (r.y0 + r.y1) / 2.0};
    if ((zone & kZKFindZoneLeft) != 0) {
        p.x = r.x0;
    } else if ((zone & kZKFindZoneRight) != 0) {
        p.x = r.x1;
    }
    if ((zone & kZKFindZoneBottom) != 0) {
        p.y = r.y0;
    } else if ((zone & kZKFindZoneTop) != 0) {
        p.y = r.y1;
    }
    return p;
}

ZGPointArray ZKFindZoneHandlePoints(const ZGRect& r) {
    ZGPointArray points;
    points.reserve(kZKHandleCount);
    for (ZKFindZone zone : kZKHandleZones) points.push_back(ZKFindZoneHandlePoint(r, zone));
    return points;
}

ZKFindZone ZKFindZoneOfPoint(const ZGPoint& p, const ZGRect& r, double tolerance) {
    for (ZKFindZone zone : kZKHandleZones) {
        const ZGPoint handle = ZKFindZoneHandlePoint(r, zone);
        // Both limits are inclusive. Where handles of a small rectangle lie within reach together,
        // the earliest in the table wins.
        if (std::fabs(handle.x - p.x) <= tolerance && std::fabs(handle.y - p.y) <= tolerance) {
            return zone;
        }
    }
    return kZKFindZoneBody;
}

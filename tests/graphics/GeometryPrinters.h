/*
 * Formats geometry and colour values as short text through one overload per type, each writing
 * straight to the stream it is handed. The functions are inline so that several test sources can
 * include them without clashing at link time.
 */
#pragma once

#include <ostream>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGInterval.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "graphics/low/ZGNativeGeometry.h"

// Readable values in test failures (found by GoogleTest through argument lookup).
inline void PrintTo(const ZGPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
inline void PrintTo(const ZGSize& s, std::ostream* os) {
    *os << "(" << s.width << " x " << s.height << ")";
}
// Prints two corners, not a size: a rectangle from (10, 20) to (40, 60) gives "(10, 20, 40, 60)".
inline void PrintTo(const ZGRect& r, std::ostream* os) {
    *os << "(" << r.x0 << ", " << r.y0 << ", " << r.x1 << ", " << r.y1 << ")";
}
inline void PrintTo(const ZGInterval& i, std::ostream* os) {
    *os << "[" << i.begin << ", " << i.end << "]";
}
// The translation comes last, so the identity prints as "(1, 0, 0, 1, 0, 0)".
inline void PrintTo(const ZGAffineTransform& t, std::ostream* os) {
    *os << "(" << t.a << ", " << t.b << ", " << t.c << ", " << t.d << ", " << t.tx << ", " << t.ty
        << ")";
}
// Unary plus promotes a component to int; without it a byte-sized 65 would print as the letter A.
inline void PrintTo(const ZGColor& c, std::ostream* os) {
    *os << "(" << +c.red << ", " << +c.green << ", " << +c.blue << ", " << +c.alpha << ")";
}
inline void PrintTo(const ZGNativePoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
// Origin and size here, unlike ZGRect's corners.
inline void PrintTo(const ZGNativeRect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << " size " << r.width << " x " << r.height << ")";
}
inline void PrintTo(const ZGNativeAffineTransform& t, std::ostream* os) {
    *os << "(" << t.a << ", " << t.b << ", " << t.c << ", " << t.d << ", " << t.tx << ", " << t.ty
        << ")";
}

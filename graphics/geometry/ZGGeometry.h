#pragma once

#include <cstdint>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGPlacement.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double k2Pi = 2.0 * kPi;
inline constexpr double kDegToRad = kPi / 180.0;
inline constexpr double kRadToDeg = 180.0 / kPi;
inline constexpr float kPiF = static_cast<float>(kPi);
inline constexpr float k2PiF = static_cast<float>(k2Pi);
inline constexpr float kDegToRadF = static_cast<float>(kDegToRad);
inline constexpr float kRadToDegF = static_cast<float>(kRadToDeg);

// Map units: one unit is 0.01 second on the time axis and 50 hertz on the frequency axis.
inline constexpr double kZGMapUnitToSecond = 0.01;
inline constexpr double kZGSecondToMapUnit = 100.0;
inline constexpr double kZGMapUnitToHertz = 50.0;
inline constexpr double kZGHertzToMapUnit = 0.02;
// Map values closer than this are taken as equal.
inline constexpr double kZGMapUnitEpsilon = 0.001;

// Pixel rounding: floor(v + 0.5) as a 32-bit integer. NaN gives 0; values beyond the 32-bit range
// give the nearest end of it.
int32_t ZGRoundToPixel(double v);

// An angle brought into [0, 2π]: fmod(a, 2π) when a >= 0, 2π − fmod(−a, 2π) when a < 0, so that
// −2π gives 2π (callers that need [0, 2π) fold values near 2π to 0 themselves).
double ZGNormalizeAngle(double a);

// Stateless geometry over points, segments, polygons and rectangles. Functions taking a pointer and
// a count accept a null pointer or a count of 0 and then do nothing or give the stated default;
// the array forms hand the array's storage and count to them. Optional outputs may be null.
class ZGGeometry {
public:
    // The squared distance from p to the segment a–b; the squared distance to a when a = b.
    static double GetDistanceToSegment2(const ZGPoint& p, const ZGPoint& a, const ZGPoint& b);
    // The distance from p to the segment a–b.
    static double GetDistanceToSegment(const ZGPoint& p, const ZGPoint& a, const ZGPoint& b);

    // Whether the segments a–b and c–d meet, ends included; parallel and collinear segments never
    // meet. *out receives the meeting point, or kZGNullPoint when they do not meet.
    static bool GetIntersectionOfSegments(const ZGPoint& a, const ZGPoint& b, const ZGPoint& c,
                                          const ZGPoint& d, ZGPoint* out = nullptr);

    // Maps every point through t, in place.
    static void ApplyTransformToPoints(ZGPoint* points, uint32_t count, ZGAffineTransform t);
    static void ApplyTransformToPoints(ZGPointArray* points, ZGAffineTransform t);
    // Maps both corners of every rectangle through t, in place, without normalising again.
    static void ApplyTransformToRects(ZGRect* rects, uint32_t count, ZGAffineTransform t);
    static void ApplyTransformToRects(ZGRectArray* rects, ZGAffineTransform t);

    // (min x, min y, max x, max y) of the points; kZGNullRect for none.
    static ZGRect GetBoundingBox(const ZGPoint* points, uint32_t count);
    static ZGRect GetBoundingBox(const ZGPointArray& points);
    // The box around the rectangles, taken as normalised; kZGNullRect for none.
    static ZGRect GetBoundingBox(const ZGRect* rects, uint32_t count);
    static ZGRect GetBoundingBox(const ZGRectArray& rects);

    // Thins a point list in place: a point is kept when its offset from the last kept point,
    // through the linear part of t (the identity when null), exceeds 0.707·step on x or on y; the
    // first and the last point always stay. Lists of 2 points or fewer are left alone. True when
    // points were removed; *count (or the array's size) is then the new count.
    static bool ResamplePoints(ZGPoint* points, uint32_t* count, double step,
                               const ZGAffineTransform* t = nullptr);
    static bool ResamplePoints(ZGPointArray* points, double step,
                               const ZGAffineTransform* t = nullptr);

    // Whether p lies inside the polygon (even-odd crossing; a last point equal to the first is
    // ignored; a point on an edge may go either way). Fewer than 3 points give false.
    static bool IsPointInsidePolygon(const ZGPoint* points, uint32_t count, const ZGPoint& p);
    static bool IsPointInsidePolygon(const ZGPointArray& points, const ZGPoint& p);

    // The point nearest to p, all mapped through t (the identity when null); the first of equally
    // near points wins. Found when one was chosen and maxDistance <= 0 or maxDistance is at least
    // its distance. *index receives its index and *distance its distance when found, else
    // 0xFFFFFFFF and kZKHugeFloat64.
    static bool FindNearestPoint(const ZGPoint* points, uint32_t count, const ZGPoint& p,
                                 double maxDistance, const ZGAffineTransform* t = nullptr,
                                 uint32_t* index = nullptr, double* distance = nullptr);
    static bool FindNearestPoint(const ZGPointArray& points, const ZGPoint& p, double maxDistance,
                                 const ZGAffineTransform* t = nullptr, uint32_t* index = nullptr,
                                 double* distance = nullptr);
    // The segment of the polyline nearest to p, as FindNearestPoint; the index reported is that of
    // the segment's end point (0 for the closing segment of a closed list, which is tested first).
    // Needs at least 2 points.
    static bool FindNearestSegment(const ZGPoint* points, uint32_t count, bool closed,
                                   const ZGPoint& p, double maxDistance,
                                   const ZGAffineTransform* t = nullptr, uint32_t* index = nullptr,
                                   double* distance = nullptr);
    static bool FindNearestSegment(const ZGPointArray& points, bool closed, const ZGPoint& p,
                                   double maxDistance, const ZGAffineTransform* t = nullptr,
                                   uint32_t* index = nullptr, double* distance = nullptr);

    // The corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) of r; out has room for 4 points (null
    // is skipped), the array form is resized to 4.
    static void GetRectTrapezoid(ZGPoint* out, const ZGRect& r);
    static void GetRectTrapezoid(ZGPointArray* out, const ZGRect& r);
    // The corners of every rectangle, 4 points per rectangle in the order above.
    static void GetRectTrapezoids(ZGPointArray* out, const ZGRectArray& rects);

    // n points centre + radius·(cos θk, sin θk), θ0 = startAngle, θk+1 = θk + 2π/n; out has room
    // for n points (null is skipped); the array form is resized to n.
    static void GenerateRegularPolygon(ZGPoint* out, uint32_t n, const ZGPoint& centre,
                                       double radius, double startAngle);
    static void GenerateRegularPolygon(ZGPointArray* out, uint32_t n, const ZGPoint& centre,
                                       double radius, double startAngle);

    // Whether two polygons overlap: a point of one inside the other, or two edges (closing edges
    // included) that meet. Polygons of 2 points or fewer never overlap.
    static bool IsPolygonSect(const ZGPoint* a, uint32_t countA, const ZGPoint* b, uint32_t countB);
    static bool IsPolygonSect(const ZGPointArray& a, const ZGPointArray& b);

    // The transform that places source inside destination: shrunk uniformly to fit (never
    // enlarged), then stretched, moved to the end or centred in each direction as the placement
    // asks. The identity for a source without width or height; a stretch into a box of zero extent
    // scales by 0.
    static ZGAffineTransform GetPlacementAFT(const ZGRect& source, const ZGRect& destination,
                                             ZGPlacement placement);
};

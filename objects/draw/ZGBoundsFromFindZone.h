#pragma once

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "objects/draw/ZKFindParam.h"

// The smallest extent of a rectangle resized by a handle, in map units.
inline constexpr double kZGFindZoneMinExtent = 0.1;

// The new bounds when the handle `zone` of r, turned by angle about its centre c, is dragged to
// p. The point is first turned back about c into r's own axes. The edges the zone names move so
// that the dragged handle follows the point; the opposite edges stay (or, with keepCentre, the
// centre stays); with keepProportions both axes scale by the horizontal factor when the zone has
// a horizontal edge. An axis that ends up shorter than 0.1 becomes 0.1 long about its middle,
// and a rectangle dragged past its anchor flips (normalised). An axis of r without extent cannot
// be scaled: its factor stays 1. The result stays turned by angle about c, expressed as a
// rectangle turned about its own centre.
ZGRect ZGComputeBoundsFromFindZone(const ZGRect& r, double angle, const ZGPoint& p, ZKFindZone zone,
                                   bool keepCentre, bool keepProportions);

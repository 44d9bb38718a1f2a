#pragma once

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"

// A rotated rectangle is a normalised ZGRect turned by an angle (radians, counter-clockwise) about
// its own centre. The first four functions normalise the angle as ZGNormalizeAngle does; an angle
// that normalises to exactly 0 means an unrotated rectangle.

// The smallest axis-aligned box holding the rotated rectangle; r itself when unrotated.
ZGRect ZGRectRotatedGetBoundsBox(ZGRect r, double angle);

// Writes to out (room for 4 points) the corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) of r, in
// this order, each rotated by the angle about the centre of r.
void ZGRectRotatedGetTrapezoid(ZGRect r, double angle, ZGPoint* out);

// r moved, not resized, so that its centre lands where the rotation by the angle about pivot takes
// the old centre: the rectangle turned by the angle about pivot is then the returned rectangle
// turned by the same angle about its own centre. r itself when unrotated.
ZGRect ZGRectRotatedRecenter(ZGRect r, ZGPoint pivot, double angle);

// Whether the two rotated rectangles overlap. Unrotated rectangles that only touch do not; as soon
// as one is rotated, touching corners and edges count.
bool ZGRectRotatedIsSect(ZGRect a, double angleA, ZGRect b, double angleB);

// The point where the ray from the centre of r in the direction of the angle (not normalised)
// leaves r. r need not be normalised. A rectangle without width and height gives its centre.
ZGPoint ZGRectRotatedGetPointOnRectAtAngle(ZGRect r, double angle);

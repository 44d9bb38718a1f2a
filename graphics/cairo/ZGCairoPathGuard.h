#pragma once

#include <cairo.h>

#include "graphics/geometry/ZGAffineTransform.h"

class ZGNativePath;

// Paths handed to Cairo, for graphics/cairo/ only.
//
// Cairo keeps device coordinates in 24.8 fixed point: a coordinate past about ±8.4 million pixels
// wraps around and the wrong side of a shape is painted, and its antialiasing goes wrong the same
// way on far shorter slanted edges, while a sound view at sample zoom is tens of millions of
// pixels wide. So a path reaches Cairo only inside a guard rectangle of device space: the surface
// widened by a margin (for strokes also by the pen's reach, joins and caps included) large enough
// that the cut changes no pixel of the surface, small enough that every edge Cairo then makes stays
// well inside what it draws right. The cut is made in doubles; a path inside the guard, as nearly
// every path is, reaches Cairo unchanged.
//
// Device points further than 1e150 pixels from the origin, and pens reaching further, count as
// not finite: the arithmetic of the cut stays exact in range up to there.

// Replaces the current path with the native path, every point mapped through t and then the
// current transformation, cut to the guard so that it fills or clips by either rule exactly as
// the whole path would on the surface. Quadratic curves become the equal cubics. False, with an
// empty current path, when a mapped point is not finite.
bool ZGCairoSetNativePath(cairo_t* cr, const ZGNativePath& path, const ZGAffineTransform& t);

// How a path set for a stroke is painted.
enum class ZGCairoStrokeKind {
    kStroke,   // Cairo strokes it with the current line settings
    kOutline,  // the stroke's outline, made here, filled by the non-zero rule
};

// Replaces the current path with the native path mapped as ZGCairoSetNativePath maps it, ready to
// be stroked with the current line width, cap, join and miter limit, and sets *kind to how
// ZGCairoStrokePath must paint it. A pen reaching further than Cairo's coordinates allow is
// outlined here, to the pixels Cairo's stroke would paint: curves are followed within a twentieth
// of a pixel, with round joins between their pieces as Cairo joins them. False, with an empty
// current path, when a mapped point or the pen's reach is not finite.
bool ZGCairoSetStrokePath(cairo_t* cr, const ZGNativePath& path, const ZGAffineTransform& t,
                          ZGCairoStrokeKind* kind);

// Paints the path that ZGCairoSetStrokePath set, as kind says, with the current source; clears the
// current path.
void ZGCairoStrokePath(cairo_t* cr, ZGCairoStrokeKind kind);

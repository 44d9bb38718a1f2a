#pragma once

#include <cairo.h>

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGPoint.h"

class ZGContext;
class ZGPen;

// What every drawing on a Cairo port shares, for graphics/cairo/ only: the state saved around a
// drawing, the context's antialiasing and clip, matrices tested before Cairo takes them, and the
// colours as the context's alpha and colour factor make them. Paths reach Cairo through
// ZGCairoPathGuard.h.
//
// Cairo puts a drawing state into a permanent error state when it is given a singular or
// non-finite matrix, so every matrix is tested before it reaches Cairo, every point before it
// enters a path, and a drawing that fails a test is skipped: the port stays usable.

// Saves the drawing state for a scope.
class ZGCairoSavedState {
public:
    explicit ZGCairoSavedState(cairo_t* cr) : fCr(cr) { cairo_save(cr); }
    ~ZGCairoSavedState() { cairo_restore(fCr); }
    ZGCairoSavedState(const ZGCairoSavedState&) = delete;
    ZGCairoSavedState& operator=(const ZGCairoSavedState&) = delete;

private:
    cairo_t* fCr;
};

// Applies t before the current transformation, when both t and the result are usable (finite,
// invertible with a finite inverse); otherwise changes nothing and returns false.
bool ZGCairoConcatMatrix(cairo_t* cr, const ZGAffineTransform& t);
bool ZGCairoIsFinite(const ZGPoint& p);
// The state every part starts with: antialiasing from the context's flags, then its clip (by the
// non-zero rule, in the caller's coordinates). False when the clip leaves the finite numbers.
bool ZGCairoBeginPart(cairo_t* cr, const ZGContext& ctx);
// The colour's RGB brightened or darkened by the context's colour factor; alpha unchanged.
ZGColor ZGCairoApplyColorFactor(ZGColor c, double factor);
// The global alpha as Cairo takes it.
double ZGCairoPaintAlpha(const ZGContext& ctx);
// The colour, its alpha multiplied by alpha, as the source.
void ZGCairoSetSolidSource(cairo_t* cr, ZGColor c, double alpha);
// The pen's size as it draws: read from files as it stands, it is taken within 0 to kZGPenMaxSize
// (0 when not a number).
double ZGCairoPenSize(const ZGPen& pen);
// The pen's width in the port's user space: its drawn size; relative pens scale with the context
// transform.
double ZGCairoStrokeWidth(const ZGContext& ctx);
// The port's drawing state when it can draw, else null.
cairo_t* ZGCairoUsablePort(const ZGContext& ctx);

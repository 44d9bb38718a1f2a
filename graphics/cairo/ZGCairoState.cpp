#include "graphics/cairo/ZGCairoState.h"

#include <algorithm>
#include <cmath>

#include "graphics/cairo/ZGCairoPathGuard.h"
#include "graphics/cairo/ZGCairoPort.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/paths/ZGPath.h"

namespace {

// Colour factors this close to 1 leave colours unchanged.
constexpr double kColorFactorTolerance = 0.004;

cairo_matrix_t ToCairo(const ZGAffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    return m;
}

// Whether Cairo takes m as a transformation: all numbers finite, invertible with a finite inverse.
bool IsUsable(const cairo_matrix_t& m) {
    for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}) {
        if (!std::isfinite(v)) return false;
    }
    const double det = m.xx * m.yy - m.yx * m.xy;
    return std::isfinite(det) && det != 0.0 && std::isfinite(1.0 / det);
}

uint8_t FactorComponent(uint8_t c, double factor) {
    const double v = c * factor + 0.5;
    if (!(v > 0.0)) return 0;
    if (v > 255.0) return 255;
    return static_cast<uint8_t>(v);
}

// Clips to the context's clip path by the non-zero rule, in the caller's coordinates (its points
// relative to its origin, then the context transform). False when its points leave the finite
// numbers.
bool InstallClip(cairo_t* cr, const ZGContext& ctx) {
    if (!ctx.HasClip()) return true;
    const ZGPath& clip = *ctx.GetClipPath();
    const ZGAffineTransform m = ZGAffineTransformConcat(
        ZGAffineTransformMakeTranslation(clip.Origin().x, clip.Origin().y), ctx.transform);
    if (!ZGCairoSetNativePath(cr, clip.NativePath(), m)) return false;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    return true;
}

}  // namespace

// Applies m before the current transformation, when both m and the result are usable; otherwise
// changes nothing and returns false.
bool ZGCairoConcatMatrix(cairo_t* cr, const ZGAffineTransform& t) {
    const cairo_matrix_t m = ToCairo(t);
    cairo_matrix_t current;
    cairo_matrix_t result;
    cairo_get_matrix(cr, &current);
    cairo_matrix_multiply(&result, &m, &current);
    if (!IsUsable(m) || !IsUsable(result)) return false;
    cairo_set_matrix(cr, &result);
    return true;
}

bool ZGCairoIsFinite(const ZGPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The state every part starts with: antialiasing from the flags, then the clip.
bool ZGCairoBeginPart(cairo_t* cr, const ZGContext& ctx) {
    cairo_set_antialias(cr, (ctx.flags & kZGContextFlagAntialias) != 0 ? CAIRO_ANTIALIAS_DEFAULT
                                                                       : CAIRO_ANTIALIAS_NONE);
    return InstallClip(cr, ctx);
}

// The colour's RGB brightened or darkened by the context's colour factor; alpha unchanged.
ZGColor ZGCairoApplyColorFactor(ZGColor c, double factor) {
    if (std::fabs(1.0 - factor) <= kColorFactorTolerance) return c;
    return ZGColor{FactorComponent(c.red, factor), FactorComponent(c.green, factor),
                   FactorComponent(c.blue, factor), c.alpha};
}

// The global alpha as Cairo takes it.
double ZGCairoPaintAlpha(const ZGContext& ctx) {
    return std::min(ctx.alpha, 1.0);
}

void ZGCairoSetSolidSource(cairo_t* cr, ZGColor c, double alpha) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0,
                          c.alpha / 255.0 * alpha);
}

double ZGCairoPenSize(const ZGPen& pen) {
    const double size = pen.GetSize();
    return size > 0.0 ? std::min(size, kZGPenMaxSize) : 0.0;
}

// The pen's width in the port's user space: relative pens scale with the context transform.
double ZGCairoStrokeWidth(const ZGContext& ctx) {
    const ZGPen& pen = ctx.pen;
    double w = ZGCairoPenSize(pen);
    if (pen.GetSizeMode() == kZGPenSizeModeRelative) {
        const ZGAffineTransform& c = ctx.transform;
        w *= std::sqrt((c.a * c.a + c.b * c.b + c.c * c.c + c.d * c.d) / 2.0);
    }
    return w;
}

// The port's drawing state when it can draw.
cairo_t* ZGCairoUsablePort(const ZGContext& ctx) {
    if (ctx.port == nullptr || ctx.port->cr == nullptr) return nullptr;
    return cairo_status(ctx.port->cr) == CAIRO_STATUS_SUCCESS ? ctx.port->cr : nullptr;
}

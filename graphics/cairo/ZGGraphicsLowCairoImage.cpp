// The image drawer of ZGGraphicsLow on Cairo.

#include <cairo.h>

#include <cmath>

#include "graphics/cairo/ZGCairoImage.h"
#include "graphics/cairo/ZGCairoPort.h"
#include "graphics/cairo/ZGCairoState.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGImage.h"
#include "graphics/low/ZGGraphicsLow.h"

namespace {

// Colour factors this close to 1 draw images normally.
constexpr double kBlendFactorTolerance = 0.004;

cairo_filter_t FilterOf(ZGImageQuality quality) {
    switch (quality) {
        case kZGImageQualityLow:
        case kZGImageQualityLow2:
            return CAIRO_FILTER_FAST;
        case kZGImageQualityHigh:
        case kZGImageQualityHigh2:
            return CAIRO_FILTER_BEST;
        default:
            return CAIRO_FILTER_GOOD;
    }
}

}  // namespace

bool ZGGraphicsLow::ZGContextDrawImage(const ZGContext& ctx, const ZGImage& img, const ZGPoint& at,
                                       const ZGAffineTransform& t, ZGImageQuality quality) {
    const ZGNativeImage* image = img.GetNativeImage();
    cairo_t* cr = ZGCairoUsablePort(ctx);
    if (cr == nullptr || image == nullptr || !(ctx.alpha >= kZGContextMinAlpha)) return false;
    ZGCairoSavedState saved(cr);
    // Images take no colour change: a factor below 1 softens them into what lies beneath, one
    // above 1 hardens them.
    if (std::fabs(1.0 - ctx.colorFactor) > kBlendFactorTolerance) {
        cairo_set_operator(
            cr, ctx.colorFactor < 1.0 ? CAIRO_OPERATOR_SOFT_LIGHT : CAIRO_OPERATOR_HARD_LIGHT);
    } else if (image->opaque && ZGCairoPaintAlpha(ctx) >= 1.0) {
        // Over an opaque picture blending gives back the picture itself, antialiased edges and
        // clip included (Cairo's source operator is bounded by the shape): a copy shows the same
        // pixels without reading the target, several times faster for pictures drawn often.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    }
    if (!ZGCairoBeginPart(cr, ctx)) return false;
    if (!ZGCairoConcatMatrix(cr, ZGAffineTransformConcat(t, ctx.transform))) return false;
    if (!ZGCairoConcatMatrix(cr, ZGAffineTransformMakeTranslation(at.x, at.y))) return false;
    ZGCairoPaintImage(cr, *image, FilterOf(quality), ZGCairoPaintAlpha(ctx));
    return true;
}

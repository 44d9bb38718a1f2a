// The path renderer and pixel clearing of ZGGraphicsLow on Cairo.
//
// Cairo puts a drawing state into a permanent error state when it is given a singular or
// non-finite matrix, and such transforms are routine here (null transforms, fits into an empty
// box, values read from damaged files). So every matrix is tested before it reaches Cairo, every
// point before it enters a path, and a draw that fails a test is skipped: the port stays usable.

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "graphics/cairo/ZGCairoPathGuard.h"
#include "graphics/cairo/ZGCairoPort.h"
#include "graphics/cairo/ZGCairoState.h"
#include "graphics/drawing/ZGBrushPatterns.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/drawing/ZGShadingRobot.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/low/ZGGraphicsLow.h"
#include "graphics/paths/ZGPath.h"

namespace {

// The radius of a radial gradient is this part of the smaller side of its square, so that the
// outer circle passes just inside the square's corners.
constexpr float kRadialRadiusFactor = 0.707f;

// A pixel of Cairo's 32-bit format: components in 0..255, premultiplied by alpha here.
uint32_t PremultipliedWord(double r, double g, double b, double a) {
    const auto premultiplied = [a](double v) {
        return static_cast<uint32_t>(std::floor(v * a / 255.0 + 0.5));
    };
    return static_cast<uint32_t>(std::floor(a + 0.5)) << 24 | premultiplied(r) << 16 |
           premultiplied(g) << 8 | premultiplied(b);
}

uint32_t PremultipliedWord(ZGColor c) {
    return PremultipliedWord(c.red, c.green, c.blue, c.alpha);
}

// Fills a new image surface pixel by pixel from the word of each (column, row); null when Cairo
// cannot make it.
template <class WordAt>
cairo_surface_t* CreateRaster(int width, int height, WordAt wordAt) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < height; ++row) {
        auto* words = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride);
        for (int x = 0; x < width; ++x) words[x] = wordAt(x, row);
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// The largest side of a pattern raster at device resolution. Cells that repeat only over more
// pixels are drawn under the port's base matrix instead, which costs more per pixel drawn but
// nothing to build.
constexpr int kMaxPatternPeriodPixels = 64;
// The most cells a device-resolution raster spans per side: display scales of whole dots per
// inch over 96 repeat within 12.
constexpr int kMaxPatternPeriodCells = 12;

// The fewest whole device pixels that hold a whole number of 8-unit cells at the scale.
struct PatternPeriod {
    int pixels = 0;  // 0 when there is none within the limits
    int cells = 0;
};

PatternPeriod DevicePatternPeriod(double scale) {
    for (int cells = 1; cells <= kMaxPatternPeriodCells; ++cells) {
        const double pixels = 8.0 * cells * scale;
        const double whole = std::round(pixels);
        if (!(whole <= kMaxPatternPeriodPixels)) break;
        if (whole >= 1.0 && std::fabs(pixels - whole) <= 1e-9 * pixels) {
            return {static_cast<int>(whole), cells};
        }
    }
    return {};
}

// The cell column (or row) 0..7 of the pixel whose centre lies twiceCentre / 2 pixels from a cell
// corner, with period.cells cells in period.pixels pixels, starting at the phase. A centre on the
// edge between two cells takes the lower one, as Cairo's nearest filter does.
unsigned int CellAt(const PatternPeriod& period, int64_t twiceCentre, int64_t phase) {
    const int64_t numerator = twiceCentre * 4 * period.cells;  // over period.pixels; above 0
    const int64_t index = (numerator + period.pixels - 1) / period.pixels - 1;
    return static_cast<unsigned int>(((index - phase) % 8 + 8) % 8);
}

// Makes the brush's pattern the source: an 8 × 8 cell repeated without smoothing, cells 8 units
// of the port's base space, starting at the rounded pattern phase. Where the cells repeat within
// a few device pixels (every display scale in use) the source is a raster of whole periods in
// device space, its rows in device order and the phase built in, so that Cairo copies it
// untransformed; otherwise the cell, its surface row y being cell row y counted upward, is tied to
// the base space. False when Cairo cannot make it.
bool SetPatternSource(const ZGNativePort* port, const ZGContext& ctx, const ZGBrush& brush) {
    cairo_t* cr = port->cr;
    const uint64_t mask = ZGBrushPatternMask(brush.GetPatternIndex());
    const uint32_t fore =
        PremultipliedWord(ZGCairoApplyColorFactor(brush.GetColor(), ctx.colorFactor));
    const uint32_t back =
        PremultipliedWord(ZGCairoApplyColorFactor(brush.GetColor2(), ctx.colorFactor));
    // The phase matters modulo the cell; kept small so that it stays exact.
    const auto phase = [](double v) { return (ZGRoundToPixel(v) % 8 + 8) % 8; };
    const int phaseX = phase(ctx.patternPhase.x);
    const int phaseY = phase(ctx.patternPhase.y);
    const cairo_matrix_t& base = port->base;
    const PatternPeriod period = DevicePatternPeriod(base.xx);
    cairo_surface_t* raster = nullptr;
    cairo_matrix_t space;
    if (period.pixels > 0) {
        // Base space is (scale, 0, 0, -scale, 0, height) from the pixels: columns count from the
        // left edge, rows upward from the bottom edge. Any whole number of periods can stand for
        // the height, so one that keeps every row's centre above the bottom edge does.
        const int64_t bottom = static_cast<int64_t>(base.y0) % period.pixels + period.pixels;
        std::array<unsigned int, kMaxPatternPeriodPixels> columns{};
        std::array<unsigned int, kMaxPatternPeriodPixels> rows{};
        for (int i = 0; i < period.pixels; ++i) {
            columns[i] = CellAt(period, 2 * int64_t{i} + 1, phaseX);
            rows[i] = CellAt(period, 2 * (bottom - i) - 1, phaseY);
        }
        raster = CreateRaster(period.pixels, period.pixels, [&](int x, int y) {
            return ZGBrushPatternCellIsFore(mask, columns[x], rows[y]) ? fore : back;
        });
        cairo_matrix_init_identity(&space);
    } else {
        raster = CreateRaster(8, 8, [&](int x, int y) {
            return ZGBrushPatternCellIsFore(mask, static_cast<unsigned>(x),
                                            static_cast<unsigned>(y))
                       ? fore
                       : back;
        });
        space = base;
        cairo_matrix_translate(&space, phaseX, phaseY);
    }
    if (raster == nullptr) return false;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(raster);
    cairo_surface_destroy(raster);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_set_matrix(cr, &space);
    // Cairo ties the pattern to the user space in effect now.
    cairo_set_source(cr, pattern);
    cairo_set_matrix(cr, &user);
    cairo_pattern_destroy(pattern);
    return true;
}

// Fills the current path with the current source seen through the alpha: a plain fill when
// opaque, else a clip painted with the alpha.
void PaintPathWithAlpha(cairo_t* cr, double alpha) {
    if (alpha >= 1.0) {
        cairo_fill(cr);
        return;
    }
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
}

// Where a gradient is: t of each point of the current user space.
struct GradientGeometry {
    bool radial = false;
    ZGPoint start;  // linear: colour 1; radial: the centre
    ZGPoint end;    // linear: colour 2
    double radius = 0.0;

    double At(const ZGPoint& q) const {
        if (radial) return std::hypot(q.x - start.x, q.y - start.y) / radius;
        const double dx = end.x - start.x;
        const double dy = end.y - start.y;
        const double length2 = dx * dx + dy * dy;
        if (!(length2 > 0.0)) return 0.0;
        return ((q.x - start.x) * dx + (q.y - start.y) * dy) / length2;
    }
};

// Paints the gradient inside the current clip: a raster of the clip's device box, each pixel
// centre's t (extended at both ends) looked up in the blend table, painted with the alpha.
void PaintGradient(cairo_t* cr, const _LowCGShadingRobot& robot, const GradientGeometry& geometry,
                   double alpha) {
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_matrix_t deviceToUser = user;
    if (cairo_matrix_invert(&deviceToUser) != CAIRO_STATUS_SUCCESS) return;

    cairo_identity_matrix(cr);
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        x0 = std::max(x0, 0.0);
        y0 = std::max(y0, 0.0);
        x1 = std::min(x1, static_cast<double>(cairo_image_surface_get_width(target)));
        y1 = std::min(y1, static_cast<double>(cairo_image_surface_get_height(target)));
    }
    constexpr double kMaxSide = kZGNativePortMaxSide;
    const double left = std::floor(x0);
    const double top = std::floor(y0);
    const int width = static_cast<int>(std::clamp(std::ceil(x1) - left, 0.0, kMaxSide));
    const int height = static_cast<int>(std::clamp(std::ceil(y1) - top, 0.0, kMaxSide));
    if (width == 0 || height == 0) {
        cairo_set_matrix(cr, &user);
        return;
    }

    uint32_t words[kZGShadingSteps];
    for (int i = 0; i < kZGShadingSteps; ++i) {
        double c[4];
        robot.ColorAt(static_cast<double>(i) / kZGShadingSteps, c);
        words[i] = PremultipliedWord(c[0], c[1], c[2], c[3]);
    }
    cairo_surface_t* raster = CreateRaster(width, height, [&](int x, int row) {
        double qx = left + x + 0.5;
        double qy = top + row + 0.5;
        cairo_matrix_transform_point(&deviceToUser, &qx, &qy);
        return words[_LowCGShadingRobot::IndexAt(std::clamp(geometry.At({qx, qy}), 0.0, 1.0))];
    });
    if (raster != nullptr) {
        cairo_set_source_surface(cr, raster, left, top);
        cairo_paint_with_alpha(cr, alpha);
        cairo_surface_destroy(raster);
    }
    cairo_set_matrix(cr, &user);
}

// The gradient rectangle relative to the path's origin: the custom gradient's bounds when set,
// else the path's box (control points included).
ZGRect GradientRect(const ZGBrush& brush, const ZGPath& path) {
    const ZTBrushCustomGradient<double>* custom = brush.GetCustomGradient();
    ZGRect r = custom != nullptr && custom->Bounds() != kZGNullRect ? custom->Bounds()
                                                                    : path.GetBoundingBox();
    const ZGPoint& o = path.Origin();
    return ZGRect{r.x0 - o.x, r.y0 - o.y, r.x1 - o.x, r.y1 - o.y};
}

// The blend table: the custom gradient's control points when it has any, else factors
// {0, 0.5, 1} at {0, mid, 1}.
void SetBrushBlend(_LowCGShadingRobot* robot, const ZGBrush& brush, double mid) {
    const ZTBrushCustomGradient<double>* custom = brush.GetCustomGradient();
    if (custom != nullptr && custom->FactorCount() >= 1) {
        robot->SetBlend(custom->Factors(), custom->Positions(),
                        static_cast<int>(custom->FactorCount()));
        return;
    }
    const double factors[3] = {0.0, 0.5, 1.0};
    const double positions[3] = {0.0, mid, 1.0};
    robot->SetBlend(factors, positions, 3);
}

// The transform N that maps the square S inside r (r's shorter extent, centred) onto r, so that
// circles drawn in S become ellipses fitted to r; all zeros when S is flat.
ZGAffineTransform RadialSquareToRect(const ZGRect& r) {
    const double w = r.Width();
    const double h = r.Height();
    const double q = w == 0.0 ? 0.0 : h / w;
    const double s = q < 0.0 ? -1.0 : 1.0;
    double sx0 = r.x0;
    double sy0 = r.y0;
    double sw = w;
    double sh = h;
    if (std::fabs(q) < 1.0) {
        sw = h * s;
        sx0 = r.x0 + w / 2.0 - sw / 2.0;
    } else {
        sh = w * s;
        sy0 = r.y0 + h / 2.0 - sh / 2.0;
    }
    if (sw == 0.0 || sh == 0.0) return kZGNullAffineTransform;
    const double scaleX = w / sw;
    const double scaleY = h / sh;
    return ZGAffineTransform{scaleX, 0.0, 0.0, scaleY, r.x0 - sx0 * scaleX, r.y0 - sy0 * scaleY};
}

// The linear gradient's direction reduced modulo π, nudged off exactly 0; 0 when not finite.
double ReducedGradientAngle(double angle) {
    if (!std::isfinite(angle)) angle = 0.0;
    double theta = angle >= 0.0 ? std::fmod(angle, kPi) : kPi - std::fmod(-angle, kPi);
    if (theta == 0.0) theta += 0.001;
    return theta;
}

bool FillPart(const ZGNativePort* port, const ZGContext& ctx, const ZGPath& path,
              const ZGAffineTransform& m) {
    cairo_t* cr = port->cr;
    const ZGBrush& brush = ctx.brush;
    const ZGBrushStyle style = brush.GetStyle();
    const bool radial = style == kZGBrushStyleRadialGradient;
    const bool gradient = radial || style == kZGBrushStyleLinearGradient;
    const ZGRect r = gradient ? GradientRect(brush, path) : kZGNullRect;
    if (gradient && (!(r.Width() != 0.0 && r.Height() != 0.0) ||
                     !ZGCairoIsFinite({r.Width(), r.Height()}) || !ZGCairoIsFinite({r.x0, r.y0}))) {
        return false;
    }

    ZGCairoSavedState saved(cr);
    if (!ZGCairoBeginPart(cr, ctx)) return false;
    ZGAffineTransform ctm = m;
    ZGAffineTransform pathMatrix = kZGAffineTransformIdentity;
    if (radial) {
        const ZGAffineTransform n = RadialSquareToRect(r);
        ctm = ZGAffineTransformConcat(n, m);
        pathMatrix = ZGAffineTransformInvert(n);
    }
    if (!ZGCairoConcatMatrix(cr, ctm)) return false;
    if (!ZGCairoSetNativePath(cr, path.NativePath(), pathMatrix)) return false;
    const double alpha = ZGCairoPaintAlpha(ctx);
    cairo_set_fill_rule(cr, brush.GetFillMode() == kZGBrushFillModeWinding
                                ? CAIRO_FILL_RULE_WINDING
                                : CAIRO_FILL_RULE_EVEN_ODD);
    switch (style) {
        case kZGBrushStyleSolid:
            ZGCairoSetSolidSource(cr, ZGCairoApplyColorFactor(brush.GetColor(), ctx.colorFactor),
                                  alpha);
            cairo_fill(cr);
            return true;
        case kZGBrushStylePattern:
            if (!SetPatternSource(port, ctx, brush)) return false;
            PaintPathWithAlpha(cr, alpha);
            return true;
        case kZGBrushStyleLinearGradient:
        case kZGBrushStyleRadialGradient: {
            _LowCGShadingRobot robot;
            robot.color1 = ZGCairoApplyColorFactor(brush.GetColor(), ctx.colorFactor);
            robot.color2 = ZGCairoApplyColorFactor(brush.GetColor2(), ctx.colorFactor);
            const double blend = ZGShadingClampUnit(brush.GetGradientBlend(), 0.5);
            GradientGeometry geometry;
            if (radial) {
                const double cx = ZGShadingClampUnit(brush.GetGradientCenterX(), 0.5);
                const double cy = ZGShadingClampUnit(brush.GetGradientCenterY(), 0.5);
                geometry.radial = true;
                geometry.start = ZGAffineTransformApply(
                    pathMatrix, {r.x0 + cx * r.Width(), r.y0 + (1.0 - cy) * r.Height()});
                geometry.radius = std::min(r.Width(), r.Height()) * kRadialRadiusFactor;
                if (!(geometry.radius > 0.0)) return false;
                SetBrushBlend(&robot, brush, 1.0 - blend);
            } else {
                const double theta = ReducedGradientAngle(brush.GetGradientAngle());
                geometry.start = _LowCGShadingPointOnRectAtAngle(r, kPi - theta);
                geometry.end = _LowCGShadingPointOnRectAtAngle(r, -theta);
                SetBrushBlend(&robot, brush, blend);
            }
            // Gradients clip by the non-zero rule, whatever the brush's fill mode.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_clip(cr);
            PaintGradient(cr, robot, geometry, alpha);
            return true;
        }
        default:
            cairo_new_path(cr);
            return false;
    }
}

cairo_line_cap_t LineCap(uint16_t cap) {
    switch (cap) {
        case kZGPenLineCapSquare:
            return CAIRO_LINE_CAP_SQUARE;
        case kZGPenLineCapRound:
            return CAIRO_LINE_CAP_ROUND;
        default:
            return CAIRO_LINE_CAP_BUTT;
    }
}

cairo_line_join_t LineJoin(uint16_t join) {
    switch (join) {
        case kZGPenLineJoinBevel:
            return CAIRO_LINE_JOIN_BEVEL;
        case kZGPenLineJoinRound:
            return CAIRO_LINE_JOIN_ROUND;
        default:
            return CAIRO_LINE_JOIN_MITER;
    }
}

bool StrokePart(const ZGNativePort* port, const ZGContext& ctx, const ZGPath& path,
                const ZGAffineTransform& t, const ZGAffineTransform& m) {
    cairo_t* cr = port->cr;
    const ZGPen& pen = ctx.pen;
    const double width = ZGCairoStrokeWidth(ctx);
    if (!std::isfinite(width) || width < 0.0) return false;

    ZGCairoSavedState saved(cr);
    if (!ZGCairoBeginPart(cr, ctx)) return false;
    // The path is mapped, not the drawing state, so that the width is not scaled by the
    // transforms; a calligraphic pen alone changes the state.
    ZGAffineTransform pathMatrix = m;
    ZGAffineTransform ctm = kZGAffineTransformIdentity;
    if (pen.GetRatio() < 0.99f) {
        double rotation = 0.0;
        ZGAffineTransformFactorize(t, nullptr, nullptr, &rotation, nullptr);
        // Angles are read from files as they stand; one that is not finite is taken as 0.
        const double angle = std::isfinite(pen.GetAngle()) ? pen.GetAngle() : 0.0;
        const double phi = angle - rotation;
        const double r = std::max<double>(pen.GetRatio(), 1.001 / ZGCairoPenSize(pen));
        const ZGAffineTransform p{
            r * std::cos(phi), r * std::sin(phi), -std::sin(phi), std::cos(phi), 0.0, 0.0};
        pathMatrix = ZGAffineTransformConcat(m, ZGAffineTransformInvert(p));
        ctm = p;
    }
    if (!ZGCairoConcatMatrix(cr, ctm)) return false;
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, LineCap(pen.GetLineCap()));
    cairo_set_line_join(cr, LineJoin(pen.GetLineJoin()));
    ZGCairoStrokeKind kind = ZGCairoStrokeKind::kStroke;
    if (!ZGCairoSetStrokePath(cr, path.NativePath(), pathMatrix, &kind)) return false;
    const ZGBrush& brush = pen.GetBrush();
    const double alpha = ZGCairoPaintAlpha(ctx);
    switch (brush.GetStyle()) {
        case kZGBrushStylePattern:
            // One stroke seen through the alpha as a whole, overlaps included.
            cairo_push_group(cr);
            if (!SetPatternSource(port, ctx, brush)) {
                cairo_pattern_destroy(cairo_pop_group(cr));
                return false;
            }
            ZGCairoStrokePath(cr, kind);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, alpha);
            return true;
        case kZGBrushStyleSolid:
        case kZGBrushStyleLinearGradient:
        case kZGBrushStyleRadialGradient:
            // Gradient pens stroke in their first colour.
            ZGCairoSetSolidSource(cr, ZGCairoApplyColorFactor(brush.GetColor(), ctx.colorFactor),
                                  alpha);
            ZGCairoStrokePath(cr, kind);
            return true;
        default:
            cairo_new_path(cr);
            return false;
    }
}

}  // namespace

bool ZGGraphicsLow::ZGContextDrawPath(const ZGContext& ctx, const ZGPath& path,
                                      const ZGAffineTransform& t, ZGDrawMode mode) {
    const bool visible = ctx.alpha >= kZGContextMinAlpha;
    const bool fill = visible && ctx.brush.Appears() && (mode & kZGDrawModeNoFill) == 0;
    const bool stroke = visible && ctx.pen.Appears() && (mode & kZGDrawModeNoStroke) == 0;
    if (path.IsEmpty() || ZGCairoUsablePort(ctx) == nullptr) return false;
    const ZGPoint& o = path.Origin();
    const ZGAffineTransform m = ZGAffineTransformConcat(
        ZGAffineTransformConcat(ZGAffineTransformMakeTranslation(o.x, o.y), t), ctx.transform);
    bool drew = false;
    if (fill) drew = FillPart(ctx.port, ctx, path, m);
    if (stroke) drew = StrokePart(ctx.port, ctx, path, t, m) || drew;
    return drew;
}

bool ZGGraphicsLow::ZGContextClearPixels(const ZGContext& ctx, ZGColor c, const ZGRect& r) {
    const auto round = [](double v) { return std::floor(v + 0.5); };
    const double x0 = std::max(round(r.x0), 0.0);
    const double y0 = std::max(round(r.y0), 0.0);
    const double x1 = std::min(round(r.x1), round(ctx.width));
    const double y1 = std::min(round(r.y1), round(ctx.height));
    cairo_t* cr = ZGCairoUsablePort(ctx);
    if (cr == nullptr || !(x1 > x0 && y1 > y0)) return false;
    ZGCairoSavedState saved(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_fill(cr);
    return true;
}

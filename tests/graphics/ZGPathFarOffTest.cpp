// Shapes that reach millions of pixels beyond the bitmap, as a sound view at sample zoom makes
// them: each must paint exactly the pixels of a model that has the same visible part and stays
// near the origin.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DrawingProbe.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/low/ZGDrawMode.h"
#include "graphics/low/ZGGraphicsLow.h"
#include "graphics/paths/ZGPath.h"

namespace {

constexpr int kWidth = 20;
constexpr int kHeight = 10;
// The zoom of the zoomed cases: a unit of the caller's space is a million pixels.
constexpr double kZoom = 1e6;
const ZGAffineTransform kZoomed = ZGAffineTransformMakeScale(kZoom, kZoom);

using Drawing = std::function<void(ZGContext&)>;

struct Case {
    const char* name;
    Drawing far;
    Drawing model;
    bool antialias = false;
    // Gradients are looked up per pixel in the caller's space: a zoom may move a pixel to the
    // next of the 512 steps.
    int tolerance = 0;
};

ZGPath Polyline(std::initializer_list<ZGPoint> points, bool closed) {
    ZGPath path;
    bool first = true;
    for (const ZGPoint& p : points) {
        if (first)
            path.StartSubPath(p);
        else
            path.AddLine(p);
        first = false;
    }
    if (closed) path.CloseSubPath();
    return path;
}

ZGPath Rects(std::initializer_list<ZGRect> rects) {
    ZGPath path;
    for (const ZGRect& r : rects) path.AddRect(r, false);
    return path;
}

void Fill(ZGContext& ctx, const ZGPath& path, ZGBrushFillMode mode) {
    ctx.brush.SetStyleSolid(kZGColorRed);
    ctx.brush.SetFillMode(mode);
    ASSERT_TRUE(ctx.DrawPath(path));
}

void Stroke(ZGContext& ctx, const ZGPath& path, double width, unsigned cap, unsigned join) {
    ctx.pen.SetStyleSolid(kZGColorBlue, width, kZGPenSizeModeAbsolute);
    ctx.pen.SetLineCap(cap);
    ctx.pen.SetLineJoin(join);
    ASSERT_TRUE(
        ZGGraphicsLow::ZGContextDrawPath(ctx, path, kZGAffineTransformIdentity, kZGDrawModeNoFill));
}

// A pen relative to a zoom of kZoom, by default 5 million pixels wide: a reach that only an
// outline of the stroke can keep within Cairo's coordinates.
constexpr double kWideHalf = 2.5;
void WideStroke(ZGContext& ctx, const ZGPath& path, unsigned cap, unsigned join,
                double pixels = 2 * kWideHalf * kZoom) {
    ctx.transform = kZoomed;
    ctx.pen.SetStyleSolid(kZGColorBlue, pixels / kZoom, kZGPenSizeModeRelative);
    ctx.pen.SetLineCap(cap);
    ctx.pen.SetLineJoin(join);
    ASSERT_TRUE(
        ZGGraphicsLow::ZGContextDrawPath(ctx, path, kZGAffineTransformIdentity, kZGDrawModeNoFill));
}
// What a wide stroke paints on the bitmap, as a fill in the stroke's colour (by the even-odd
// rule, the default brush's).
void WideModel(ZGContext& ctx, const ZGPath& visible) {
    ctx.brush.SetStyleSolid(kZGColorBlue);
    ASSERT_TRUE(ctx.DrawPath(visible));
}

// A gradient whose rectangle is the bitmap's, whatever the path's extent.
void Gradient(ZGContext& ctx, bool radial, const ZGRect& bounds, const ZGRect& shape) {
    ZTBrushCustomGradient<double> custom;
    const double factors[] = {0, 1};
    const double positions[] = {0, 1};
    custom.SetFactors(factors, positions, 2);
    custom.SetBounds(bounds);
    if (radial) {
        ctx.brush.SetStyleRadialGradient(kZGColorRed, kZGColorBlue, custom, 0.3, 0.6);
    } else {
        ctx.brush.SetStyleLinearGradient(kZGColorRed, kZGColorBlue, custom, 0.4);
    }
    ASSERT_TRUE(ctx.DrawRect(shape));
}

// A zoomed rectangle, given in pixels.
ZGRect Unzoomed(const ZGRect& r) {
    return ZGRect{r.x0 / kZoom, r.y0 / kZoom, r.x1 / kZoom, r.y1 / kZoom};
}

void ClipAndFill(ZGContext& ctx, const ZGRect& clip, const ZGRect& whole) {
    ctx.SetClipRect(clip);
    ctx.brush.SetStyleSolid(kZGColorRed);
    ASSERT_TRUE(ctx.DrawRect(whole));
}

// A subpath that winds twice around rows 3 to 7 left of x = 12, in one piece.
ZGPath DoubleLoop(double left) {
    return Polyline(
        {{left, 1}, {18, 1}, {18, 9}, {left, 9}, {left, 3}, {12, 3}, {12, 7}, {left, 7}}, true);
}

// A band of rows 2 to 8 from left to x = 15 whose long sides are straight cubics, cut by the
// guard mid-curve.
ZGPath StraightCubicBand(double left) {
    const double right = 15;
    const double third = (right - left) / 3;
    ZGPath path;
    path.StartSubPath({left, 2});
    path.AddCubicBezier({left + third, 2}, {right - third, 2}, {right, 2});
    path.AddLine({right, 8});
    path.AddCubicBezier({right - third, 8}, {left + third, 8}, {left, 8});
    path.CloseSubPath();
    return path;
}

// A curve inside the bitmap between lines that run far off.
ZGPath CurveBetweenFarLines(double left) {
    ZGPath path;
    path.StartSubPath({left, 1});
    path.AddLine({10, 1});
    path.AddCubicBezier({18, 1}, {18, 9}, {10, 9});
    path.AddLine({left, 9});
    path.CloseSubPath();
    return path;
}

std::vector<Case> Cases() {
    const double far = -1e7;
    const double near = -50;
    const ZGRect whole{0, 0, kWidth, kHeight};
    // Wide strokes reach r = 2.5 million pixels: each path lies r away from the edges it makes.
    const double r = kWideHalf * kZoom;
    const double farOff = -1e12;
    const auto px = [](double x, double y) { return ZGPoint{x / kZoom, y / kZoom}; };
    const ZGPath wideCorner =
        Polyline({px(farOff, 4 + r), px(12 - r, 4 + r), px(12 - r, -farOff)}, false);
    // Turning at (35.25 - r, 30): the bevel's edge x - y = 5.25 crosses the bitmap.
    const ZGPath wideBevel =
        Polyline({px(farOff, 30), px(35.25 - r, 30), px(35.25 - r, -farOff)}, false);
    return {
        {"a fill from x = -1e7",
         [=](ZGContext& c) {
             Fill(c, Rects({{far, 0, 5, 10}}), 1);
         },
         [=](ZGContext& c) {
             Fill(c, Rects({{near, 0, 5, 10}}), 1);
         }},
        {"an antialiased fill from x = -1e7",
         [=](ZGContext& c) {
             Fill(c, Rects({{far, 0.3, 5.5, 9.25}}), 1);
         },
         [=](ZGContext& c) {
             Fill(c, Rects({{near, 0.3, 5.5, 9.25}}), 1);
         },
         true, 1},
        {"a fill under a zoom of 1e6",
         [=](ZGContext& c) {
             c.transform = kZoomed;
             Fill(c, Rects({Unzoomed({far, 0, 5, 10})}), 1);
         },
         [=](ZGContext& c) {
             Fill(c, Rects({{near, 0, 5, 10}}), 1);
         }},
        {"overlapping far rects, even-odd",
         [=](ZGContext& c) {
             Fill(c, Rects({{far, 2, 15, 8}, {5, 0, -far, 10}}), 0);
         },
         [=](ZGContext& c) {
             Fill(c, Rects({{near, 2, 15, 8}, {5, 0, -near, 10}}), 0);
         }},
        {"overlapping far rects, non-zero",
         [=](ZGContext& c) {
             Fill(c, Rects({{far, 2, 15, 8}, {5, 0, -far, 10}}), 1);
         },
         [=](ZGContext& c) {
             Fill(c, Rects({{near, 2, 15, 8}, {5, 0, -near, 10}}), 1);
         }},
        {"a subpath winding twice, even-odd", [=](ZGContext& c) { Fill(c, DoubleLoop(far), 0); },
         [=](ZGContext& c) { Fill(c, DoubleLoop(near), 0); }},
        {"a subpath winding twice, non-zero", [=](ZGContext& c) { Fill(c, DoubleLoop(far), 1); },
         [=](ZGContext& c) { Fill(c, DoubleLoop(near), 1); }},
        {"a curve between far lines", [=](ZGContext& c) { Fill(c, CurveBetweenFarLines(far), 1); },
         [=](ZGContext& c) { Fill(c, CurveBetweenFarLines(near), 1); }},
        {"straight cubics across the guard",
         [=](ZGContext& c) { Fill(c, StraightCubicBand(far), 1); },
         [=](ZGContext& c) {
             Fill(c, Rects({{near, 2, 15, 8}}), 1);
         }},
        {"an ellipse 2e7 pixels wide whose top is y = 5",
         [=](ZGContext& c) {
             ZGPath path;
             path.AddEllipseInRect({10 + far, 5 + 2 * far, 10 - far, 5}, false);
             Fill(c, path, 1);
         },
         [=](ZGContext& c) {
             Fill(c, Rects({{near, near, -near, 5}}), 1);
         }},
        {"a 2-pixel stroke from x = -1e7",
         [=](ZGContext& c) {
             Stroke(c, Polyline({{far, 5}, {15, 5}}, false), 2, kZGPenLineCapSquare, 0);
         },
         [=](ZGContext& c) {
             Stroke(c, Polyline({{near, 5}, {15, 5}}, false), 2, kZGPenLineCapSquare, 0);
         }},
        {"a stroke turning inside the bitmap",
         [=](ZGContext& c) {
             Stroke(c, Polyline({{far, 3}, {12, 3}, {12, -far}}, false), 2, 0, kZGPenLineJoinMiter);
         },
         [=](ZGContext& c) {
             Stroke(c, Polyline({{near, 3}, {12, 3}, {12, -near}}, false), 2, 0,
                    kZGPenLineJoinMiter);
         }},
        {"a closed stroke with far corners",
         [=](ZGContext& c) {
             Stroke(c, Rects({{far, far, 15, 7}}), 2, 0, kZGPenLineJoinRound);
         },
         [=](ZGContext& c) {
             Stroke(c, Rects({{near, near, 15, 7}}), 2, 0, kZGPenLineJoinRound);
         }},
        // Cut twice, the stroke must still turn its mitered corner at the start, not end there
        // in two round caps.
        {"a closed stroke starting at a corner",
         [=](ZGContext& c) {
             Stroke(c, Polyline({{16, 3}, {far, 3}, {far, 7}, {16, 7}}, true), 4,
                    kZGPenLineCapRound, kZGPenLineJoinMiter);
         },
         [=](ZGContext& c) {
             Stroke(c, Polyline({{16, 3}, {near, 3}, {near, 7}, {16, 7}}, true), 4,
                    kZGPenLineCapRound, kZGPenLineJoinMiter);
         }},
        // Both ends on one line through (13.2, 4.7), whose slope the cut must keep.
        {"an antialiased slanted stroke",
         [=](ZGContext& c) {
             Stroke(c, Polyline({{far, 4.7}, {13.2, 4.7}, {13.2 + 3.3e6, 4.7 + 9.9e6}}, false), 1.6,
                    kZGPenLineCapRound, kZGPenLineJoinRound);
         },
         [=](ZGContext& c) {
             Stroke(c, Polyline({{near, 4.7}, {13.2, 4.7}, {28.2, 49.7}}, false), 1.6,
                    kZGPenLineCapRound, kZGPenLineJoinRound);
         },
         true, 1},
        {"a 2-pixel stroke under a zoom of 1e6",
         [=](ZGContext& c) {
             c.transform = kZoomed;
             Stroke(c, Polyline({px(far, 5), px(15, 5)}, false), 2, 0, 0);
         },
         [=](ZGContext& c) {
             Stroke(c, Polyline({{near, 5}, {15, 5}}, false), 2, 0, 0);
         }},
        {"a wide stroke's butt end",
         [=](ZGContext& c) {
             WideStroke(c, Polyline({px(farOff, 4 + r), px(12, 4 + r)}, false), 0, 0);
         },
         [=](ZGContext& c) {
             WideModel(c, Rects({{near, 4, 12, -near}}));
         }},
        {"a wide stroke's square end",
         [=](ZGContext& c) {
             WideStroke(c, Polyline({px(farOff, 4 - r), px(12 - r, 4 - r)}, false),
                        kZGPenLineCapSquare, 0);
         },
         [=](ZGContext& c) {
             WideModel(c, Rects({{near, near, 12, 4}}));
         }},
        {"a wide stroke's round end",
         [=](ZGContext& c) {
             WideStroke(c, Polyline({px(farOff, 5), px(12 - r, 5)}, false), kZGPenLineCapRound, 0);
         },
         [=](ZGContext& c) {
             WideModel(c, Rects({{near, near, 12, -near}}));
         }},
        {"a wide stroke's mitered corner",
         [=](ZGContext& c) { WideStroke(c, wideCorner, 0, kZGPenLineJoinMiter); },
         [=](ZGContext& c) {
             WideModel(c, Rects({{near, 4, 12, -near}}));
         }},
        {"a wide stroke's bevelled corner",
         [=](ZGContext& c) { WideStroke(c, wideBevel, 0, kZGPenLineJoinBevel); },
         [=](ZGContext& c) {
             WideModel(c,
                       Polyline({{near, near - 5.25}, {-near + 5.25, -near}, {near, -near}}, true));
         }},
        // A square 2e7 pixels across stroked 5 pixels short of that: its hole shows in the middle.
        {"a wide stroke's square",
         [=](ZGContext& c) {
             WideStroke(c, Rects({Unzoomed({10 + far, 5 + far, 10 - far, 5 - far})}),
                        kZGPenLineCapButt, kZGPenLineJoinMiter, -2 * far - 10);
         },
         [=](ZGContext& c) {
             WideModel(c, Rects({{near, near, -near, -near}, {5, 0, 15, 10}}));
         }},
        {"a clip from x = -1e7",
         [=](ZGContext& c) {
             ClipAndFill(c, {far, 0, 5, 10}, whole);
         },
         [=](ZGContext& c) {
             ClipAndFill(c, {near, 0, 5, 10}, whole);
         }},
        {"a clip under a zoom of 1e6",
         [=](ZGContext& c) {
             c.transform = kZoomed;
             ClipAndFill(c, Unzoomed({far, 0, 5, 10}), Unzoomed(whole));
         },
         [=](ZGContext& c) {
             ClipAndFill(c, {near, 0, 5, 10}, whole);
         }},
        {"a linear gradient from x = -1e7",
         [=](ZGContext& c) {
             Gradient(c, false, whole, {far, 0, 20, 10});
         },
         [=](ZGContext& c) {
             Gradient(c, false, whole, {near, 0, 20, 10});
         }},
        {"a radial gradient from x = -1e7",
         [=](ZGContext& c) {
             Gradient(c, true, whole, {far, 0, 20, 10});
         },
         [=](ZGContext& c) {
             Gradient(c, true, whole, {near, 0, 20, 10});
         }},
        {"a linear gradient under a zoom of 1e6",
         [=](ZGContext& c) {
             c.transform = kZoomed;
             Gradient(c, false, Unzoomed(whole), Unzoomed({far, 0, 20, 10}));
         },
         [=](ZGContext& c) {
             Gradient(c, false, whole, {near, 0, 20, 10});
         },
         false, 2},
        {"a radial gradient under a zoom of 1e6",
         [=](ZGContext& c) {
             c.transform = kZoomed;
             Gradient(c, true, Unzoomed(whole), Unzoomed({far, 0, 20, 10}));
         },
         [=](ZGContext& c) {
             Gradient(c, true, whole, {near, 0, 20, 10});
         },
         false, 2},
    };
}

TEST(PathRenderFarOff, PaintsThePixelsOfTheVisiblePart) {
    for (const Case& c : Cases()) {
        DrawingProbe far(kWidth, kHeight);
        DrawingProbe model(kWidth, kHeight);
        if (c.antialias) far.ctx.flags = model.ctx.flags = kZGContextFlagAntialias;
        c.far(far.ctx);
        c.model(model.ctx);
        ASSERT_FALSE(model.IsBlank()) << c.name;
        int differing = 0;
        for (int y = 0; y < kHeight && differing < 3; ++y) {
            for (int x = 0; x < kWidth && differing < 3; ++x) {
                if (Near(far.At(x, y), model.At(x, y), c.tolerance)) continue;
                ADD_FAILURE() << c.name << ": pixel " << x << "," << y;
                ++differing;
            }
        }
    }
}

}  // namespace

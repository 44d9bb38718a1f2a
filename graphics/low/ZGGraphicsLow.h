#pragma once

#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "graphics/low/ZGDrawMode.h"
#include "graphics/low/ZGImageQuality.h"
#include "graphics/low/ZGTextAlignment.h"
#include "kernel/text/ZKStringArray.h"
#include "kernel/text/ZKStringEncoding.h"

class ZGContext;
class ZGFont;
class ZGImage;
class ZGPath;

// The back end of the graphics library over the native 2-D layer. It is declared below every
// folder that calls it and defined by the layer that has what each part needs: the display scale
// here (ZGDisplayScale.cpp), the measurements of a path's native element list with the paths
// (graphics/paths/ZGGraphicsLow.cpp), the outlines and measures of texts with the fonts
// (graphics/text/ZGGraphicsLowText.cpp), and filling, stroking, clearing and drawing images and
// text on a context's port in the Cairo layer (graphics/cairo/).
class ZGGraphicsLow {
public:
    // The main screen's backing scale factor as the installed provider answers it; 1 without one
    // (see ZGDisplayScale.h).
    static double ZGGetMainScreenDisplayScale();

    // The path's box in absolute coordinates. With flattened false every point of the native path
    // counts, curve control points included; with flattened true curves count by their true
    // extent. An empty path gives the rectangle of no size at its origin.
    static ZGRect ZGPathGetBoundingBox(const ZGPath& path, bool flattened);

    // Whether the outline passes within the tolerance of the point, distances being measured after
    // mapping both the point (taken relative to the path's origin) and the outline through t: a
    // tolerance in pixels works with a map-to-pixel transform. Curves count as 8 chords each; a
    // close counts as the line back to its subpath's start, a move as nothing. A tolerance of 0 or
    // less (or NaN) asks for the point to lie exactly on the outline. False for an empty path.
    static bool ZGPathIsPointOnPath(const ZGPath& path, const ZGPoint& point, double tolerance,
                                    const ZGAffineTransform& t);

    // Fills, then strokes the path on the context's port with the context's brush, pen, alpha,
    // colour factor and clip. Each point p of the native path lands at ((p + origin)·t)·C in the
    // port's user space, C being the context transform. The fill runs when the mode has no
    // kZGDrawModeNoFill bit, alpha ≥ kZGContextMinAlpha and the brush appears; the stroke likewise
    // with kZGDrawModeNoStroke and the pen. A part whose transforms are singular or not finite,
    // or whose path or values leave the finite numbers, is skipped and leaves the port usable.
    // True when the fill or the stroke part drew.
    static bool ZGContextDrawPath(const ZGContext& ctx, const ZGPath& path,
                                  const ZGAffineTransform& t, ZGDrawMode mode);

    // Fills the rectangle r (coordinates rounded with floor(v + 0.5), intersected with the
    // context's area) in the port's user space with c's RGB made opaque, without antialiasing,
    // transform, clip or alpha. False without port or when nothing is left of r.
    static bool ZGContextClearPixels(const ZGContext& ctx, ZGColor c, const ZGRect& r);

    // Draws the image upright with its lower-left pixel corner at at, one pixel one unit, under
    // t then the context transform, seen through the alpha and clip; sampled as the quality asks
    // (0 the native default, 1 and 2 low, 3 and 4 high, other values the default). A colour
    // factor further than 0.004 from 1 changes no colour but the way the image meets what lies
    // beneath: soft light below 1, hard light above. False, drawing nothing, without port or
    // image, below kZGContextMinAlpha, or when the transforms are singular or not finite.
    static bool ZGContextDrawImage(const ZGContext& ctx, const ZGImage& img, const ZGPoint& at,
                                   const ZGAffineTransform& t, ZGImageQuality quality);

    // Text outlines and measures. A text's lines end at every line feed and every carriage return
    // (see ZGTextSplitLines); glyphs are taken one per character, without kerning or ligatures,
    // with their unhinted advances, and the lines' baselines lie one line height
    // (ZGFont::GetLineHeight) apart when there are several.

    // Adds the glyph outlines of the text to the path, the first baseline starting at at, which
    // becomes the path's origin when it has none; each line is aligned on its own by its ink:
    // left (any alignment but centre and right) puts its pen start at at.x, centre the middle of
    // its ink, right the right edge of its ink. False, with the path untouched, for an empty text
    // or an invalid font.
    static bool ZGPathAddUText(ZGPath* path, const ZGFont& font, const ZKUniStringArray& text,
                               const ZGPoint& at, ZGTextAlignment alignment);
    // (0, 0) for an empty text or an invalid font. A text with a line break measures as the box
    // of its outlines (its width and height); otherwise the width is the sum of the advances and
    // the height the font size.
    static ZGSize ZGFontGetUTextExtent(const ZGFont& font, const ZKUniStringArray& text);
    // Ascent + descent + leading of the font's face; 0 for an invalid font.
    static double ZGFontGetLineHeight(const ZGFont& font);

    // Text drawing on a context's port (graphics/cairo/ZGGraphicsLowCairoText.cpp). A text is
    // filled with the brush's first colour when the brush appears and its outline stroked with
    // the pen's first colour and width when the pen appears, both after the colour factor and
    // seen through the alpha; the clip applies. Nothing (false) without port, below
    // kZGContextMinAlpha, when neither brush nor pen appears, or for an invalid font.

    // Draws the 8-bit text, or the UTF-16 text when the 8-bit one is empty, its first baseline
    // starting at at, under t then the context transform. Lines break at every CR and every LF
    // and lie one line height apart; each is aligned on its own by its ink as
    // ZGPathAddUText aligns its outline. False for an empty text.
    static bool ZGContextDrawUText(const ZGContext& ctx, const ZGFont& font, const ZKString& text,
                                   const ZKUniStringArray& utext, const ZGPoint& at,
                                   const ZGAffineTransform& t, ZGTextAlignment alignment);
    // Draws strings[i] (8-bit, one line each) at points[i] for every i below both counts, under t
    // then the context transform, each aligned by its ink. False when there is nothing to draw.
    static bool ZGContextDrawStrings(const ZGContext& ctx, const ZGFont& font,
                                     const ZKStringArray& strings, const ZGPointArray& points,
                                     const ZGAffineTransform& t, ZGTextAlignment alignment);
};

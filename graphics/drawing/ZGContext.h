#pragma once

#include <cstdint>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "graphics/drawing/ZTClonePtr.h"
#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "graphics/low/ZGImageQuality.h"
#include "graphics/low/ZGTextAlignment.h"
#include "kernel/text/ZKStringArray.h"
#include "kernel/text/ZKStringEncoding.h"

struct ZGNativePort;
class ZGFont;
class ZGImage;
class ZGPath;
class ZGPicture;

// Bit of ZGContext::flags: antialiasing on.
inline constexpr uint32_t kZGContextFlagAntialias = 1;
// Below this global alpha nothing is drawn at all.
inline constexpr double kZGContextMinAlpha = 0.004;

// The one object through which everything draws: a native port (never owned) with the drawing
// state that this library manages itself. Every drawing call installs the state on the port,
// draws and restores the port's own state, so a context can be copied, changed and handed to
// nested drawing code freely. A context without port draws nothing.
//
// The fields other than the clip are set directly by the callers.
class ZGContext {
public:
    // Flags kZGContextFlagAntialias, alpha 1, colour factor 1, width and height floor(size +
    // 0.5) per axis, identity transform, null brush and pen, phase (0, 0), no clip.
    ZGContext(ZGNativePort* port, const ZGSize& size);
    // Copies every field; the copy holds a copy of the clip path. Moving hands the clip over.
    // Defaulted where the path is known (ZGContext.cpp).
    ZGContext(const ZGContext& other);
    ZGContext(ZGContext&& other) noexcept;
    ZGContext& operator=(const ZGContext& other);
    ZGContext& operator=(ZGContext&& other) noexcept;
    ~ZGContext();

    // Drops the clip and resets every field but the port and the size to its constructed value.
    void ResetAll();

    // Drops the clip.
    void ResetClip();
    // The clip becomes the rectangle, normalised; an empty one leaves no clip.
    void SetClipRect(const ZGRect& r);
    // The clip becomes a copy of p; an empty p leaves no clip.
    void SetClipPath(const ZGPath& p);
    // Whether there is a clip path and it is not empty.
    bool HasClip() const;
    // The clip path, owned by the context, in the caller's coordinates (mapped by the context
    // transform only); null when none.
    const ZGPath* GetClipPath() const { return fClipPath.get(); }

    // Pixel clearing ignores the transform, clip, alpha, colour factor, brush and pen: the pixel
    // rectangle (coordinates rounded, clipped to the area) is filled with c's RGB made opaque,
    // without antialiasing. True when a non-empty rectangle was filled.
    // The whole area in opaque black.
    bool ClearPixels() const;
    bool ClearPixels(ZGColor c) const;
    bool ClearPixelsRect(ZGColor c, const ZGRect& r) const;

    // Shapes, filled then stroked (draw mode 0) under the identity transform. r is normalised; an
    // empty r, an alpha below kZGContextMinAlpha, or neither brush nor pen appearing draws
    // nothing. True when something was drawn.
    bool DrawRect(const ZGRect& r) const;
    bool DrawEllipseInRect(const ZGRect& r) const;
    // Corner radius from the factor as ZGPath::AddRoundedRect fixes it.
    bool DrawRoundedRect(const ZGRect& r, double radiusFactor) const;
    // The segment a–b, stroked only; nothing unless the pen appears.
    bool DrawSegment(const ZGPoint& a, const ZGPoint& b) const;
    // Lines through the points (at least 2), closed when asked, under the identity or t.
    bool DrawLines(const ZGPointArray& points, bool closed) const;
    bool DrawLines(const ZGPointArray& points, const ZGAffineTransform& t, bool closed) const;
    // One rectangle subpath each, taken as given, under the identity or t.
    bool DrawRects(const ZGRectArray& rects) const;
    bool DrawRects(const ZGRectArray& rects, const ZGAffineTransform& t) const;

    // The path filled then stroked under the identity or t (ZGGraphicsLow::ZGContextDrawPath).
    bool DrawPath(const ZGPath& p) const;
    bool DrawPath(const ZGPath& p, const ZGAffineTransform& t) const;
    // The path placed so that its bounding box lands on dest (see ZGContextGetFitTransform); an
    // empty path draws nothing.
    bool DrawPath(const ZGPath& p, const ZGRect& dest, bool keepAspect) const;

    // Images and pictures, defined with them (graphics/images/ZGContextImage.cpp).
    // Images (ZGGraphicsLow::ZGContextDrawImage): the image upright with its lower-left pixel
    // corner at at, one pixel one unit, under t then the context transform. True when drawn.
    bool DrawImage(const ZGImage& img, const ZGPoint& at, const ZGAffineTransform& t,
                   ZGImageQuality q) const;
    // The image's pixel rectangle (0, 0, width, height) placed on dest (see
    // ZGContextGetFitTransform); an empty image draws nothing.
    bool DrawImage(const ZGImage& img, const ZGRect& dest, bool keepAspect, ZGImageQuality q) const;
    // A path picture as DrawPath(path, t) or DrawPath(path, dest, keepAspect); an image picture
    // as its image at (0, 0) under t or DrawImage(image, dest, keepAspect, q); a picture of
    // nothing draws nothing.
    bool DrawPicture(const ZGPicture& pic, const ZGAffineTransform& t, ZGImageQuality q) const;
    bool DrawPicture(const ZGPicture& pic, const ZGRect& dest, bool keepAspect,
                     ZGImageQuality q) const;

    // Text (ZGGraphicsLow::ZGContextDrawUText): the 8-bit or UTF-16 text, its first baseline
    // starting at at, under t then the context transform, aligned at at.x. True when drawn.
    bool DrawText(const ZKString& s, const ZGFont& f, const ZGPoint& at, const ZGAffineTransform& t,
                  ZGTextAlignment a) const;
    bool DrawUText(const ZKUniStringArray& text, const ZGFont& f, const ZGPoint& at,
                   const ZGAffineTransform& t, ZGTextAlignment a) const;
    // The text placed in r by the font's GetTextPosInBounds(r, h, v), aligned left (h < 0),
    // centred (h = 0) or right (h > 0) there, under the identity.
    bool DrawText(const ZKString& s, const ZGFont& f, const ZGRect& r, int h, int v) const;
    bool DrawUText(const ZKUniStringArray& text, const ZGFont& f, const ZGRect& r, int h,
                   int v) const;
    // One line per string at the point of the same index (ZGGraphicsLow::ZGContextDrawStrings).
    bool DrawStrings(const ZKStringArray& strings, const ZGFont& f, const ZGPointArray& points,
                     const ZGAffineTransform& t, ZGTextAlignment a) const;

    ZGNativePort* port = nullptr;
    uint32_t flags = kZGContextFlagAntialias;
    // Global opacity 0..1 of everything drawn.
    double alpha = 1.0;
    // Brightness factor of every fill and stroke colour's RGB; 1 leaves them unchanged.
    double colorFactor = 1.0;
    // The drawable area in native units, whole numbers.
    double width = 0.0;
    double height = 0.0;
    // From the caller's coordinates to the port's native user space.
    ZGAffineTransform transform = kZGAffineTransformIdentity;
    ZGBrush brush;
    ZGPen pen;
    // Phase of pattern brushes and pens in the port's base units, rounded when used.
    ZGPoint patternPhase;

private:
    ZTClonePtr<ZGPath> fClipPath;
};

// The transform that maps the source box onto dest (not normalised). With keepAspect, dest is
// first narrowed along one axis about its centre to the source's aspect |height / width| (0 for
// a source without width), keeping dest's direction. All zeros (drawing nothing) when the source
// has no width or no height.
ZGAffineTransform ZGContextGetFitTransform(const ZGRect& source, const ZGRect& dest,
                                           bool keepAspect);

#pragma once

#include <cstdint>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"

class ZGContext;

// The colours of the marks drawn over shapes.
inline constexpr ZGColor kZGColorSelected{0, 0, 200, 255};  // selection frames and handles
inline constexpr ZGColor kZGColorSelAlias{0, 200, 0, 255};  // the selection frame of an alias
inline constexpr ZGColor kZGColorSelEdit{0, 0, 255, 255};   // the editing pen
inline constexpr ZGColor kZGColorSelError{200, 0, 0, 255};  // the cross of a failed drawing

// The fill and the stroke of a new vector symbol.
extern const ZGBrush kZGBrushDefault;
extern const ZGPen kZGPenDefault;
// What vector symbols draw with under the quick and the editing draw flags: outlines only.
extern const ZGBrush kZGBrushQuick;
extern const ZGPen kZGPenQuick;
extern const ZGBrush kZGBrushEditing;
extern const ZGPen kZGPenEditing;

// The handle size of a symbol's selection marks, in pixels.
inline constexpr double kZGHandleSize = 6.0;

// Draws handle marks at the points first to last (either order; both limited to the last point,
// so 0 and 0xFFFFFFFF mean all): at each point mapped through the context's transform, a circle
// (ellipses) or a square floor(size / 2) pixels from the point on each side, filled and stroked
// with the context's brush, pen and alpha under the identity transform, so that the marks keep
// their pixel size at every zoom. Nothing for no points, an alpha below 0.004, or neither brush
// nor pen appearing.
void ZGDrawStandardPoints(const ZGContext& ctx, const ZGPointArray& points, uint32_t first,
                          uint32_t last, double size, bool ellipses);

// Draws the dotted frame of rubber bands and zoom boxes: r's corners mapped through the
// context's transform and rounded to whole pixels, stroked with a 2-pixel pen of pattern 21 in
// the colour (transparent between the dots), under the identity transform.
void ZGDrawStandardDotsRect(const ZGContext& ctx, const ZGRect& r, ZGColor colour);

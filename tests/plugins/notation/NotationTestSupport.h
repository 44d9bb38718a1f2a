#pragma once

// What the notation tests share: paths filled into bitmaps one unit a pixel, saved as pictures,
// and the engraver's layout of a text.
#include <memory>
#include <string>

#include "graphics/geometry/ZGRect.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/low/ZGBrushFillMode.h"
#include "graphics/paths/ZGPath.h"

// A path filled black on white, one unit a pixel, with a margin around its bounding box.
struct FilledPath {
    std::unique_ptr<ZGBitmap> bitmap;
    ZGRect box;  // the path's bounding box
    double margin = 0.0;

    // Whether the pixel that covers the path's point (x, y) is mostly black.
    bool IsInkAt(double x, double y) const;
};

FilledPath FillPath(const ZGPath& path, ZGBrushFillMode mode, bool antialias);
// Saves the bitmap as name.png in the build's screenshots folder; false when it cannot.
bool SaveScreenshot(const ZGBitmap& bitmap, const std::string& name);
// The layout dump of the text (empty when it does not parse or lay out); the engraver must have
// been started.
std::string LayoutDump(const std::string& text);

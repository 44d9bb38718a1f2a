/*
 * Turns paths and music text into results a test can examine. FillPath renders a path into a white
 * bitmap just large enough for its box and margin, and FilledPath::IsInkAt maps path coordinates
 * back through that same box and margin. The remaining helpers write a bitmap to disk and run text
 * through the engraver's parse and layout.
 */
#include "plugins/notation/NotationTestSupport.h"

#include <cmath>
#include <filesystem>

#include "graphics/drawing/ZGContext.h"
#include "graphics/images/ZGImage.h"
#include "graphics/images/ZGImageFile.h"
#include "plugins/notation/engraver/GuidoEngine.h"

bool FilledPath::IsInkAt(double x, double y) const {
    // With box.x0 = 10 and margin 20, x = 12.5 gives 22.5 and so pixel column 22. Flooring before
    // the range test matters: -0.5 becomes -1 and is rejected, whereas a plain cast would make it
    // column 0.
    const double px = std::floor(x - box.x0 + margin);
    const double py = std::floor(y - box.y0 + margin);
    if (px < 0 || py < 0 || px >= bitmap->GetWidth() || py >= bitmap->GetHeight()) return false;
    const ZGColor c = bitmap->GetPixelColor(static_cast<uint32_t>(px), static_cast<uint32_t>(py));
    return c.red < 128 && c.green < 128 && c.blue < 128;
}

FilledPath FillPath(const ZGPath& path, ZGBrushFillMode mode, bool antialias) {
    FilledPath out;
    out.margin = 20.0;
    out.box = path.GetBoundingBox();
    // Rounded up so a fractional box keeps its full margin: a box from 10 to 50.5 needs 40.5 + 40
    // = 80.5, hence 81 pixels.
    const auto width = static_cast<uint32_t>(std::ceil(out.box.x1 - out.box.x0 + 2 * out.margin));
    const auto height = static_cast<uint32_t>(std::ceil(out.box.y1 - out.box.y0 + 2 * out.margin));
    out.bitmap = std::make_unique<ZGBitmap>(width, height, kZGBitmapOptionZeroFill);
    out.bitmap->ClearPixels(kZGColorWhite);
    ZGContext ctx = out.bitmap->GetContextOfBitmap();
    if (!antialias) ctx.flags &= ~kZGContextFlagAntialias;
    ctx.brush.SetStyleSolid(kZGColorBlack);
    ctx.brush.SetFillMode(mode);
    ctx.pen.SetStyleNone();
    ctx.DrawPath(
        path, ZGAffineTransformMakeTranslation(out.margin - out.box.x0, out.margin - out.box.y0));
    return out;
}

bool SaveScreenshot(const ZGBitmap& bitmap, const std::string& name) {
    std::error_code error;
    // The error code overload keeps a failure from throwing; an unusable folder then shows in the
    // result of the save.
    std::filesystem::create_directories(ZONO_SCREENSHOT_DIR, error);
    const ZGImage image(bitmap);
    return image.SaveToFile(ZKFilePath(std::string(ZONO_SCREENSHOT_DIR) + "/" + name + ".png"),
                            kZGImageFilePNG, 1.0, false);
}

std::string LayoutDump(const std::string& text) {
    ARHandler ar = nullptr;
    GRHandler gr = nullptr;
    std::string dump;
    if (GuidoParseBuffer(text.data(), text.size(), &ar) == kGuidoNoErr &&
        GuidoAR2GR(ar, nullptr, &gr) == kGuidoNoErr) {
        dump = GuidoGetLayoutDump(gr);
    }
    // Both handles start as null and are freed on every path, the layout before the parsed music
    // it was made from.
    GuidoFreeGR(gr);
    GuidoFreeAR(ar);
    return dump;
}

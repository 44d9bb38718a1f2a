// Paths reach the renderer with any coordinates a document or a zoom makes: filled, stroked and
// clipped with points up to ±1e12 under zooms up to 1e6, they must draw without harm into a small
// bitmap, and a path moved wholly beyond the bitmap's left edge (by more than its stroke reaches)
// must paint nothing there, as a path whose coordinates wrapped around would.
//
// The input: a flag byte (bit 0 antialiasing, bit 1 the even-odd rule, bits 2-3 the cap, bits 4-5
// the join, bit 6 a relative pen, bit 7 a clip), the pen size (byte / 255 × 96), the zoom
// (10^(byte mod 13 − 6)), the turn (byte / 256 of a full turn), then path elements: a byte whose
// value mod 5 picks move, line, quadratic, cubic or close, followed by its points, each coordinate
// 3 bytes: a decimal exponent (mod 13) and a signed 16-bit mantissa over 32768.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGGeometry.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/low/ZGDrawMode.h"
#include "graphics/low/ZGGraphicsLow.h"
#include "graphics/paths/ZGPath.h"

namespace {

constexpr uint32_t kSide = 16;
constexpr size_t kMaxElements = 64;

class Input {
public:
    Input(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
    bool Has(size_t n) const { return fSize - fPos >= n; }
    uint8_t Byte() { return Has(1) ? fData[fPos++] : 0; }
    double Coordinate() {
        const int exponent = Byte() % 13;
        const auto mantissa = static_cast<int16_t>(static_cast<uint16_t>(Byte() << 8 | Byte()));
        return mantissa / 32768.0 * std::pow(10.0, exponent);
    }
    ZGPoint Point() {
        const double x = Coordinate();
        return {x, Coordinate()};
    }

private:
    const uint8_t* fData;
    size_t fSize;
    size_t fPos = 0;
};

ZGPath ReadPath(Input& in) {
    ZGPath path;
    for (size_t i = 0; i < kMaxElements && in.Has(1); ++i) {
        switch (in.Byte() % 5) {
            case 0:
                path.StartSubPath(in.Point());
                break;
            case 1:
                path.AddLine(in.Point());
                break;
            case 2: {
                const ZGPoint control = in.Point();
                path.AddQuadBezier(control, in.Point());
                break;
            }
            case 3: {
                const ZGPoint c1 = in.Point();
                const ZGPoint c2 = in.Point();
                path.AddCubicBezier(c1, c2, in.Point());
                break;
            }
            default:
                path.CloseSubPath();
                break;
        }
    }
    return path;
}

bool IsBlank(const ZGBitmap& bitmap) {
    for (uint64_t i = 0; i < bitmap.GetByteLength(); ++i) {
        if (bitmap.GetPixels()[i] != 0) return false;
    }
    return true;
}

void Draw(ZGContext ctx, const ZGPath& path, bool clip) {
    ZGGraphicsLow::ZGContextDrawPath(ctx, path, kZGAffineTransformIdentity,
                                     kZGDrawModeFillAndStroke);
    if (clip) {
        ctx.SetClipPath(path);
        ctx.DrawRect({-1e13, -1e13, 1e13, 1e13});
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const uint8_t flags = in.Byte();
    const double penSize = in.Byte() / 255.0 * 96.0;
    const double zoom = std::pow(10.0, in.Byte() % 13 - 6);
    const double turn = in.Byte() / 256.0 * 2.0 * kPi;
    const ZGPath path = ReadPath(in);
    const bool clip = (flags & 0x80) != 0;

    ZGBitmap bitmap(kSide, kSide, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    ctx.flags = flags & 1;
    ctx.brush.SetStyleSolid(kZGColorRed);
    ctx.brush.SetFillMode((flags & 2) != 0 ? 0 : 1);
    ctx.pen.SetStyleSolid(kZGColorBlue, penSize,
                          (flags & 0x40) != 0 ? kZGPenSizeModeRelative : kZGPenSizeModeAbsolute);
    ctx.pen.SetLineCap((flags >> 2) & 3);
    ctx.pen.SetLineJoin((flags >> 4) & 3);
    ctx.transform = ZGAffineTransformConcat(ZGAffineTransformMakeRotation(turn),
                                            ZGAffineTransformMakeScale(zoom, zoom));
    Draw(ctx, path, clip);

    // The same path, unzoomed, moved left of the bitmap by more than a miter of the pen reaches.
    if (path.IsEmpty()) return 0;
    const ZGRect box = path.GetBoundingBox();
    ZGPath beyond = path;
    beyond.ApplyTransform(ZGAffineTransformMakeTranslation(-box.x1 - 6.0 * penSize - 4.0, 0.0));
    if (!(beyond.GetBoundingBox().x1 < -5.0 * penSize - 2.0)) return 0;
    ZGBitmap blank(kSide, kSide, kZGBitmapOptionZeroFill);
    ZGContext left = blank.GetContextOfBitmap();
    left.flags = ctx.flags;
    left.brush = ctx.brush;
    left.pen = ctx.pen;
    left.pen.SetSizeMode(kZGPenSizeModeAbsolute);
    Draw(left, beyond, clip);
    Check(IsBlank(blank));
    return 0;
}

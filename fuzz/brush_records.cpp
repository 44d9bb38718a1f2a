// Brushes and pens come from documents as they stand, NaN and out-of-range values included: a
// damaged or hostile record or dictionary must read as a status or a value that draws without
// harm. The input: a flag byte, a brush record, a pen record, then a dictionary in its binary
// form read as the dictionary forms of both.
#include <cstdint>
#include <cstdlib>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/drawing/ZGPen.h"
#include "graphics/images/ZGBitmap.h"
#include "graphics/paths/ZGPath.h"
#include "kernel/files/ZKFile.h"
#include "kernel/system/ZKLog.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"

namespace {

// Fills and strokes a few shapes that cover every part of the renderer.
void Draw(const ZGBrush& brush, const ZGPen& pen, uint8_t flags) {
    static ZGBitmap bitmap(16u, 16u, kZGBitmapOptionZeroFill);
    ZGContext ctx = bitmap.GetContextOfBitmap();
    ctx.flags = flags & 1;
    ctx.brush = brush;
    ctx.pen = pen;
    ctx.patternPhase = {static_cast<double>(flags >> 4), -3.0};
    if ((flags & 2) != 0) ctx.SetClipRect({2, 2, 12, 14});
    if ((flags & 4) != 0) ctx.transform = {0.5, 0.2, -0.3, 1.5, 2, 1};
    ctx.DrawRect({1, 1, 15, 9});
    ctx.DrawEllipseInRect({3, 4, 13, 15});
    ctx.DrawSegment({0, 0}, {16, 16});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    ZKLogErrorMute();
    ZKFile file(data + 1, static_cast<unsigned int>(size - 1));
    file.SetEndianness((data[0] & 8) != 0 ? 1 : 2);
    if (file.OpenForRead() != 0) std::abort();
    ZGBrush brush;
    ZGPen pen;
    const int brushStatus = brush.ReadFromFile(file);
    const int penStatus = pen.ReadFromFile(file);
    // A failed read leaves the null value.
    if (brushStatus != 0 && !(brush == kZGNullBrush)) std::abort();
    if (penStatus != 0 && !(pen == kZGNullPen)) std::abort();
    // What was read writes back to the same record and reads back equal.
    ZKFile copy(kZKFileMemory);
    copy.SetEndianness(file.GetEndianness());
    if (copy.CreateForReadWrite() != 0 || pen.WriteToFile(copy) != 0) std::abort();
    copy.SetPos(0);
    ZGPen again;
    if (again.ReadFromFile(copy) != 0 || !(again == pen)) std::abort();
    ZKDictionary dictionary;
    if (dictionary.ReadFromFile(file) == 0) {
        ZKValue value;
        value.SetasZKDictionary(dictionary);
        const bool convert = (data[0] & 0x40) != 0;
        brush.ReadFromValue(value, convert);
        pen.ReadFromValue(value, convert);
        // The dictionary form keeps the style, known or not.
        ZKValue written;
        pen.WriteToValue(&written);
        ZGPen reread = pen;
        reread.ReadFromValue(written, convert);
        if (reread.GetBrush().GetStyle() != pen.GetBrush().GetStyle()) std::abort();
    }
    Draw(brush, pen, data[0]);
    ZGPen brushed = pen;
    brushed.SetBrush(brush);
    Draw(pen.GetBrush(), brushed, data[0]);
    ZKLogErrorUnmute();
    return 0;
}

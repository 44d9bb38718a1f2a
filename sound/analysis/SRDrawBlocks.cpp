/*
 * Paints the stored blocks of a channel into the pixels of a context by weighted resampling, then
 * hatches the part that is not computed yet. The loaded blocks form one wide cell grid; the
 * visible part of it is expressed once in cells and once in pixels, and SRMapTransCompute turns
 * that pair into one table per axis. Each pixel then sums the colours of its cells, weighted by
 * the product of both tables' weights. Block pointers are used only while the provider grants
 * access. The edge lines and the hatch follow once the bitmap is closed.
 */
#include "sound/analysis/SRDrawBlocks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/drawing/ZGContext.h"
#include "graphics/geometry/ZGAffineTransform.h"
#include "graphics/images/ZGBitmap.h"
#include "kernel/containers/ZTArray.h"
#include "sound/analysis/SRDataProvider.h"
#include "sound/analysis/SREquatzTable.h"

namespace {

// Positions and extents that the tables turn into indexes stay well inside the int range.
constexpr double kMaxIndex = 1073741824.0;
// The pattern and its dark colour that hatch what is not computed yet.
constexpr unsigned int kSRMissingPattern = 3;
constexpr ZGColor kSRMissingColor{63, 63, 63, 255};

bool LowIsIndexable(double value) {
    return std::isfinite(value) && std::fabs(value) < kMaxIndex;
}

// The intersection by larger minimum and smaller maximum; the null rectangle when empty.
ZGRect LowIntersect(const ZGRect& a, const ZGRect& b) {
    const ZGRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                   std::min(a.y1, b.y1)};
    return r.IsEmpty() ? kZGNullRect : r;
}

// The transform that maps the rectangle from onto (0, 0, width, height); the null transform when
// it has no width or no height.
ZGAffineTransform LowMapOnto(const ZGRect& from, double width, double height) {
    if (from.x1 == from.x0 || from.y1 == from.y0) return kZGNullAffineTransform;
    const double sx = width / (from.x1 - from.x0);
    const double sy = height / (from.y1 - from.y0);
    // For x from 10 to 30 and width 200, sx is 10 and the shift −100, so 10 maps to 0 and 30 to
    // 200.
    return {sx, 0.0, 0.0, sy, -from.x0 * sx, -from.y0 * sy};
}

// Maps two opposite corners only, which describes the whole rectangle as long as the transform
// just scales and shifts.
ZGRect LowApply(const ZGAffineTransform& t, const ZGRect& r) {
    const ZGPoint a = ZGAffineTransformApply(t, ZGPoint{r.x0, r.y0});
    const ZGPoint b = ZGAffineTransformApply(t, ZGPoint{r.x1, r.y1});
    return {a.x, a.y, b.x, b.y};
}

// The pixel value of an opaque colour in the bitmap's byte order.
void LowWritePixel(uint8_t* pixel, bool littleEndian, double r, double g, double b) {
    const auto byte = [](double sum) {
        return static_cast<uint8_t>(static_cast<int>(sum + 0.5) & 0xFF);
    };
    // Both branches store the 32-bit value 0xAARRGGBB, with its bytes laid out in the bitmap's
    // order.
    if (littleEndian) {
        pixel[0] = byte(b);
        pixel[1] = byte(g);
        pixel[2] = byte(r);
        pixel[3] = 255;
    } else {
        pixel[0] = 255;
        pixel[1] = byte(r);
        pixel[2] = byte(g);
        pixel[3] = byte(b);
    }
}

// Frees a table when it goes.
struct LowTable {
    SRMapTrans* records = nullptr;
    ~LowTable() { std::free(records); }
};

}  // namespace

// Lists for each destination pixel a run of source cells with their weights. Runs close with an
// end-of-run record and the table with an end-of-table record; the drawing loops rely on both
// having a negative dest. The caller frees the table, and *out stays null when the input gives
// none.
void SRMapTransCompute(SRMapTrans** out, bool vertical, const ZGRect& dest, int destSize,
                       const ZGRect& src, int srcSize) {
    *out = nullptr;
    const double e = vertical ? dest.y1 - dest.y0 : dest.x1 - dest.x0;
    const double srcExtent = vertical ? src.y1 - src.y0 : src.x1 - src.x0;
    // Written as a negation so that a NaN extent is turned away too, along with one shorter than a
    // pixel.
    if (!(e >= 1.0) || destSize <= 0 || srcSize <= 0) return;
    const double h = srcExtent / e;
    // Rectangles count y upwards but rows count from the top: with destSize 100 and y1 90 the
    // first row is 10. The source is flipped the same way.
    const double g = vertical ? destSize - dest.y1 : dest.x0;
    const double f = vertical ? srcSize - src.y1 : src.x0;
    if (!LowIsIndexable(e) || !LowIsIndexable(h) || !LowIsIndexable(g) || !LowIsIndexable(f) ||
        !(h > 0.0)) {
        return;
    }
    // An extent that starts inside a pixel can touch two more than its whole part: 3.5 pixels from
    // 0.75 reach 4.25 and so touch five.
    const int count = static_cast<int>(std::min<double>(destSize, std::trunc(e) + 2));
    const double o = 1.0 / h;
    const int j = static_cast<int>(std::trunc(g));
    const int l = static_cast<int>(std::trunc(f));
    // m is where the left edge of pixel j falls in the source, relative to cell l. With f 2.75, g
    // 10.25 and h 2 it is 0.75 − 0.25 · 2 = 0.25, so pixel 10 begins at source position 2.25.
    const double m = (f - l) - (g - j) * h;
    // A span of h cells touches at most trunc(h) + 2 of them, and the end-of-run record takes one
    // more. The size is checked as a double, before it is converted for the allocation.
    const double perRun = std::trunc(h) + 3;
    if (perRun * count + 4 > kMaxIndex) return;
    auto* table = static_cast<SRMapTrans*>(
        std::calloc(static_cast<size_t>(perRun * count + 4), sizeof(SRMapTrans)));
    if (table == nullptr) return;
    size_t n = 0;
    const auto add = [&](int t, int64_t s, double weight) {
        // A cell outside the source is left out and its weight is not shared among the others.
        if (s >= 0 && s < srcSize) table[n++] = SRMapTrans{t, static_cast<int32_t>(s), weight};
    };
    for (int k = 0; k < count; ++k) {
        const int t = j + k;
        if (t < 0 || t >= destSize) continue;
        const size_t runStart = n;
        if (h >= 1.0) {
            // Shrinking: the pixel covers the source from u to w, and each cell weighs its covered
            // length over h. With h 2.5 and u 0.5, w is 3: cell 0 gets 0.2, cell 1 gets 0.4 and
            // cell 2, left to the last step, 0.4.
            const double u = h * k + m;
            const double w = u + h;
            const int64_t v = static_cast<int64_t>(std::trunc(u));
            add(t, l + v, (1.0 - (u - v)) * o);
            int64_t c = v + 1;
            for (; c < w - 1; ++c) add(t, l + c, o);
            if (w > c) add(t, l + c, (w - c) * o);
        } else {
            const int64_t s = l + static_cast<int64_t>(std::trunc(h * k + m));
            if (s < 0 || s >= srcSize) continue;
            // Enlarging: here u is the end of the pixel's span, and the pixel is split only if a
            // cell boundary lies inside it. With h 0.5, a span from 0.75 to 1.25 gives each cell
            // 0.5, while one from 0.25 to 0.75 stays in a single cell.
            const double u = h * k + m + h;
            const int64_t v = static_cast<int64_t>(std::trunc(u));
            if (v > u - h) {
                add(t, s, 1.0 - (u - v) * o);
                add(t, l + v, (u - v) * o);
            } else {
                add(t, s, 1.0);
            }
        }
        // An empty run gets no end record, so whatever follows an end of run is either a real run
        // or the end of the table, as the drawing loops expect.
        if (n > runStart) table[n++] = SRMapTrans{kSRMapTransEndOfRun, 0, 0.0};
    }
    table[n] = SRMapTrans{kSRMapTransEndOfTable, 0, 0.0};
    *out = table;
}

bool SRDrawBlocksAsBitmap(const ZGContext& ctx, const ZGRect& area, const SRDataProvider& provider,
                          uint32_t channel, const SREquatzTables& tables) {
    const SREquatzTable* table = tables.GetTable(channel);
    const ZGColor background = table != nullptr ? table->GetColor(0) : kZGColorBlack;
    ZGRect missing = kZGNullRect;
    bool drawn = false;
    ZGRect loaded = kZGNullRect;
    ZGBitmapOfContext bitmap(ctx, 0);
    // LowWritePixel stores four bytes, so other pixel sizes are not drawn.
    if (bitmap.HasPixels() && bitmap.GetBytesPerPixel() == 4) {
        bitmap.ClearPixels(background);
        const uint32_t ctxWidth = provider.BlockCtxWidth();
        const uint32_t ctxHeight = provider.BlockCtxHeight();
        // Cells are read up to 2·W·H bytes into a block: a block memory that holds fewer is not
        // read at all.
        const bool cellsFit =
            static_cast<uint64_t>(provider.BlockMemorySize()) >= 2ull * ctxWidth * ctxHeight;
        // The access request comes last, so the worker is paused only when everything else allows
        // drawing; no return lies between it and EndAccessToBlocks.
        if (table != nullptr && cellsFit && ctxWidth != 0 && ctxHeight != 0 &&
            provider.NeedAccessToBlocks()) {
            const double width = bitmap.GetWidth(), height = bitmap.GetHeight();
            const ZGRect view =
                LowApply(ZGAffineTransformInvert(ctx.transform), ZGRect{0.0, 0.0, width, height});
            ZTArray<const void*> blocks;
            provider.LoadBlocks(&blocks, &loaded, &missing, channel, {0.0, 0.0, width, height},
                                view, false);
            const ZGRect r = LowIntersect(LowIntersect(loaded, view), area);
            if (!blocks.empty() && !r.IsEmpty()) {
                // Blocks lie side by side: three of width 256 make 768 columns. The product is
                // taken in 64 bits and capped so that it fits an int.
                const int srcWidth = static_cast<int>(
                    std::min<uint64_t>(static_cast<uint64_t>(ctxWidth) * blocks.size(), INT32_MAX));
                const int srcHeight = static_cast<int>(std::min<uint32_t>(ctxHeight, INT32_MAX));
                // The same rectangle in cells (s) and in pixels (d); the ratio of their extents is
                // the scale of each table.
                const ZGRect s = LowApply(LowMapOnto(loaded, srcWidth, srcHeight), r);
                const ZGRect d = LowApply(LowMapOnto(view, width, height), r);
                LowTable columns, rows;
                SRMapTransCompute(&columns.records, false, d, static_cast<int>(width), s, srcWidth);
                SRMapTransCompute(&rows.records, true, d, static_cast<int>(height), s, srcHeight);
                if (columns.records != nullptr && rows.records != nullptr) {
                    const ZGColor* colors = table->GetColtab();
                    const bool littleEndian = bitmap.IsLittleEndian();
                    for (const SRMapTrans* col = columns.records; col->dest >= 0;) {
                        const SRMapTrans* colRun = col;
                        while (col->dest >= 0) ++col;  // to the run's end
                        for (const SRMapTrans* row = rows.records; row->dest >= 0;) {
                            const SRMapTrans* rowRun = row;
                            while (row->dest >= 0) ++row;
                            double sr = 0.0, sg = 0.0, sb = 0.0;
                            for (const SRMapTrans* x = colRun; x < col; ++x) {
                                // Cell column 600 with blocks 256 wide lies in block 2, column 88.
                                const auto* block = static_cast<const uint16_t*>(
                                    blocks[static_cast<uint32_t>(x->src) / ctxWidth]);
                                const uint32_t column = static_cast<uint32_t>(x->src) % ctxWidth;
                                for (const SRMapTrans* y = rowRun; y < row; ++y) {
                                    const uint16_t cell =
                                        block[column + ctxWidth * static_cast<uint32_t>(y->src)];
                                    // The low 14 bits select the colour, so the table must have
                                    // 16384 entries. Colours are averaged, not cell values.
                                    const ZGColor c = colors[cell & 0x3FFF];
                                    const double weight = x->weight * y->weight;
                                    sr += weight * c.red;
                                    sg += weight * c.green;
                                    sb += weight * c.blue;
                                }
                            }
                            LowWritePixel(bitmap.PixelAddress(static_cast<uint32_t>(colRun->dest),
                                                              static_cast<uint32_t>(rowRun->dest)),
                                          littleEndian, sr, sg, sb);
                            ++row;  // past the run's end
                        }
                        ++col;
                    }
                    drawn = true;
                }
            }
            provider.EndAccessToBlocks();
        }
    }
    bitmap.LowCloseBitmap();
    if (drawn && !(background == kZGColorBlack)) {
        // Weight dropped at the rim adds nothing to a pixel, which can leave it darker than a
        // background that is not black. The top and right edges are drawn over in the background
        // colour, on a copy because ctx is const.
        ZGContext edges(ctx);
        edges.flags &= ~kZGContextFlagAntialias;
        edges.pen.SetStyleSolid(background, 1.0);
        edges.DrawSegment({loaded.x0, loaded.y1}, {loaded.x1, loaded.y1});
        edges.DrawSegment({loaded.x1, loaded.y0}, {loaded.x1, loaded.y1});
    }
    if (!missing.IsEmpty()) {
        const double a = ctx.transform.a;
        // Moves the left edge down to a multiple of 8 in scaled units: with a 2 and x0 13, 26
        // becomes 24 and x0 12. A zero or infinite scale is left out, as the division needs a
        // usable one.
        if (a != 0.0 && std::isfinite(a)) missing.x0 = std::floor(missing.x0 * a * 0.125) * 8 / a;
        ZGContext hatch(ctx);
        hatch.pen.SetStyleNone();
        hatch.brush.SetStylePattern(kSRMissingColor, background, kSRMissingPattern);
        hatch.DrawRect(missing);
    }
    // True only when block pixels were written; the hatch alone does not count.
    return drawn;
}

#pragma once

#include <cstdint>

#include "graphics/geometry/ZGRect.h"

class SRDataProvider;
class SREquatzTables;
class ZGContext;

// One record of a resampling table along one axis: the destination pixel, the source cell and
// the share of the cell in the pixel. A table lists the records of each destination pixel in a
// run closed by a record whose destination is kSRMapTransEndOfRun; the table ends with
// kSRMapTransEndOfTable.
struct SRMapTrans {
    int32_t dest;
    int32_t src;
    double weight;
};
inline constexpr int32_t kSRMapTransEndOfRun = -1;
inline constexpr int32_t kSRMapTransEndOfTable = -2;

// Builds the resampling table of one axis from the source rectangle src (cells, srcSize of them
// along the axis) onto dest (pixels, destSize of them), with exact area weights: a pixel's
// records add up to 1 where the source covers it. Vertically both axes count from the top. *out
// is the table, freed by the caller with std::free; null when the destination extent is below
// one pixel, or when the rectangles do not give finite positions within the index range.
void SRMapTransCompute(SRMapTrans** out, bool vertical, const ZGRect& dest, int destSize,
                       const ZGRect& src, int srcSize);

// Paints one channel of the provider's analysis into the 32-bit pixels of the context's bitmap:
// the bitmap is cleared to the background (the channel's table's point 0 colour), then the
// stored blocks that cover the view at the level that suits the zoom are resampled onto it with
// exact area weights and coloured through the channel's table, within area (map units); the part
// of the view whose blocks are not computed yet is hatched from an 8-pixel boundary. Each block
// is read as BlockCtxHeight rows of BlockCtxWidth 16-bit cells, top row first: a provider whose
// block memory is smaller draws the background only. True when the resampling ran.
bool SRDrawBlocksAsBitmap(const ZGContext& ctx, const ZGRect& area, const SRDataProvider& provider,
                          uint32_t channel, const SREquatzTables& tables);

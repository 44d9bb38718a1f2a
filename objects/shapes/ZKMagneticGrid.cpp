/*
 * Collects candidate lines in device units and shifts a drag offset so that the dragged rectangle
 * meets one of them. Lines are appended first; each snap attempt then gathers the candidates of
 * one direction into a scratch list, picks a winner and stores its index, horizontal before
 * vertical. Those two indices and the snapped rectangle are the state shared between calls: the
 * next attempt favours the remembered lines, and drawing reads them without searching again.
 * Drawing therefore shows the result of the latest attempt.
 */
#include "objects/shapes/ZKMagneticGrid.h"

#include <algorithm>
#include <cmath>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/drawing/ZGPen.h"
#include "kernel/system/ZKPlatformDefs.h"

namespace {

// Room reserved for the lines of the shapes on screen, and for the candidates of one direction.
constexpr size_t kLinesReserved = 40;
constexpr size_t kFoundReserved = 8;
// How far a snapped line's segment runs past the dragged rectangle and the owner's extent.
constexpr double kSegmentOverhang = 20;
// The dotted pattern of the snapped lines.
constexpr unsigned int kGridPatternIndex = 21;

constexpr uint32_t kHorizontalKinds = 0xF;
constexpr uint32_t kVerticalKinds = 0xF0;

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double Round(double v) {
    return std::floor(v + 0.5);
}

// Both corners of r mapped through t, normalised.
ZGRect MapRect(const ZGAffineTransform& t, const ZGRect& r) {
    // Two corners are enough only while the transform keeps the axes upright. Under a negative
    // scale they swap, and normalising restores x0 <= x1 and y0 <= y1, so the Min kinds mean the
    // smaller device coordinate, not the smaller map one.
    const ZGPoint p0 = ZGAffineTransformApply(t, ZGPoint{r.x0, r.y0});
    const ZGPoint p1 = ZGAffineTransformApply(t, ZGPoint{r.x1, r.y1});
    return ZGRect{p0.x, p0.y, p1.x, p1.y}.Normalized();
}

// The smallest distance between an end of [a0, a1] and an end of [b0, b1].
double EndsDistance(double a0, double a1, double b0, double b1) {
    // Only ends are compared, so overlapping ranges need not give 0: [0, 100] and [40, 60] give
    // 40, while [0, 10] and [20, 50] give 10.
    return std::min(
        {std::fabs(a0 - b0), std::fabs(a0 - b1), std::fabs(a1 - b0), std::fabs(a1 - b1)});
}

// The lines of one direction with the kind, within reach of the edge coordinate v of the dragged
// device rectangle d, appended to found.
void FindLines(ZTArray<ZKMagneticGrid::ZKFoundLine>* found,
               const ZTArray<ZKMagneticGrid::ZKLine>& lines, uint32_t last, const ZGRect& d,
               double v, uint32_t kind, bool vertical) {
    for (uint32_t i = 0; i < lines.size(); ++i) {
        const ZKMagneticGrid::ZKLine& line = lines[i];
        if ((line.vertical != 0) != vertical || (kind & line.kinds) != kind) continue;
        // The offset is rounded before the reach test, so a line at 105.4 is still in reach of an
        // edge at 100 (offset 5), but one at 105.5 is not (offset 6).
        const double offset = std::trunc(std::floor(line.position - v + 0.5));
        double distance = std::fabs(offset);
        // Halving happens before the test too, so the remembered line holds up to an offset of 10
        // units; at 11 it counts as 5.5 and is dropped.
        if (i == last) distance *= 0.5;
        if (distance > ZKMagneticGrid::kSnapReach) continue;
        double extentDistance = 0;
        if (line.unbounded == 0) {
            extentDistance = vertical ? EndsDistance(d.y0, d.y1, line.extent.y0, line.extent.y1)
                                      : EndsDistance(d.x0, d.x1, line.extent.x0, line.extent.x1);
        }
        found->push_back(ZKMagneticGrid::ZKFoundLine{i, offset, distance, extentDistance});
    }
}

}  // namespace

ZKMagneticGrid::ZKMagneticGrid(const ZGAffineTransform& t)
    : fTransform(t),
      fInverse(ZGAffineTransformInvert(t)),
      fLastHorizontal(kZKNotFound),
      fLastVertical(kZKNotFound) {
    fLines.reserve(kLinesReserved);
}

void ZKMagneticGrid::AddHorizontalLine(const ZGRect& extent, double mapY, uint32_t kinds) {
    // The unbounded bit alone adds nothing. Kinds of the other direction are masked off below, so
    // 0x13 is stored here as 0x3.
    if ((kinds & kHorizontalKinds) == 0) return;
    // Only the y scale and translation take part, which presumes a transform without rotation or
    // shear. With d = -2 and ty = 500, map y 100 becomes device y 300.
    AppendLine(extent, fTransform.d * mapY + fTransform.ty,
               kinds & (kHorizontalKinds | kZKMagneticUnbounded), false);
}

void ZKMagneticGrid::AddVerticalLine(const ZGRect& extent, double mapX, uint32_t kinds) {
    if ((kinds & kVerticalKinds) == 0) return;
    AppendLine(extent, fTransform.a * mapX + fTransform.tx,
               kinds & (kVerticalKinds | kZKMagneticUnbounded), true);
}

void ZKMagneticGrid::AppendLine(const ZGRect& extent, double position, uint32_t kinds,
                                bool vertical) {
    ZKLine line;
    line.kinds = kinds & (kHorizontalKinds | kVerticalKinds);
    line.unbounded = (kinds & kZKMagneticUnbounded) != 0 ? 1 : 0;
    line.vertical = vertical ? 1 : 0;
    line.position = position;
    line.extent = MapRect(fTransform, extent);
    fLines.push_back(line);
}

void ZKMagneticGrid::ClearSnap() const {
    fSnappedRect = kZGNullRect;
    fLastHorizontal = kZKNotFound;
    fLastVertical = kZKNotFound;
}

bool ZKMagneticGrid::AttemptToSnapOnCurrentGrid(ZGPoint* offset, const ZGRect& rect,
                                                bool enabled) const {
    // Clearing here also ends the half-distance advantage, so snapping starts afresh once it is
    // enabled again.
    if (!enabled || fLines.empty() || offset == nullptr) {
        ClearSnap();
        return false;
    }
    const ZGRect moved{rect.x0 + offset->x, rect.y0 + offset->y, rect.x1 + offset->x,
                       rect.y1 + offset->y};
    const ZGRect d = MapRect(fTransform, moved);
    if (fLastHorizontal >= fLines.size()) fLastHorizontal = kZKNotFound;
    if (fLastVertical >= fLines.size()) fLastVertical = kZKNotFound;

    ZTArray<ZKFoundLine> found;
    found.reserve(kFoundReserved);
    // The three searches must run before the winner is stored, since they read the previous index.
    // Their order matters as well: later candidates win ties, so the centre beats an edge at the
    // same distance.
    LowFindHorLines(&found, fLines, fLastHorizontal, d, d.y0, kZKMagneticMinY);
    LowFindHorLines(&found, fLines, fLastHorizontal, d, d.y1, kZKMagneticMaxY);
    LowFindHorLines(&found, fLines, fLastHorizontal, d, (d.y0 + d.y1) / 2, kZKMagneticCenterY);
    double oy = 0;
    LowFindNearestLine(found, &fLastHorizontal, &oy);

    found.clear();
    LowFindVerLines(&found, fLines, fLastVertical, d, d.x0, kZKMagneticMinX);
    LowFindVerLines(&found, fLines, fLastVertical, d, d.x1, kZKMagneticMaxX);
    LowFindVerLines(&found, fLines, fLastVertical, d, (d.x0 + d.x1) / 2, kZKMagneticCenterX);
    double ox = 0;
    LowFindNearestLine(found, &fLastVertical, &ox);

    // Both indices now hold this attempt's winners. If just one direction snapped, the other has
    // offset 0 and keeps its coordinates.
    if (fLastHorizontal == kZKNotFound && fLastVertical == kZKNotFound) {
        ClearSnap();
        return false;
    }
    fSnappedRect = ZGRect{d.x0 + ox, d.y0 + oy, d.x1 + ox, d.y1 + oy};
    // The vector form leaves out the translation, as this is a difference and not a position. At a
    // scale of 2, a device offset of 3 corrects the drag by 1.5 map units.
    const ZGPoint correction = ZGAffineTransformApplyToVector(fInverse, ZGPoint{ox, oy});
    offset->x += correction.x;
    offset->y += correction.y;
    return true;
}

void ZKMagneticGrid::LowFindHorLines(ZTArray<ZKFoundLine>* found, const ZTArray<ZKLine>& lines,
                                     uint32_t last, const ZGRect& d, double v, uint32_t kind) {
    FindLines(found, lines, last, d, v, kind, false);
}

void ZKMagneticGrid::LowFindVerLines(ZTArray<ZKFoundLine>* found, const ZTArray<ZKLine>& lines,
                                     uint32_t last, const ZGRect& d, double v, uint32_t kind) {
    FindLines(found, lines, last, d, v, kind, true);
}

bool ZKMagneticGrid::LowFindNearestLine(const ZTArray<ZKFoundLine>& found, uint32_t* index,
                                        double* offset) {
    const ZKFoundLine* nearest = nullptr;
    const ZKFoundLine* close = nullptr;
    double bestDistance = kSnapReach;
    double bestExtentDistance = 1e30;
    int closeCount = 0;
    // Later candidates win ties in both comparisons.
    for (const ZKFoundLine& candidate : found) {
        if (candidate.distance <= bestDistance) {
            nearest = &candidate;
            bestDistance = candidate.distance;
        }
        if (candidate.distance <= kCloseReach) {
            ++closeCount;
            if (candidate.extentDistance <= bestExtentDistance) {
                close = &candidate;
                bestExtentDistance = candidate.extentDistance;
            }
        }
    }
    // With two or more close candidates the extent decides, even against a smaller distance:
    // distance 3 with extent distance 10 beats distance 1 with extent distance 200. One line
    // reached by two edges counts twice.
    const ZKFoundLine* chosen = closeCount > 1 ? close : nearest;
    *index = chosen != nullptr ? chosen->index : kZKNotFound;
    *offset = chosen != nullptr ? chosen->offset : 0;
    return chosen != nullptr;
}

void ZKMagneticGrid::DrawCurrentSnappingLines(const ZGContext& ctx) const {
    if (fLines.empty()) return;
    if (fLastHorizontal == kZKNotFound && fLastVertical == kZKNotFound) return;
    ZGContext c(ctx);
    // Line positions are already in device units, so the scale must not be applied again and only
    // the scrolling since construction remains. If tx was 100 and is now 80, everything is drawn
    // 20 units to the left.
    c.transform = ZGAffineTransformMakeTranslation(ctx.transform.tx - fTransform.tx,
                                                   ctx.transform.ty - fTransform.ty);
    c.flags &= ~kZGContextFlagAntialias;
    c.alpha = 1;
    c.brush = ZGBrush();
    c.pen = ZGPen(kZGBrushStylePattern, kGridColor, kZGNullColor, 2, kZGPenSizeModeAbsolute);
    ZGBrush dots = c.pen.GetBrush();
    dots.SetPatternIndex(kGridPatternIndex);
    c.pen.SetBrush(dots);

    const auto roundedExtent = [](const ZGRect& e) {
        return ZGRect{Round(e.x0), Round(e.y0), Round(e.x1), Round(e.y1)};
    };
    if (fLastHorizontal != kZKNotFound) {
        const ZKLine& line = fLines[fLastHorizontal];
        const double y = Round(line.position);
        // The segment spans both rectangles: a snapped rectangle from 100 to 200 and an owner from
        // 300 to 400 give a line from 80 to 420.
        c.DrawSegment(
            ZGPoint{Round(std::min(fSnappedRect.x0, line.extent.x0)) - kSegmentOverhang, y},
            ZGPoint{Round(std::max(fSnappedRect.x1, line.extent.x1)) + kSegmentOverhang, y});
        c.DrawRect(roundedExtent(line.extent));
    }
    if (fLastVertical != kZKNotFound) {
        const ZKLine& line = fLines[fLastVertical];
        const double x = Round(line.position);
        c.DrawSegment(
            ZGPoint{x, Round(std::min(fSnappedRect.y0, line.extent.y0)) - kSegmentOverhang},
            ZGPoint{x, Round(std::max(fSnappedRect.y1, line.extent.y1)) + kSegmentOverhang});
        c.DrawRect(roundedExtent(line.extent));
    }
}

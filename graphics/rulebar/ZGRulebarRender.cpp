#include "graphics/rulebar/ZGRulebarRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/drawing/ZGContext.h"
#include "graphics/paths/ZGPath.h"

namespace {

// Ruler values are kept within this magnitude before ticks are chosen.
constexpr double kRulerValueLimit = 1e18;
// A label gets at least this many pixels, and its digits this much room each beyond their width.
constexpr double kMinLabelRoom = 40.0;
constexpr double kLabelRoomFactor = 1.5;
constexpr int kMaxLabelDecimals = 6;
// Logarithmic labels are taken as this many digits wide.
constexpr double kLogLabelDigits = 5.0;
// Below this share of a decade per label room, every decade gets its nine ticks.
constexpr double kEveryDecadeRoom = 0.4;
constexpr int kMaxDecadesPerLabel = 6;
// Logarithmic values from here on are labelled by their power of ten.
constexpr double kPowerLabelFrom = 1e6;
// Room for one tick per this many pixels of the span is reserved up front.
constexpr double kPixelsPerReservedTick = 8.0;
// Tick lengths in pixels.
constexpr double kLabelledTickLength = 5.0;
constexpr double kTickLength = 2.0;
// The unit label keeps this share of the font size from the far end.
constexpr double kUnitMarginFactor = 0.75;
// A label of a tick on the ruler keeps this many pixels from either end, so that the first one
// (at the very start) is read whole instead of being cut in half.
constexpr double kLabelEndMargin = 2.0;
// However fine the range, a ruler gets at most this many ticks per pixel of its length beyond a
// few, and never more than the absolute bound.
constexpr double kMaxTicksPerPixel = 4.0;
constexpr double kTickAllowance = 64.0;
constexpr double kTickCeiling = 1e6;

using LRulerTick = ZGRulebarRender::LRulerTick;

// The ticks being made: positions from ruler values, labels copied in, the count bounded.
class TickSink {
public:
    TickSink(const ZGRulebarStyle& style, double begin, double pixelsPerMap, size_t maxTicks,
             ZTArray<LRulerTick>* ticks)
        : fStyle(style),
          fBegin(begin),
          fPixelsPerMap(pixelsPerMap),
          fMax(maxTicks),
          fTicks(ticks) {}

    bool Full() const { return fTicks->size() >= fMax; }
    size_t Room() const { return fMax - fTicks->size(); }

    void Add(double value, const char* label) {
        if (Full()) return;
        LRulerTick tick;
        tick.position =
            std::floor((fStyle.FuncRulerToMapUnit(value) - fBegin) * fPixelsPerMap + 0.5);
        std::strncpy(tick.label, label, ZGRulebarRender::kLabelCapacity - 1);
        fTicks->push_back(tick);
    }

private:
    const ZGRulebarStyle& fStyle;
    double fBegin;
    double fPixelsPerMap;
    size_t fMax;
    ZTArray<LRulerTick>* fTicks;
};

// The count that a non-negative double stands for, at most limit.
size_t BoundedCount(double count, size_t limit) {
    if (!(count < static_cast<double>(limit))) return limit;
    return count > 0.0 ? static_cast<size_t>(count) : 0;
}

void LinearTicks(const ZGRulebarStyle& style, double rA, double rB, double span, double digitWidth,
                 TickSink* sink) {
    const double range = rB - rA;
    const int e = static_cast<int>(std::floor(std::log10(range)));
    const double unit = std::pow(10.0, e - 1);
    const int decimals = std::clamp(1 - e, 0, kMaxLabelDecimals);
    const double digits = style.GetFormattedStringOfRulerValue(rB, decimals).Length();
    const double room =
        std::max(kMinLabelRoom, std::floor(digitWidth * digits * kLabelRoomFactor + 0.5));
    // How many units the room of one label covers; past 1000 the choice no longer changes.
    const double crowding = std::min(std::floor((range / unit) / (span / room)), 1000.0);
    const int c = crowding > 0.0 ? static_cast<int>(crowding) : 0;
    int n;
    double step;
    if (c <= 9) {
        n = ZGRulebarRender::kSubTickCount[c];
        step = unit;
    } else if (c <= 99) {
        n = ZGRulebarRender::kSubTickCount[c / 10];
        step = 10.0 * unit;
    } else {
        n = ZGRulebarRender::kSubTickCount[std::min(c / 100, 9)];
        step = 100.0 * unit;
    }
    const double labelStep = n * step;
    if (!(labelStep > 0.0) || !std::isfinite(labelStep)) return;
    const double first = std::floor(rA / labelStep) * labelStep;
    const double last = std::ceil(rB / labelStep) * labelStep;
    if (!(last >= first)) return;
    // Counted first, then every value computed from the first: a step below the precision of the
    // values cannot stall the loop.
    const size_t perLabel = static_cast<size_t>(n);
    const size_t labels = BoundedCount(std::floor((last - first) / labelStep + 0.5) + 1.0,
                                       sink->Room() / perLabel + 1);
    ZKString label;
    for (size_t i = 0; i < labels && !sink->Full(); ++i) {
        for (size_t j = 0; j < perLabel; ++j) {
            const double v = first + static_cast<double>(i * perLabel + j) * step;
            if (j == 0) {
                label = style.GetFormattedStringOfRulerValue(v, decimals);
                sink->Add(v, label.c_str());
            } else {
                sink->Add(v, "");
            }
        }
    }
}

// The label of a logarithmic ruler value.
ZKString LogLabel(const ZGRulebarStyle& style, double v) {
    if (v >= kPowerLabelFrom) {
        ZKString label;
        label.Assignf("10e%d", static_cast<int>(std::floor(std::log10(v))));
        return label;
    }
    return style.GetFormattedStringOfRulerValue(v, 0);
}

void LogTicks(const ZGRulebarStyle& style, double rA, double rB, double pixelsPerMap,
              double digitWidth, TickSink* sink) {
    const double decade =
        (style.FuncRulerToMapUnit(10000.0) - style.FuncRulerToMapUnit(1000.0)) * pixelsPerMap;
    if (!(decade > 0.0) || !std::isfinite(decade)) return;
    const double room =
        std::max(kMinLabelRoom, std::floor(digitWidth * kLogLabelDigits * kLabelRoomFactor + 0.5));
    const double k = room / decade;
    if (k < kEveryDecadeRoom) {
        const double low = std::floor(std::log10(rA));
        const double high = std::ceil(std::log10(rB));
        const size_t decades = BoundedCount(high - low + 1.0, sink->Room());
        for (size_t i = 0; i < decades && !sink->Full(); ++i) {
            const double d = std::pow(10.0, low + static_cast<double>(i));
            for (int m = 1; m <= 9; ++m) {
                const double v = m * d;
                const bool labelled = m == 1 || (m == 5 && v < kPowerLabelFrom);
                sink->Add(v, labelled ? LogLabel(style, v).c_str() : "");
            }
        }
        return;
    }
    const int m =
        std::clamp(static_cast<int>(std::min(std::ceil(k), 1000.0)), 1, kMaxDecadesPerLabel);
    const double low = std::floor(std::log10(rA) / m);
    const double high = std::ceil(std::log10(rB) / m);
    const size_t labels = BoundedCount(high - low + 1.0, sink->Room());
    for (size_t i = 0; i < labels && !sink->Full(); ++i) {
        const double power = (low + static_cast<double>(i)) * m;
        const double v = std::pow(10.0, power);
        sink->Add(v, LogLabel(style, v).c_str());
        for (int t = 1; t < m; ++t) sink->Add(std::pow(10.0, power + t), "");
    }
}

// Draws the ruler in ruler coordinates of c (u along the length from 0 to length, v across from
// 0 to thickness).
void DrawRuler(ZGContext& c, const ZGRulebarStyle& style, double length, double thickness,
               const ZGInterval& range, const ZGInterval& selection, unsigned flags,
               const ZGFont& font, const ZGRulebarColors& colors) {
    ZTArray<LRulerTick> ticks;
    ZGRulebarRender::ComputeTicks(style, length, thickness, range, font, &ticks);
    if (ticks.empty()) return;
    const double lr = std::floor(length + 0.5);
    const double hr = std::floor(thickness + 0.5);
    const double fs = std::floor(font.GetSize() + 0.5);
    const double textV = (hr - fs) * 0.5 + 1.0;

    c.pen = kZGNullPen;
    c.brush.SetStyleSolid(colors.background);
    c.DrawRect(ZGRect{0.0, 0.0, length, thickness});

    if (selection.begin < selection.end) {
        const double s0 = std::max(selection.begin, range.begin);
        const double s1 = std::min(selection.end, range.end);
        if (s0 < s1) {
            const double p = lr / (range.end - range.begin);
            c.brush.SetStyleSolid(colors.selection);
            c.DrawRect(ZGRect{std::floor((s0 - range.begin) * p + 0.5), 0.0,
                              std::floor((s1 - range.begin) * p + 0.5), hr});
        }
    }

    // The unit label sits on a patch of background at the far end; the labels it would cover
    // are left out rather than peeking out around it.
    const ZKString& unit = style.GetUnit();
    const bool showUnit = (flags & kZGRulebarFlagNoUnit) == 0 && !unit.IsEmpty();
    ZGSize unitExtent{0.0, 0.0};
    ZGPoint unitAt{lr, textV};
    ZGRect unitPatch{lr, textV, lr, textV};
    if (showUnit) {
        unitExtent = font.GetTextExtent(unit);
        unitAt.x = lr - unitExtent.width - std::floor(kUnitMarginFactor * fs + 0.5);
        unitPatch = ZGRect{unitAt.x - fs / 2.0, unitAt.y, unitAt.x + unitExtent.width + fs / 2.0,
                           unitAt.y + unitExtent.height};
    }

    ZGPath tickPath;
    ZKStringArray labels;
    ZGPointArray labelPoints;
    labels.reserve(ticks.size());
    labelPoints.reserve(ticks.size());
    for (const LRulerTick& tick : ticks) {
        const bool labelled = tick.label[0] != '\0';
        tickPath.AddSegment(
            ZGPoint{tick.position, hr},
            ZGPoint{tick.position, hr - (labelled ? kLabelledTickLength : kTickLength)});
        if (!labelled) continue;
        const ZKString label(tick.label);
        const double half = font.GetTextExtent(label).width / 2.0;
        // Centred on its tick, but moved inside when that would cut it at an end of the ruler;
        // the tick itself stays where it is.
        double centre = tick.position + 1.0;
        if (tick.position >= 0.0 && tick.position <= lr) {
            centre = std::min(centre, lr - kLabelEndMargin - half);
            centre = std::max(centre, kLabelEndMargin + half);
        }
        if (showUnit && centre + half > unitPatch.x0 && centre - half < unitPatch.x1) continue;
        labels.push_back(label);
        labelPoints.push_back(ZGPoint{centre, textV});
    }
    const uint32_t flagsBefore = c.flags;
    c.flags &= ~kZGContextFlagAntialias;
    c.brush = kZGNullBrush;
    c.pen.SetStyleSolid(colors.line, 1.0, kZGPenSizeModeAbsolute);
    c.DrawPath(tickPath);
    c.flags = flagsBefore;

    c.pen = kZGNullPen;
    c.brush.SetStyleSolid(colors.text);
    c.DrawStrings(labels, font, labelPoints, kZGAffineTransformIdentity, kZGTextAlignmentCenter);

    if (showUnit) {
        c.brush.SetStyleSolid(colors.background);
        c.DrawRect(unitPatch);
        c.brush.SetStyleSolid(colors.text);
        c.DrawText(unit, font, unitAt, kZGAffineTransformIdentity, kZGTextAlignmentLeft);
    }

    if ((flags & kZGRulebarFlagNoFrame) == 0) {
        c.brush = kZGNullBrush;
        c.pen.SetStyleSolid(colors.line, 1.0, kZGPenSizeModeAbsolute);
        c.DrawRect(ZGRect{0.0, 0.0, length, thickness});
    }
}

}  // namespace

const ZGRulebarColors kZGRulebarColorsDefault = {kZGColorBlack, kZGColorBlack, kZGColorWhite,
                                                 ZGColor{200, 200, 200, 255}};
const ZGFont kZGRulebarTextFontDefault("Lucida Grande", 11.0, kZGFontStyleRegular);

void ZGRulebarRender::DrawHorizontalRulebar(const ZGContext& ctx, const ZGRulebarStyle& style,
                                            const ZGRect& rect, const ZGInterval& mapRange,
                                            const ZGInterval& selection, unsigned flags,
                                            const ZGFont& font, const ZGRulebarColors& colors) {
    ZGContext c(ctx);
    c.transform =
        ZGAffineTransformConcat(ZGAffineTransformMakeTranslation(rect.x0, rect.y0), ctx.transform);
    DrawRuler(c, style, rect.x1 - rect.x0, rect.y1 - rect.y0, mapRange, selection, flags, font,
              colors);
}

void ZGRulebarRender::DrawVerticalRulebar(const ZGContext& ctx, const ZGRulebarStyle& style,
                                          const ZGRect& rect, const ZGInterval& mapRange,
                                          const ZGInterval& selection, unsigned flags,
                                          const ZGFont& font, const ZGRulebarColors& colors) {
    // A quarter turn (exact, so that ticks stay on whole pixels), then to (x1, y0): the ruler
    // point (u, v) lands at (x1 − v, y0 + u).
    ZGContext c(ctx);
    c.transform = ZGAffineTransformConcat(ZGAffineTransform{0.0, 1.0, -1.0, 0.0, rect.x1, rect.y0},
                                          ctx.transform);
    DrawRuler(c, style, rect.y1 - rect.y0, rect.x1 - rect.x0, mapRange, selection, flags, font,
              colors);
}

void ZGRulebarRender::ComputeTicks(const ZGRulebarStyle& style, double length, double thickness,
                                   const ZGInterval& mapRange, const ZGFont& font,
                                   ZTArray<LRulerTick>* ticks) {
    const double digitWidth = std::ceil(font.GetTextExtent("0").width);
    ComputeTicksWithDigitWidth(style, length, thickness, mapRange, digitWidth, ticks);
}

void ZGRulebarRender::ComputeTicksWithDigitWidth(const ZGRulebarStyle& style, double length,
                                                 double thickness, const ZGInterval& mapRange,
                                                 double digitWidth, ZTArray<LRulerTick>* ticks) {
    ticks->clear();
    const double begin = mapRange.begin;
    const double end = mapRange.end;
    if (!(length > 0.0) || !(thickness > 0.0) || !(begin < end)) return;
    // A ruler shorter than half a pixel has no room for any tick.
    const double pixels = std::floor(length + 0.5);
    if (!(pixels >= 1.0) || !std::isfinite(pixels)) return;
    const double pixelsPerMap = pixels / (end - begin);
    if (!(pixelsPerMap > 0.0) || !std::isfinite(pixelsPerMap)) return;

    const auto rulerEnd = [&style](double map) {
        const double ruler =
            std::clamp(style.FuncMapToRulerUnit(map), -kRulerValueLimit, kRulerValueLimit);
        return style.FuncMapToRulerUnit(style.FuncRulerToMapUnit(ruler));
    };
    const double rA = rulerEnd(begin);
    const double rB = rulerEnd(end);
    if (!(rB > rA) || !std::isfinite(rA) || !std::isfinite(rB)) return;
    const double span = std::floor((style.FuncRulerToMapUnit(rB) - style.FuncRulerToMapUnit(rA)) *
                                       pixels / (end - begin) +
                                   0.5);
    if (!(span >= 1.0) || !std::isfinite(span)) return;

    const size_t maxTicks =
        static_cast<size_t>(std::min(pixels * kMaxTicksPerPixel + kTickAllowance, kTickCeiling));
    ticks->reserve(std::min(static_cast<size_t>(span / kPixelsPerReservedTick) + 1, maxTicks));
    TickSink sink(style, begin, pixelsPerMap, maxTicks, ticks);
    if (style.GetFormat() == kZGRulebarFormatLogarithmic && rB - rA > 10.0 * rA) {
        if (rA > 0.0) LogTicks(style, rA, rB, pixelsPerMap, digitWidth, &sink);
        return;
    }
    LinearTicks(style, rA, rB, span, digitWidth, &sink);
}

#pragma once

#include <cstdint>

#include "graphics/geometry/ZGColor.h"
#include "graphics/geometry/ZGInterval.h"
#include "graphics/geometry/ZGRect.h"
#include "graphics/rulebar/ZGRulebarStyle.h"
#include "graphics/text/ZGFont.h"
#include "kernel/containers/ZTArray.h"

class ZGContext;

// The colours of a ruler.
struct ZGRulebarColors {
    ZGColor text;        // labels and unit label
    ZGColor line;        // ticks and frame
    ZGColor background;  // the ruler's area and the backing of the unit label
    ZGColor selection;   // the highlighted selection
};

// Drawing flags of a ruler.
inline constexpr unsigned kZGRulebarFlagNoFrame = 1;
inline constexpr unsigned kZGRulebarFlagNoUnit = 2;

// Black text and lines on white, the selection light grey.
extern const ZGRulebarColors kZGRulebarColorsDefault;
// "Lucida Grande", 11 points, regular.
extern const ZGFont kZGRulebarTextFontDefault;

// Rulers along the time and frequency axes: a background, the selection, ticks at round ruler
// values spaced so that their labels never crowd, the labels, the unit label and a frame. Linear
// styles tick in decimal steps of 1, 2, 5 or 10 units; logarithmic ones (format 4 over more than
// a decade) by decades, every decade or one label every few decades.
class ZGRulebarRender {
public:
    // One computed tick.
    struct LRulerTick {
        // Whole pixels along the ruler from its start; ticks beyond either end are kept.
        double position = 0.0;
        // The label, at most kLabelCapacity − 1 bytes and a 0 byte; empty for an unlabelled tick.
        char label[24] = {};
    };
    static constexpr unsigned kLabelCapacity = sizeof(LRulerTick::label);
    // Labelled ticks lie this many tick intervals apart, by crowding index 0 to 9.
    static constexpr int kSubTickCount[10] = {1, 2, 5, 5, 5, 10, 10, 10, 10, 10};

    // Draws a ruler filling rect, its length along x from (x0, y0) and its thickness along y:
    // the background, the selection (a map interval, clipped to the range; none when empty or
    // reversed), ticks hanging from the top edge (5 pixels for labelled ones, 2 for the others),
    // the labels centred on their ticks in the middle of the thickness, the style's unit label at
    // the far end on a patch of background (unless kZGRulebarFlagNoUnit) and a frame (unless
    // kZGRulebarFlagNoFrame). Nothing at all, not even the background, when the range gives no
    // ticks. ctx is not changed.
    static void DrawHorizontalRulebar(const ZGContext& ctx, const ZGRulebarStyle& style,
                                      const ZGRect& rect, const ZGInterval& mapRange,
                                      const ZGInterval& selection, unsigned flags,
                                      const ZGFont& font, const ZGRulebarColors& colors);
    // The same with the length running up along y from y0 and the ticks standing out from the
    // left side x0; the labels read upwards.
    static void DrawVerticalRulebar(const ZGContext& ctx, const ZGRulebarStyle& style,
                                    const ZGRect& rect, const ZGInterval& mapRange,
                                    const ZGInterval& selection, unsigned flags, const ZGFont& font,
                                    const ZGRulebarColors& colors);

    // The ticks of a ruler length pixels long and thickness pixels thick showing the map range,
    // labels measured in the font (its digit width: the width of "0", rounded up). None when the
    // length, rounded to whole pixels, or the thickness is not above 0, the range is empty
    // (begin >= end) or not finite, or the ruler values of its ends are not increasing finite
    // numbers; a logarithmic ruler also needs a positive start. The count of ticks is bounded by
    // the length: a range too fine for the numbers' precision ends early.
    static void ComputeTicks(const ZGRulebarStyle& style, double length, double thickness,
                             const ZGInterval& mapRange, const ZGFont& font,
                             ZTArray<LRulerTick>* ticks);
    // The same with the digit width given in pixels.
    static void ComputeTicksWithDigitWidth(const ZGRulebarStyle& style, double length,
                                           double thickness, const ZGInterval& mapRange,
                                           double digitWidth, ZTArray<LRulerTick>* ticks);
};

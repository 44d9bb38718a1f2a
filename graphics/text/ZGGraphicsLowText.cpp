#include <algorithm>

#include "graphics/low/ZGGraphicsLow.h"
#include "graphics/low/ZGNativeFont.h"
#include "graphics/low/ZGNativePath.h"
#include "graphics/paths/ZGPath.h"
#include "graphics/text/ZGFont.h"
#include "graphics/text/ZGTextLines.h"

namespace {

// The box around boxes added one by one; empty boxes (a space's) add nothing.
struct InkBox {
    bool empty = true;
    ZGRect box;

    void Unite(const ZGRect& r) {
        if (!(r.x0 < r.x1) || !(r.y0 < r.y1)) return;
        if (empty) {
            box = r;
            empty = false;
            return;
        }
        box = ZGRect{std::min(box.x0, r.x0), std::min(box.y0, r.y0), std::max(box.x1, r.x1),
                     std::max(box.y1, r.y1)};
    }
};

// The pen offset that aligns a line whose ink is the box: the middle of the ink (centre), its
// right edge (right), else 0.
double AlignmentOffset(const InkBox& ink, ZGTextAlignment alignment) {
    if (ink.empty) return 0.0;
    if (alignment == kZGTextAlignmentCenter) return (ink.box.x0 + ink.box.x1) / 2.0;
    if (alignment == kZGTextAlignmentRight) return ink.box.x1;
    return 0.0;
}

// Lays the text out line by line from start (absolute) and adds, when asked, the outlines to the
// native path (relative to origin) and the ink of all lines to *box (absolute; kZGNullRect when
// nothing has ink). False for an invalid font or an empty text.
bool _LowZGNativePathAddUText(ZGNativePath* path, ZGRect* box, const ZGPoint& origin,
                              const ZGPoint& start, const ZKUniStringArray& text,
                              const ZGFont& font, ZGTextAlignment alignment) {
    if (!font.IsValid() || text.empty()) return false;
    if (box != nullptr) *box = kZGNullRect;
    const ZGNativeFont& native = *font.NativeFont();
    const ZTArray<ZGTextLine> lines = ZGTextSplitLines(text);
    const double lineHeight = lines.size() > 1 ? font.GetLineHeight() : 0.0;
    const ZGPoint relative{start.x - origin.x, start.y - origin.y};

    struct Placed {
        uint32_t glyph;
        double pen;
    };
    ZTArray<Placed> placed;
    InkBox all;
    for (size_t j = 0; j < lines.size(); ++j) {
        placed.clear();
        InkBox ink;
        double pen = 0.0;
        ZGTextForEachCharacter(text, lines[j], [&](char32_t character) {
            const uint32_t glyph = native.GetGlyph(character);
            const ZGNativeRect b = native.GetGlyphBounds(glyph);
            ink.Unite(ZGRect{pen + b.x, b.y, pen + b.x + b.width, b.y + b.height});
            placed.push_back(Placed{glyph, pen});
            pen += native.GetGlyphAdvance(glyph);
        });
        const double x = AlignmentOffset(ink, alignment);
        const double baseline = static_cast<double>(j) * lineHeight;
        if (path != nullptr) {
            for (const Placed& p : placed) {
                native.AddGlyphOutline(
                    p.glyph, ZGNativePoint{relative.x - x + p.pen, relative.y - baseline}, path);
            }
        }
        if (!ink.empty) {
            const ZGRect& r = ink.box;
            all.Unite(ZGRect{r.x0 + start.x - x, r.y0 + start.y - baseline, r.x1 + start.x - x,
                             r.y1 + start.y - baseline});
        }
    }
    if (box != nullptr && !all.empty) *box = all.box;
    return true;
}

}  // namespace

bool ZGGraphicsLow::ZGPathAddUText(ZGPath* path, const ZGFont& font, const ZKUniStringArray& text,
                                   const ZGPoint& at, ZGTextAlignment alignment) {
    if (text.empty() || !font.IsValid()) return false;
    path->UpdateOrigin(at);
    const ZGPoint origin = path->Origin();
    return _LowZGNativePathAddUText(path->NativePathToModify(), nullptr, origin, at, text, font,
                                    alignment);
}

ZGSize ZGGraphicsLow::ZGFontGetUTextExtent(const ZGFont& font, const ZKUniStringArray& text) {
    if (text.empty() || !font.IsValid()) return kZGNullSize;
    if (IsOneAtLeastCharCR(text)) {
        ZGRect box;
        _LowZGNativePathAddUText(nullptr, &box, kZGNullPoint, kZGNullPoint, text, font, 0);
        return ZGSize{box.Width(), box.Height()};
    }
    const ZGNativeFont& native = *font.NativeFont();
    double width = 0.0;
    ZGTextForEachCharacter(
        text, ZGTextLine{0, static_cast<uint32_t>(text.size())},
        [&](char32_t character) { width += native.GetGlyphAdvance(native.GetGlyph(character)); });
    return ZGSize{width, font.GetSize()};
}

double ZGGraphicsLow::ZGFontGetLineHeight(const ZGFont& font) {
    if (!font.IsValid()) return 0.0;
    return font.GetAscent() + font.GetDescent() + font.GetLeading();
}

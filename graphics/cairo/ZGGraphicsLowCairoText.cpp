// Text drawing of ZGGraphicsLow with Pango on Cairo. Each line of a text is laid out on its own
// and placed one line height (ascent + descent + leading, as the fonts measure it) below the one
// before, so that drawn text lines up with outlines and extents. Pango lays out y down; the lines
// are drawn under a local flip of the context's y-up space. Fonts are given to Pango by the family
// of the face that fontconfig matched for them, at their absolute size in points, unhinted and
// with glyph positions left unrounded.

#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "graphics/cairo/ZGCairoPort.h"
#include "graphics/cairo/ZGCairoState.h"
#include "graphics/drawing/ZGContext.h"
#include "graphics/low/ZGGraphicsLow.h"
#include "graphics/low/ZGNativeFont.h"
#include "graphics/text/ZGFont.h"
#include "graphics/text/ZGTextLines.h"

namespace {

// The y-flip between the context's y-up space and Pango's y-down lines.
constexpr ZGAffineTransform kFlip{1.0, 0.0, 0.0, -1.0, 0.0, 0.0};

// The Pango context that lays out every text, with antialiasing on (index 1) or off (0): made
// once per process (main thread only), unhinted, positions unrounded.
PangoContext* SharedPangoContext(bool antialias) {
    static PangoContext* contexts[2] = {nullptr, nullptr};
    PangoContext*& context = contexts[antialias ? 1 : 0];
    if (context != nullptr) return context;
    context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options,
                                     antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

struct DescriptionDeleter {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using DescriptionPtr = std::unique_ptr<PangoFontDescription, DescriptionDeleter>;

struct AttrListDeleter {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
using AttrListPtr = std::unique_ptr<PangoAttrList, AttrListDeleter>;

void AppendUTF8(std::string* out, char32_t c) {
    char bytes[8];
    out->append(bytes, static_cast<size_t>(g_unichar_to_utf8(static_cast<gunichar>(c), bytes)));
}

// The fill and stroke of a text: which take part and in which colours.
struct TextPaint {
    bool fill = false;
    bool stroke = false;
    ZGColor fillColor;
    ZGColor strokeColor;
    double strokeWidth = 0.0;
};

// What the context paints text with: the brush's first colour when the brush appears, the pen's
// brush's first colour when the pen appears, after the colour factor. A filling brush whose first
// colour is transparent fills in opaque black, the text renderer's own default.
TextPaint PaintOf(const ZGContext& ctx) {
    TextPaint paint;
    paint.fill = ctx.brush.Appears();
    paint.stroke = ctx.pen.Appears();
    if (paint.fill) {
        const ZGColor c = ctx.brush.GetColor();
        paint.fillColor =
            ZGCairoApplyColorFactor(c.alpha != 0 ? c : kZGColorBlack, ctx.colorFactor);
    }
    if (paint.stroke) {
        paint.strokeColor = ZGCairoApplyColorFactor(ctx.pen.GetBrush().GetColor(), ctx.colorFactor);
        paint.strokeWidth = ZGCairoStrokeWidth(ctx);
        if (!std::isfinite(paint.strokeWidth) || paint.strokeWidth < 0.0) paint.stroke = false;
    }
    return paint;
}

// Draws one laid-out line of Pango with its baseline's start at (x, y) of the current (flipped)
// space: filled, then its outline stroked at the width in the port's user space.
void ShowLine(const ZGNativePort* port, PangoLayoutLine* line, double x, double y,
              const TextPaint& paint, double alpha) {
    cairo_t* cr = port->cr;
    if (paint.fill) {
        ZGCairoSetSolidSource(cr, paint.fillColor, alpha);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout_line(cr, line);
    }
    if (paint.stroke) {
        cairo_new_path(cr);
        cairo_move_to(cr, x, y);
        pango_cairo_layout_line_path(cr, line);
        cairo_matrix_t user;
        cairo_get_matrix(cr, &user);
        // The path keeps its place; the pen's width is measured in the port's user space.
        cairo_set_matrix(cr, &port->base);
        cairo_set_line_width(cr, paint.strokeWidth);
        ZGCairoSetSolidSource(cr, paint.strokeColor, alpha);
        cairo_stroke(cr);
        cairo_set_matrix(cr, &user);
    }
}

// The pen offset that aligns a laid-out line by its ink: its middle (centre), its right edge
// (right), else 0.
double AlignmentOffset(PangoLayoutLine* line, ZGTextAlignment alignment) {
    if (alignment != kZGTextAlignmentCenter && alignment != kZGTextAlignmentRight) return 0.0;
    PangoRectangle ink;
    pango_layout_line_get_extents(line, &ink, nullptr);
    if (ink.width <= 0) return 0.0;
    const double left = static_cast<double>(ink.x) / PANGO_SCALE;
    const double width = static_cast<double>(ink.width) / PANGO_SCALE;
    return alignment == kZGTextAlignmentRight ? left + width : left + width / 2.0;
}

DescriptionPtr DescriptionOf(const ZGFont& font);
AttrListPtr AttributesOf(const ZGFont& font);

// Lines already laid out, by antialiasing, font and text. Shaping a line costs far more than
// drawing it, and the same few texts come back on every drawing (a rulebar's labels, a view's
// names), so a layout is kept and drawn again. The cache is bounded: when full it starts over.
// Each thread keeps its own: a Pango layout must never be used by two threads at once.
class LayoutCache {
public:
    static constexpr size_t kMaxLayouts = 512;
    // Keys longer than this are laid out every time rather than kept.
    static constexpr size_t kMaxKeyBytes = 1024;

    // The line of the text in the font, laid out once; owned by the cache (or by the holder
    // for a text too long to keep), valid until the next call.
    PangoLayoutLine* Line(bool antialias, const ZGFont& font, const std::string& utf8) {
        MakeKey(antialias, font, utf8);
        const auto found = fLayouts.find(fKey);
        if (found != fLayouts.end()) return LineOf(found->second.get());
        LayoutPtr layout = NewLayout(antialias, font, utf8);
        PangoLayoutLine* line = LineOf(layout.get());
        if (fKey.size() > kMaxKeyBytes) {
            fUncached = std::move(layout);
            return line;
        }
        if (fLayouts.size() >= kMaxLayouts) fLayouts.clear();
        fLayouts.emplace(fKey, std::move(layout));
        return line;
    }

private:
    static PangoLayoutLine* LineOf(PangoLayout* layout) {
        return pango_layout_get_line_readonly(layout, 0);
    }

    static LayoutPtr NewLayout(bool antialias, const ZGFont& font, const std::string& utf8) {
        const DescriptionPtr description = DescriptionOf(font);
        const AttrListPtr attributes = AttributesOf(font);
        LayoutPtr layout(pango_layout_new(SharedPangoContext(antialias)));
        pango_layout_set_font_description(layout.get(), description.get());
        pango_layout_set_attributes(layout.get(), attributes.get());
        pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
        pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
        return layout;
    }

    // Everything that shapes the line: what DescriptionOf and AttributesOf take from the font.
    void MakeKey(bool antialias, const ZGFont& font, const std::string& utf8) {
        const ZGNativeFont& native = *font.NativeFont();
        const uint32_t style =
            native.GetFaceStyle() & (ZGNativeFont::kBold | ZGNativeFont::kItalic);
        const double size = font.GetSize();
        fKey.clear();
        fKey.push_back(antialias ? '1' : '0');
        fKey.push_back(font.IsUnderline() ? '1' : '0');
        char bytes[sizeof style + sizeof size];
        std::memcpy(bytes, &style, sizeof style);
        std::memcpy(bytes + sizeof style, &size, sizeof size);
        fKey.append(bytes, sizeof bytes);
        const std::string& family = native.GetFamilyNameUTF8();
        const auto familyBytes = static_cast<uint32_t>(family.size());
        fKey.append(reinterpret_cast<const char*>(&familyBytes), sizeof familyBytes);
        fKey.append(family);
        fKey.append(utf8);
    }

    std::unordered_map<std::string, LayoutPtr> fLayouts;
    LayoutPtr fUncached;
    std::string fKey;
};

LayoutCache& ThreadLayoutCache() {
    thread_local LayoutCache cache;
    return cache;
}

// The font as Pango takes it: the matched face's family and style at the absolute size.
DescriptionPtr DescriptionOf(const ZGFont& font) {
    const ZGNativeFont& native = *font.NativeFont();
    DescriptionPtr d(pango_font_description_new());
    pango_font_description_set_family(d.get(), native.GetFamilyNameUTF8().c_str());
    const uint32_t style = native.GetFaceStyle();
    pango_font_description_set_weight(
        d.get(), (style & ZGNativeFont::kBold) != 0 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(
        d.get(), (style & ZGNativeFont::kItalic) != 0 ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d.get(), font.GetSize() * PANGO_SCALE);
    return d;
}

AttrListPtr AttributesOf(const ZGFont& font) {
    AttrListPtr list(pango_attr_list_new());
    if (font.IsUnderline()) {
        pango_attr_list_insert(list.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    return list;
}

// The drawing that every text call shares: the port when it can draw the text, and the paint.
cairo_t* PrepareText(const ZGContext& ctx, const ZGFont& font, TextPaint* paint) {
    if (!(ctx.alpha >= kZGContextMinAlpha)) return nullptr;
    *paint = PaintOf(ctx);
    if (!paint->fill && !paint->stroke) return nullptr;
    cairo_t* cr = ZGCairoUsablePort(ctx);
    if (cr == nullptr || !font.IsValid()) return nullptr;
    return cr;
}

}  // namespace

bool ZGGraphicsLow::ZGContextDrawUText(const ZGContext& ctx, const ZGFont& font,
                                       const ZKString& text, const ZKUniStringArray& utext,
                                       const ZGPoint& at, const ZGAffineTransform& t,
                                       ZGTextAlignment alignment) {
    if (text.IsEmpty() && utext.empty()) return false;
    TextPaint paint;
    cairo_t* cr = PrepareText(ctx, font, &paint);
    if (cr == nullptr) return false;
    const ZKUniStringArray units = text.IsEmpty() ? utext : ZKUniStringFromAsciiString(text);
    const ZTArray<ZGTextLine> lines = ZGTextSplitLines(units);
    const double lineHeight = lines.size() > 1 ? font.GetLineHeight() : 0.0;

    ZGCairoSavedState saved(cr);
    if (!ZGCairoBeginPart(cr, ctx)) return false;
    const ZGAffineTransform m = ZGAffineTransformConcat(
        ZGAffineTransformConcat(ZGAffineTransformMakeTranslation(at.x, at.y), t), ctx.transform);
    if (!ZGCairoConcatMatrix(cr, ZGAffineTransformConcat(kFlip, m))) return false;

    const bool antialias = (ctx.flags & kZGContextFlagAntialias) != 0;
    LayoutCache& cache = ThreadLayoutCache();
    const double alpha = ZGCairoPaintAlpha(ctx);
    std::string utf8;
    for (size_t j = 0; j < lines.size(); ++j) {
        utf8.clear();
        ZGTextForEachCharacter(units, lines[j], [&utf8](char32_t c) { AppendUTF8(&utf8, c); });
        if (utf8.empty()) continue;
        PangoLayoutLine* line = cache.Line(antialias, font, utf8);
        // Line j's baseline lies j line heights below the first, which is down in Pango's space.
        ShowLine(ctx.port, line, -AlignmentOffset(line, alignment),
                 static_cast<double>(j) * lineHeight, paint, alpha);
    }
    return true;
}

bool ZGGraphicsLow::ZGContextDrawStrings(const ZGContext& ctx, const ZGFont& font,
                                         const ZKStringArray& strings, const ZGPointArray& points,
                                         const ZGAffineTransform& t, ZGTextAlignment alignment) {
    const size_t count = std::min(strings.size(), points.size());
    if (count == 0) return false;
    TextPaint paint;
    cairo_t* cr = PrepareText(ctx, font, &paint);
    if (cr == nullptr) return false;

    ZGCairoSavedState saved(cr);
    if (!ZGCairoBeginPart(cr, ctx)) return false;
    if (!ZGCairoConcatMatrix(cr, ZGAffineTransformConcat(t, ctx.transform))) return false;

    const bool antialias = (ctx.flags & kZGContextFlagAntialias) != 0;
    LayoutCache& cache = ThreadLayoutCache();
    const double alpha = ZGCairoPaintAlpha(ctx);
    for (size_t i = 0; i < count; ++i) {
        const ZGPoint& p = points[i];
        if (strings[i].IsEmpty() || !ZGCairoIsFinite(p)) continue;
        const ZKString converted =
            ZKStringCopyWithEncoding(strings[i], kZKStringEncodingMacRoman, kZKStringEncodingUTF8);
        PangoLayoutLine* line = cache.Line(antialias, font, converted.str());
        // Each string under its own flip about its point.
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_scale(cr, 1.0, -1.0);
        ShowLine(ctx.port, line, -AlignmentOffset(line, alignment), 0.0, paint, alpha);
        cairo_restore(cr);
    }
    return true;
}

#pragma once

// The musical symbols, as outlines of the music family: each flattened into polygons, scaled to
// the ink height set for it in staff spaces and cached by code point for the engine's lifetime.
#include <memory>
#include <vector>

// Code points of the symbols drawn.
inline constexpr char32_t kGlyphClefG = 0x1D11E;
inline constexpr char32_t kGlyphClefF = 0x1D122;
inline constexpr char32_t kGlyphClefC = 0x1D121;
inline constexpr char32_t kGlyphHeadBlack = 0x1D158;
inline constexpr char32_t kGlyphHeadHollow = 0x1D157;
inline constexpr char32_t kGlyphHeadWhole = 0x1D15D;
inline constexpr char32_t kGlyphRestWhole = 0x1D13B;  // then half … sixty-fourth, one by one
inline constexpr char32_t kGlyphSharp = 0x266F;
inline constexpr char32_t kGlyphFlat = 0x266D;
inline constexpr char32_t kGlyphNatural = 0x266E;
inline constexpr char32_t kGlyphDoubleSharp = 0x1D12A;
inline constexpr char32_t kGlyphDoubleFlat = 0x1D12B;

struct GuidoPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A symbol in page units, y downward, its ink box from (0, 0) to (width, height). Every
// contour that bounds ink winds as the device's line bars do once the device has added it
// (the device reverses polygons); holes wind the other way.
struct GuidoGlyph {
    float width = 0.0f;
    float height = 0.0f;
    std::vector<std::vector<GuidoPoint>> contours;
};

// How far the polygons of a cached symbol may stray from the family's outline, in page units: a
// quarter of the 4-unit staff line, half a pixel at the largest size a note is drawn
// (200 points), where a page unit is a pixel, and a tenth of one at the usual 36.
inline constexpr double kGuidoGlyphFlatness = 0.5;

// The symbol of the code point (null for one the engraver does not draw or the family lacks).
const GuidoGlyph* GuidoGetGlyph(char32_t code);
// The same symbol made afresh, its polygons within flatness of the outline; not cached.
std::unique_ptr<GuidoGlyph> GuidoMakeGlyph(char32_t code, double flatness);
// Forgets every cached symbol.
void GuidoClearGlyphs();
// Whether the polygon's signed area, y downward, is below 0; the device turns such a polygon
// into one that winds as its bars.
bool GuidoPolygonWindsForDevice(const std::vector<GuidoPoint>& points);

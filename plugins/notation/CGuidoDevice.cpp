/*
 * Turns drawing calls into one vector path instead of painting: lines become thin bars, and
 * polygons, rectangles and text outlines are appended to the same fPath, shifted by the device
 * origin in force at the call. DoBeginDraw starts a fresh path, after which a font has to be
 * selected before text can add anything. The fonts come from CreateLFont and belong to the device,
 * which frees them when it is destroyed.
 */
#include "plugins/notation/CGuidoDevice.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "kernel/system/ZKLog.h"
#include "kernel/text/ZKStringEncoding.h"

namespace {

// Lines shorter than this add nothing.
constexpr double kMinLineLength = 0.001;
// The half thickness of the bar that stands for a line.
constexpr double kHalfBar = 1.0;
// The share of the font size by which bottom-aligned text moves along y: at size 40, y changes by
// -14.
constexpr float kBottomShift = -0.35f;

}  // namespace

CGuidoDevice::CGuidoDevice() : VGDevice(1, 1) {}

// Frees both halves of each entry, so pointers returned by CreateLFont must not be used once the
// device is gone.
CGuidoDevice::~CGuidoDevice() {
    for (GFontInfos* info : fFonts) {
        delete info->font;
        delete info;
    }
}

// Each call makes a new entry, even for a face and size already created, and the entry stays until
// the device is destroyed. Callers should keep the pointer and not delete it.
const GFontInfos* CGuidoDevice::CreateLFont(const char* face, float size, int weight, bool italic,
                                            bool underline) {
    ZGFontStyle style = kZGFontStyleRegular;
    // Only the value 2 means bold; any other weight gives the regular style.
    if (weight == 2) style |= kZGFontStyleBold;
    if (italic) style |= kZGFontStyleItalic;
    if (underline) style |= kZGFontStyleUnderline;
    auto* info = new GFontInfos();
    info->face = ZKString(face != nullptr ? face : "");
    info->font = new ZGFont(info->face, size, style);
    info->size = size;
    info->weight = weight;
    info->italic = italic;
    info->underline = underline;
    fFonts.push_back(info);
    return info;
}

void CGuidoDevice::ClearPath() {
    // Assigning an empty path empties the element list in place (ZGPath::Clear frees it).
    static const ZGPath kEmpty;
    fPath = kEmpty;
}

// Returns the previous font so that the caller can put it back. Null is allowed: text then adds
// nothing and measures 0.
const GFontInfos* CGuidoDevice::SelectFont(const GFontInfos* font) {
    const GFontInfos* previous = fCurrentFont;
    fCurrentFont = font;
    return previous;
}

// The pen is kept without the origin, which LineTo adds to both ends, so a change of origin
// between the two calls shifts the whole line.
void CGuidoDevice::MoveTo(float x, float y) {
    fPenX = x;
    fPenY = y;
}

// Builds the line as a closed four-cornered bar, 2 units thick and centred on it. From (0, 0) to
// (3, 4) with a zero origin the length is 5, c = 0.6 and s = 0.8, and the corners are (0.8, -0.6),
// (3.8, 3.4), (2.2, 4.6) and (-0.8, 0.6).
void CGuidoDevice::LineTo(float x, float y) {
    const double ox = GetXOrigin();
    const double oy = GetYOrigin();
    const ZGPoint start{fPenX + ox, fPenY + oy};
    const ZGPoint end{x + ox, y + oy};
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Also keeps the divisions by length below away from zero.
    if (length > kMinLineLength) {
        // acos covers only half a turn, so for a negative dy the angle of the opposite direction
        // is taken and half a turn added: (0, -1) gives a quarter turn plus a half, whose sine is
        // -1.
        const double angle =
            dy >= 0 ? std::acos(dx / length) : std::acos(-dx / length) + std::numbers::pi;
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        // Here u runs along the line from its start and v across it.
        auto corner = [&](double u, double v) {
            return ZGPoint{start.x + u * c - v * s, start.y + u * s + v * c};
        };
        fPath.StartSubPath(corner(0.0, -kHalfBar));
        fPath.AddLine(corner(length, -kHalfBar));
        fPath.AddLine(corner(length, kHalfBar));
        fPath.AddLine(corner(0.0, kHalfBar));
        fPath.CloseSubPath();
    }
    // The pen moves even when the line was too short to add a bar, so the next line starts from
    // the right place.
    fPenX = x;
    fPenY = y;
}

void CGuidoDevice::Polygon(const float* xs, const float* ys, int count) {
    if (xs == nullptr || ys == nullptr || count <= 0) return;
    const double ox = GetXOrigin();
    const double oy = GetYOrigin();
    // The path keeps its points relative to its first one; the polygon's are made relative here
    // and appended at once.
    fPath.UpdateOrigin(ZGPoint{xs[count - 1] + ox, ys[count - 1] + oy});
    // Read back rather than assumed to be the polygon's last point, since a path that already has
    // points is anchored at its own first one.
    const ZGPoint anchor = fPath.Origin();
    // The buffer is a member so that its memory can be reused by later polygons.
    fPoints.resize(static_cast<size_t>(count));
    ZGNativePoint* out = fPoints.data();
    // Runs from the last point to the first, matching the point given to UpdateOrigin above.
    for (int i = count - 1; i >= 0; --i, ++out) {
        *out = ZGNativePoint{(xs[i] + ox) - anchor.x, (ys[i] + oy) - anchor.y};
    }
    fPath.NativePathToModify()->AddPolygon(fPoints.data(), fPoints.size());
}

void CGuidoDevice::Rectangle(float left, float top, float right, float bottom) {
    const double ox = GetXOrigin();
    const double oy = GetYOrigin();
    // The bottom edge goes in as y0 and the top as y1: left 10, top 20, right 50, bottom 60 with
    // origin (100, 0) gives {110, 60, 150, 20}.
    fPath.AddRect(ZGRect{left + ox, bottom + oy, right + ox, top + oy}, false);
}

// Adds nothing to the path; the call only leaves a message in the log.
void CGuidoDevice::Arc(float, float, float, float, float, float, float, float) {
    ZKLog("### WARNING: GuidoLib call CGuidoDevice::Arc() !\n");
}

// Uses the low byte of the symbol, so 0x141 draws character 0x41. The flags are 0, so the device's
// text alignment does not affect symbols.
void CGuidoDevice::DrawSymbol(float x, float y, unsigned int symbol) {
    const char text = static_cast<char>(symbol & 0xFF);
    AddText(fCurrentFont, x, y, &text, 1, 0);
}

void CGuidoDevice::GetSymbolExtent(unsigned int symbol, float* width, float* height) const {
    const char text = static_cast<char>(symbol & 0xFF);
    Extent(fCurrentFont, &text, 1, width, height);
}

void CGuidoDevice::GetScreenSymbolExtent(unsigned int symbol, float* width, float* height,
                                         const GFontInfos* font) const {
    const char text = static_cast<char>(symbol & 0xFF);
    Extent(font, &text, 1, width, height);
}

void CGuidoDevice::PrintAt(float x, float y, const char* text, int length) {
    // A negative length means text ended by a null character. It is resolved here because AddText
    // ignores lengths of 0 or less.
    if (text != nullptr && length < 0) length = static_cast<int>(std::strlen(text));
    AddText(fCurrentFont, x, y, text, length, GetTextAlign());
}

void CGuidoDevice::GetTextExtent(const char* text, int length, float* width, float* height) const {
    Extent(fCurrentFont, text, length, width, height);
}

void CGuidoDevice::GetScreenTextExtent(const char* text, int length, float* width, float* height,
                                       const GFontInfos* font) const {
    Extent(font, text, length, width, height);
}

// Resets the path, the font choice and the pen, but keeps the created fonts, so their pointers
// stay valid from one drawing to the next.
bool CGuidoDevice::DoBeginDraw() {
    ClearPath();
    fCurrentFont = nullptr;
    fPenX = 0.0;
    fPenY = 0.0;
    return true;
}

void CGuidoDevice::AddText(const GFontInfos* font, float x, float y, const char* text, int length,
                           unsigned flags) {
    if (font == nullptr || font->font == nullptr || text == nullptr || length <= 0) return;
    ZKString string(text, static_cast<unsigned int>(length));
    // The same letter has different byte values in the two encodings: é is 0xE9 in Windows Latin-1
    // and 0x8E in Mac Roman.
    ZKStringConvertWithEncoding(&string, kZKStringEncodingWindowsLatin1, kZKStringEncodingMacRoman);
    ZGTextAlignment alignment = 0;
    if ((flags & kVGAlignLeft) != 0) {
        alignment = kZGTextAlignmentLeft;
    } else if ((flags & kVGAlignCenter) != 0) {
        alignment = kZGTextAlignmentCenter;
    } else if ((flags & kVGAlignRight) != 0) {
        alignment = kZGTextAlignmentRight;
    }
    // Vertical alignment is done by moving the baseline, while the horizontal one is left to the
    // outline: at size 40 and y = 100, top puts the baseline at 140 and bottom at 86.
    if ((flags & kVGAlignTop) != 0) {
        y += font->size;
    } else if ((flags & kVGAlignBottom) != 0) {
        y += kBottomShift * font->size;
    }
    ZGPath outline;
    if (!outline.AddText(string, *font->font, ZGPoint{0.0, 0.0}, alignment)) return;
    // The outline is built at (0, 0) and only then flipped and moved, so the flip turns about the
    // baseline and leaves the position alone. With a zero origin and text at (100, 50), the
    // outline point (3, 10) lands on (103, 40).
    fPath.AddPath(outline, ZGAffineTransform{1.0, 0.0, 0.0, -1.0, x + GetXOrigin(),
                                             static_cast<double>(y) + GetYOrigin()});
}

// Writes each output that is not null, with 0 when there is no font or no text, so callers need
// not preset them.
void CGuidoDevice::Extent(const GFontInfos* font, const char* text, int length, float* width,
                          float* height) {
    float w = 0.0f;
    float h = 0.0f;
    if (text != nullptr && length < 0) length = static_cast<int>(std::strlen(text));
    if (font != nullptr && font->font != nullptr && text != nullptr && length > 0) {
        const ZGSize size =
            font->font->GetTextExtent(ZKString(text, static_cast<unsigned int>(length)));
        w = static_cast<float>(std::fabs(size.width));
        h = static_cast<float>(std::fabs(size.height));
    }
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
}

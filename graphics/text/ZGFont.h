#pragma once

#include <cstdint>
#include <memory>

#include "graphics/geometry/ZGPoint.h"
#include "graphics/geometry/ZGRect.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringArray.h"
#include "kernel/text/ZKStringEncoding.h"

class ZGNativeFont;

// Style bits of a font.
using ZGFontStyle = uint32_t;
inline constexpr ZGFontStyle kZGFontStyleRegular = 0;
inline constexpr ZGFontStyle kZGFontStyleBold = 1;
inline constexpr ZGFontStyle kZGFontStyleItalic = 2;
inline constexpr ZGFontStyle kZGFontStyleUnderline = 4;

// Option bits of ZGFont::sFontOptions (the low byte of the graphics library's start options).
inline constexpr unsigned kZGFontOptionShareNatives = 1;       // natives shared by family and style
inline constexpr unsigned kZGFontOptionEagerNatives = 2;       // made at once while started
inline constexpr unsigned kZGFontOptionFallBackToDefault = 4;  // the default font's face otherwise
inline constexpr unsigned kZGFontOptionAcceptOtherFamily = 8;  // keep a match of another family

// What changed, for LowInvalidateNative.
inline constexpr unsigned kZGFontChangedName = 1;
inline constexpr unsigned kZGFontChangedSize = 2;
inline constexpr unsigned kZGFontChangedStyle = 4;
inline constexpr unsigned kZGFontChangedAll = 255;

// A font described by family name (Mac Roman text), size in points and style bits, with the native
// font made from that description. The native is made on the first query (or at once, with the
// eager option, once the library is started) and kept until the description changes; copies
// share it. A font is valid when its native exists and its size is a finite number above 0;
// invalid fonts measure 0 and draw nothing. The family goes through ZGFontFamilyAlias before it is
// looked up and checked; the font keeps the name it was given.
//
// Fonts built before the library is started (static ones) are registered, get their natives when
// it starts and lose them when it stops. Main thread only.
class ZGFont {
public:
    // An empty, invalid font that never looks anything up.
    ZGFont();
    ZGFont(const ZKString& name, double size, ZGFontStyle style);
    // Shares other's native.
    ZGFont(const ZGFont& other);
    ZGFont& operator=(const ZGFont& other);
    ~ZGFont();

    // Takes other's description and native.
    void Assign(const ZGFont& other);
    // Back to an empty description; the native is released.
    void Clear();

    // Changes; each one that really changes a value drops what depends on it (the native for a
    // new name or style; for a new size the native is resized without a new lookup).
    void SetName(const ZKString& name);
    void SetName(const ZKString& name, double size);
    void SetSize(double size);
    // size × factor, rounded to a whole number with floor(v + 0.5) when asked.
    void MulSize(double factor, bool roundToInt);
    void SetStyle(ZGFontStyle style);
    void SetRegular() { SetStyle(kZGFontStyleRegular); }
    void SetBold(bool on) { SetStyleBit(kZGFontStyleBold, on); }
    void SetItalic(bool on) { SetStyleBit(kZGFontStyleItalic, on); }
    void SetUnderline(bool on) { SetStyleBit(kZGFontStyleUnderline, on); }

    const ZKString& GetName() const { return fName; }
    double GetSize() const { return fSize; }
    ZGFontStyle GetStyle() const { return fStyle; }
    bool IsBold() const { return (fStyle & kZGFontStyleBold) != 0; }
    bool IsItalic() const { return (fStyle & kZGFontStyleItalic) != 0; }
    bool IsUnderline() const { return (fStyle & kZGFontStyleUnderline) != 0; }

    // Whether the native has been made (it may still be null); makes nothing.
    bool LowIsNativeMade() const { return fNativeMade; }

    // Queries; each makes the native first when it is not made yet.
    // The native, owned by the font (and whoever shares it); null when none could be made.
    const ZGNativeFont* NativeFont() const;
    // The native held as a shared reference (null when none).
    std::shared_ptr<const ZGNativeFont> NativeFontRef() const;
    // A native exists and the size is a finite number above 0.
    bool IsValid() const;
    // The same object, or equal names, sizes and styles.
    bool IsEqual(const ZGFont& other) const;
    // The face's ascent, descent (positive) and line gap in points; 0 for an invalid font.
    double GetAscent() const;
    double GetDescent() const;
    double GetLeading() const;
    // Ascent + descent + leading, cached; 0 for an invalid font.
    double GetLineHeight() const;
    // The size of the text (Mac Roman) or of the UTF-16 text: see
    // ZGGraphicsLow::ZGFontGetUTextExtent.
    ZGSize GetTextExtent(const ZKString& text) const;
    ZGSize GetUTextExtent(const ZKUniStringArray& text) const;

    // The text when its extent's width fits width (below 0 or NaN counts as 0); otherwise its
    // first n bytes and "...", n being the length scaled by width / extent width and rounded
    // down ("..." alone when n <= 2). The result is not measured again.
    ZKString GetTextTruncated(const ZKString& text, double width) const;
    // The start point of a text line in r: x is r.x0 (h < 0), r.x1 (h > 0) or the rounded centre
    // (h = 0); the baseline y is r.y0 + descent (v < 0), r.y1 − ascent (v > 0) or rounded so that
    // the line sits centred (v = 0). The drawing then aligns the text at x.
    ZGPoint GetTextPosInBounds(const ZGRect& r, int h, int v) const;

    // Sets or clears option bits of sFontOptions.
    static void SetOption(unsigned bits, bool on);
    static unsigned GetOptions() { return sFontOptions; }
    // The family names of the fonts installed, non-empty, sorted ascending and without repeats;
    // made once and kept until LowTerminate.
    static const ZKStringArray& GetFontNameList();

    // Starts the fonts: the options become options & 0xFF, then the default font's native and
    // those of every font built before are made.
    static void LowInitialize(unsigned options);
    // Stops them: the shared natives and those of the fonts registered before the start are
    // released, the options cleared and the name list forgotten.
    static void LowTerminate();
    // The register of fonts built before the start and its started flag, as events: 0 answers
    // the flag; 1 records a font built while not started; 2 starts (makes the natives of the
    // default font and of the recorded ones); 3 stops (drops the recorded fonts' natives and
    // forgets them); 4 forgets a font being destroyed. Returns the started flag.
    static bool LowOutOfGlobalScopeFontsSmartHandler(unsigned event, ZGFont* font);
    static constexpr unsigned kHandlerQuery = 0;
    static constexpr unsigned kHandlerConstructed = 1;
    static constexpr unsigned kHandlerStart = 2;
    static constexpr unsigned kHandlerStop = 3;
    static constexpr unsigned kHandlerDestroyed = 4;

    // Makes the native when not made yet: from the shared natives when one of this family and
    // style is there (resized), otherwise looked up; the default font's face at this size when
    // that fails and the fallback option is set.
    void LowComputeNative() const;
    // Drops what the change (kZGFontChanged… bits) makes stale and, while started with the eager
    // option and unless noRecompute, makes the native again.
    void LowInvalidateNative(unsigned what, bool noRecompute);

    // The key of a native in the shared natives: the name, followed for a style other than 0 by
    // the suffix of min(style, 8): "", " B", " I", " IB", "", " B", " I", " IB", " ?" (so
    // underline alone adds nothing).
    static ZKString LowSharedKey(const ZKString& name, ZGFontStyle style);
    // Whether the shared natives hold the key.
    static bool LowHasSharedNative(const ZKString& key);

private:
    void SetStyleBit(ZGFontStyle bit, bool on);
    // Makes the native now when started with the eager option and not made yet.
    void MakeNativeWhenEager() const;

    static unsigned sFontOptions;

    mutable std::shared_ptr<const ZGNativeFont> fNative;
    mutable bool fNativeMade = true;
    ZKString fName;
    double fSize = 0.0;
    ZGFontStyle fStyle = kZGFontStyleRegular;
    mutable double fLineHeight = -1.0;
};

// "Lucida Grande", 24 points, regular; its face serves fonts that fall back to the default.
extern const ZGFont kZGFontDefault;
// "Lucida Grande", 12 points, regular.
extern const ZGFont kZGFontDefaultMini;
// An empty font.
extern const ZGFont kZGNullFont;

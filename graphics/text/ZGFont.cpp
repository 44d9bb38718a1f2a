/*
 * Describes a font by name, size and style and makes the native font behind it when it is first
 * needed, or at once when the eager option is set and the library is started. Fonts built before
 * the start enter a register, so that the start can make their natives and the stop can release
 * them. Setters change the description and then call LowInvalidateNative, which drops or resizes
 * the native. With the sharing option, natives are kept in a map by name and style, and fonts take
 * copies in their own size.
 */
#include "graphics/text/ZGFont.h"

#include <algorithm>
#include <cmath>

#include "graphics/low/ZGGraphicsLow.h"
#include "graphics/low/ZGNativeFont.h"
#include "graphics/text/ZGFontFamilyAlias.h"
#include "kernel/containers/ZTArray.h"
#include "kernel/containers/ZTFastMap.h"

namespace {

// The register keeps room for the static fonts of the program from its first use.
constexpr size_t kRegisterReserve = 30;
// A text is cut with this mark.
constexpr const char* kEllipsis = "...";
// Cuts that keep this many characters or fewer give the mark alone.
constexpr unsigned int kEllipsisOnlyLength = 2;

using NativeRef = std::shared_ptr<const ZGNativeFont>;

// Natives by shared key, while the fonts share them.
ZTFastMap<ZKString, NativeRef>& SharedNatives() {
    // A function static is built on first use, so it is ready even for code that runs while other
    // statics are being built.
    static ZTFastMap<ZKString, NativeRef> natives;
    return natives;
}

ZKStringArray& FontNameList() {
    static ZKStringArray names;
    return names;
}

// Whether the option bits are all set.
bool HasOption(unsigned bits) {
    return (ZGFont::GetOptions() & bits) == bits;
}

// Whether the library is started.
bool Started() {
    // The query falls to the handler's default branch, which changes nothing and returns the
    // started state.
    return ZGFont::LowOutOfGlobalScopeFontsSmartHandler(ZGFont::kHandlerQuery, nullptr);
}

}  // namespace

// A constant initialiser, so the options are already 0 when the constructors of static fonts read
// them.
unsigned ZGFont::sFontOptions = 0;

const ZGFont kZGFontDefault("Lucida Grande", 24.0, kZGFontStyleRegular);
const ZGFont kZGFontDefaultMini("Lucida Grande", 12.0, kZGFontStyleRegular);
const ZGFont kZGNullFont;

ZGFont::ZGFont() {
    LowOutOfGlobalScopeFontsSmartHandler(kHandlerConstructed, this);
}

ZGFont::ZGFont(const ZKString& name, double size, ZGFontStyle style)
    : fNativeMade(false), fName(name), fSize(size), fStyle(style) {
    // Before the start this enters the font in the register; afterwards the handler ignores it,
    // and the eager option decides whether the native is made now or on first use.
    LowOutOfGlobalScopeFontsSmartHandler(kHandlerConstructed, this);
    MakeNativeWhenEager();
}

ZGFont::ZGFont(const ZGFont& other)
    : fNative(other.fNative),
      fNativeMade(other.fNativeMade),
      fName(other.fName),
      fSize(other.fSize),
      fStyle(other.fStyle),
      fLineHeight(other.fLineHeight) {
    // The register holds addresses, so a copy must enter itself even though it shares the other
    // font's native.
    LowOutOfGlobalScopeFontsSmartHandler(kHandlerConstructed, this);
    MakeNativeWhenEager();
}

ZGFont& ZGFont::operator=(const ZGFont& other) {
    Assign(other);
    return *this;
}

ZGFont::~ZGFont() {
    // A static font's constructor calls the handler, so the register is complete before that font
    // is and outlives it at program exit.
    LowOutOfGlobalScopeFontsSmartHandler(kHandlerDestroyed, this);
}

void ZGFont::Assign(const ZGFont& other) {
    if (this == &other) return;
    fNative = other.fNative;
    fNativeMade = other.fNativeMade;
    fName = other.fName;
    fSize = other.fSize;
    fStyle = other.fStyle;
    fLineHeight = other.fLineHeight;
    MakeNativeWhenEager();
}

void ZGFont::Clear() {
    fNative.reset();
    fNativeMade = false;
    fName.Clear();
    fSize = 0.0;
    fStyle = kZGFontStyleRegular;
    // A negative height means not measured yet; GetLineHeight tests for it.
    fLineHeight = -1.0;
}

void ZGFont::SetName(const ZKString& name) {
    if (name == fName) return;
    fName = name;
    LowInvalidateNative(kZGFontChangedName, false);
}

void ZGFont::SetName(const ZKString& name, double size) {
    unsigned what = 0;
    if (!(name == fName)) {
        fName = name;
        what |= kZGFontChangedName;
    }
    if (size != fSize) {
        fSize = size;
        what |= kZGFontChangedSize;
    }
    // Invalidated once, after both fields are set, so that an eager font does not make a native
    // for the new name in the old size first.
    if (what != 0) LowInvalidateNative(what, false);
}

void ZGFont::SetSize(double size) {
    if (size == fSize) return;
    fSize = size;
    LowInvalidateNative(kZGFontChangedSize, false);
}

void ZGFont::MulSize(double factor, bool roundToInt) {
    double size = fSize * factor;
    // Rounds halves up: 11 × 1.5 = 16.5 becomes 17.
    if (roundToInt) size = std::floor(size + 0.5);
    SetSize(size);
}

void ZGFont::SetStyle(ZGFontStyle style) {
    if (style == fStyle) return;
    fStyle = style;
    LowInvalidateNative(kZGFontChangedStyle, false);
}

void ZGFont::SetStyleBit(ZGFontStyle bit, bool on) {
    SetStyle(on ? (fStyle | bit) : (fStyle & ~bit));
}

// The font keeps ownership, and a setter may release the native. A caller that needs it longer
// takes NativeFontRef.
const ZGNativeFont* ZGFont::NativeFont() const {
    LowComputeNative();
    return fNative.get();
}

std::shared_ptr<const ZGNativeFont> ZGFont::NativeFontRef() const {
    LowComputeNative();
    return fNative;
}

bool ZGFont::IsValid() const {
    // Asking for the native also makes it, which is why the metric getters may use fNative
    // directly after this test.
    return NativeFont() != nullptr && fSize > 0.0 && std::isfinite(fSize);
}

bool ZGFont::IsEqual(const ZGFont& other) const {
    return this == &other ||
           (fName == other.fName && fSize == other.fSize && fStyle == other.fStyle);
}

double ZGFont::GetAscent() const {
    return IsValid() ? fNative->GetAscent() : 0.0;
}

double ZGFont::GetDescent() const {
    return IsValid() ? fNative->GetDescent() : 0.0;
}

double ZGFont::GetLeading() const {
    return IsValid() ? fNative->GetLeading() : 0.0;
}

double ZGFont::GetLineHeight() const {
    if (!IsValid()) return 0.0;
    if (fLineHeight < 0.0) fLineHeight = ZGGraphicsLow::ZGFontGetLineHeight(*this);
    return fLineHeight;
}

ZGSize ZGFont::GetTextExtent(const ZKString& text) const {
    return GetUTextExtent(ZKUniStringFromAsciiString(text));
}

ZGSize ZGFont::GetUTextExtent(const ZKUniStringArray& text) const {
    return ZGGraphicsLow::ZGFontGetUTextExtent(*this, text);
}

ZKString ZGFont::GetTextTruncated(const ZKString& text, double width) const {
    if (!(width >= 0.0)) width = 0.0;
    const double extent = GetTextExtent(text).width;
    if (extent <= width) return text;
    const unsigned int length = text.Length();
    // The cut is estimated from the share of the width, not measured: 20 characters 100 wide in a
    // width of 60 keep 12 and get the mark. In a width of 10 they would keep 2, and the mark
    // stands alone.
    const double kept = static_cast<double>(length) * std::clamp(width / extent, 0.0, 1.0);
    const unsigned int n = static_cast<unsigned int>(kept);
    if (n <= kEllipsisOnlyLength) return ZKString(kEllipsis);
    if (n >= length) return text;
    ZKString cut(text.data(), n);
    cut.Append(kEllipsis);
    return cut;
}

// Negative, zero and positive h mean left, centre and right; for v they mean low y, centre and
// high y. The y returned is the baseline: between 0 and 20 with ascent 9 and descent 3 it is 3, 7
// or 11. A font that is not valid counts as having no ascent or descent.
ZGPoint ZGFont::GetTextPosInBounds(const ZGRect& r, int h, int v) const {
    ZGPoint p;
    if (h < 0) {
        p.x = r.x0;
    } else if (h > 0) {
        p.x = r.x1;
    } else {
        p.x = std::floor((r.x0 + r.x1) / 2.0 + 0.5);
    }
    const double ascent = GetAscent();
    const double descent = GetDescent();
    if (v < 0) {
        p.y = r.y0 + descent;
    } else if (v > 0) {
        p.y = r.y1 - ascent;
    } else {
        p.y = std::floor((r.y0 + r.y1) / 2.0 - (ascent - descent) / 2.0 + 0.5);
    }
    return p;
}

void ZGFont::SetOption(unsigned bits, bool on) {
    // Natives already made are not changed; the bits matter the next time one is made.
    sFontOptions = on ? (sFontOptions | bits) : (sFontOptions & ~bits);
}

const ZKStringArray& ZGFont::GetFontNameList() {
    ZKStringArray& names = FontNameList();
    // An empty list counts as not read yet, so the names are asked for again if none were found.
    if (!names.empty()) return names;
    names = ZGNativeFont::ListFamilyNames();
    names.RemoveIf([](const ZKString& name) { return name.IsEmpty(); });
    // Sorting brings equal names together, which removing consecutive duplicates relies on.
    std::sort(names.begin(), names.end());
    names.RemoveConsecutiveDuplicates();
    names.Shrink();
    return names;
}

void ZGFont::LowInitialize(unsigned options) {
    // Set before the start event, because the natives made there depend on the options.
    sFontOptions = options & 0xFF;
    LowOutOfGlobalScopeFontsSmartHandler(kHandlerStart, nullptr);
}

void ZGFont::LowTerminate() {
    // This drops the map's references; a font that still holds a native keeps it alive until the
    // stop event or its own end.
    SharedNatives().Free();
    LowOutOfGlobalScopeFontsSmartHandler(kHandlerStop, nullptr);
    sFontOptions = 0;
    ZKStringArray().swap(FontNameList());
}

// Returns whether the library is started once the event has been handled. Fonts built after the
// start are not registered, so the stop does not reach them.
bool ZGFont::LowOutOfGlobalScopeFontsSmartHandler(unsigned event, ZGFont* font) {
    // Function statics: static fonts of any translation unit register while statics are built.
    static ZTArray<ZGFont*> sFonts;
    static bool sInited = false;
    switch (event) {
        case kHandlerConstructed:
            if (sInited) break;
            if (sFonts.capacity() == 0) sFonts.reserve(kRegisterReserve);
            sFonts.push_back(font);
            break;
        case kHandlerStart:
            if (sInited) break;
            // The default font goes first because others may fall back to a copy of its native.
            // The loop meets it again and returns at once.
            kZGFontDefault.LowComputeNative();
            for (ZGFont* registered : sFonts) registered->LowComputeNative();
            sInited = true;
            break;
        case kHandlerStop:
            if (!sInited) break;
            for (size_t i = sFonts.size(); i > 0; --i) {
                // The library still counts as started and the options are still set here, so
                // without the second argument an eager font would make its native again
                // immediately.
                sFonts[i - 1]->LowInvalidateNative(kZGFontChangedAll, true);
            }
            // Fonts dropped here are not entered again: after a second start they get their
            // natives on first use.
            ZTArray<ZGFont*>().swap(sFonts);
            sInited = false;
            break;
        case kHandlerDestroyed:
            // A font that goes before the stop must not be touched by it.
            sFonts.RemoveUniqueItem(font);
            break;
        default:
            break;
    }
    return sInited;
}

ZKString ZGFont::LowSharedKey(const ZKString& name, ZGFontStyle style) {
    static const char* const kStyleIDs[] = {"", " B", " I", " IB", "", " B", " I", " IB", " ?"};
    if (style == kZGFontStyleRegular) return name;
    ZKString key(name);
    // Styles 4 to 7 repeat the endings of 0 to 3, so 1 and 5 share a key, and anything from 8 up
    // takes the last entry. The size is not part of the key.
    key.Append(kStyleIDs[std::min<ZGFontStyle>(style, 8)]);
    return key;
}

bool ZGFont::LowHasSharedNative(const ZKString& key) {
    return SharedNatives().LowFindPair(key) != nullptr;
}

void ZGFont::LowComputeNative() const {
    if (fNativeMade) return;
    if (fName.IsEmpty()) {
        // Marked as made without a native, so that a nameless font is not tried again on every
        // call.
        fNativeMade = true;
        return;
    }
    const bool share = HasOption(kZGFontOptionShareNatives);
    const ZKString key = share ? LowSharedKey(fName, fStyle) : ZKString();
    if (share) {
        if (const NativeRef* cached = SharedNatives().LowFindPair(key)) {
            // The cached native may have another size, hence the copy in this font's own.
            fNative = (*cached)->CopyWithSize(fSize);
            fNativeMade = true;
            return;
        }
    }
    fNative = ZGNativeFont::Create(ZGFontFamilyAlias(fName), fSize,
                                   fStyle & (ZGNativeFont::kBold | ZGNativeFont::kItalic),
                                   HasOption(kZGFontOptionAcceptOtherFamily));
    // The default font must not fall back to itself: its native is not marked as made yet, so
    // asking for it here would recurse without end.
    if (!fNative && HasOption(kZGFontOptionFallBackToDefault) && this != &kZGFontDefault) {
        if (const ZGNativeFont* fallback = kZGFontDefault.NativeFont()) {
            fNative = fallback->CopyWithSize(fSize);
        }
    }
    // A fallback copy is stored under the missing name too, so later fonts with that key skip the
    // failed creation.
    if (fNative && share) SharedNatives().LowAddOrReplacePair(key, fNative, true);
    // Set even after a failure; a change of name or style allows another attempt.
    fNativeMade = true;
}

void ZGFont::LowInvalidateNative(unsigned what, bool noRecompute) {
    if (fNativeMade) {
        if ((what & (kZGFontChangedName | kZGFontChangedStyle)) != 0) {
            fNativeMade = false;
        } else if ((what & kZGFontChangedSize) != 0 && fNative) {
            // A new size alone needs no new lookup by name, so the present native is copied in
            // that size.
            fNative = fNative->CopyWithSize(fSize);
        }
    }
    if ((what & (kZGFontChangedName | kZGFontChangedSize)) != 0) fLineHeight = -1.0;
    if (!fNativeMade) fNative.reset();
    if (!noRecompute) MakeNativeWhenEager();
}

void ZGFont::MakeNativeWhenEager() const {
    // Before the start nothing is made here, even with the eager option; registered fonts wait for
    // the start event.
    if (!fNativeMade && HasOption(kZGFontOptionEagerNatives) && Started()) LowComputeNative();
}

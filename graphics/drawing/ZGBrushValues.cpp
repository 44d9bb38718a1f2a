// The dictionary forms of brushes and pens, as documents and property files store them.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "graphics/drawing/ZGBrush.h"
#include "graphics/drawing/ZGPen.h"
#include "graphics/geometry/ZGGeometry.h"
#include "kernel/text/ZKString.h"
#include "kernel/values/ZKDictionary.h"
#include "kernel/values/ZKValue.h"
#include "kernel/values/ZKValueHelpers.h"

namespace {

// These strings are the stored format: changing one makes existing dictionaries lose that key on
// reading. The "Angle" of a pen and that of its brush do not collide, since the brush has its own
// dictionary under "Brush".
const ZKString kKey_ZGBrush_Style("Style");
const ZKString kKey_ZGBrush_PatIndex("Pattern");
const ZKString kKey_ZGBrush_Color("Color");
const ZKString kKey_ZGBrush_Color2("Color2");
const ZKString kKey_ZGBrush_GradBlend("Blend");
const ZKString kKey_ZGBrush_GradAngle("Angle");
const ZKString kKey_ZGBrush_GradCenterX("Center.x");
const ZKString kKey_ZGBrush_GradCenterY("Center.y");
const ZKString kKey_ZGPen_Brush("Brush");
const ZKString kKey_ZGPen_SizeMode("SizeMode");
const ZKString kKey_ZGPen_Size("Size");
const ZKString kKey_ZGPen_Ratio("Ratio");
const ZKString kKey_ZGPen_Angle("Angle");

// ReadFromValue finds a word's row and then takes that row's value, so the rows need not stand in
// style order.
const ZKValueEnums kEnums_ZGBrush_Style[] = {
    {kZGBrushStyleNone, "None"},
    {kZGBrushStyleSolid, "Solid"},
    {kZGBrushStylePattern, "Pattern"},
    {kZGBrushStyleLinearGradient, "LinearGradient"},
    {kZGBrushStyleRadialGradient, "RadialGradient"},
    {0, ""},
};
const ZKValueEnums kEnums_ZGPen_SizeMode[] = {
    {kZGPenSizeModeAbsolute, "Absolute"},
    {kZGPenSizeModeRelative, "Relative"},
    {0, ""},
};

// The dictionary v holds; null when it holds none.
const ZKDictionary* DictionaryOf(const ZKValue& v) {
    return v.GetasZKDictionary();
}

// An angle stored in radians as the degrees the forms hold: computed in single precision, then
// widened.
double DegreesOf(float radians) {
    return static_cast<double>(radians * kRadToDegF);
}

// Reads a real under the key into *out; false when absent or unreadable.
bool ReadReal(const ZKDictionary& d, const ZKString& key, bool convert, double* out) {
    return ZKValueGetasFloat64(d.GetValue(key), out, convert);
}

// Colours are read with conversion off, whatever convert the caller was given, and the result is
// not checked.
void ReadColor(const ZKDictionary& d, const ZKString& key, ZGColor* out) {
    ZKValueGetasZGColor(d.GetValue(key), out, false);
}

}  // namespace

// The style is read first because it decides which keys are looked at next; the reads then go from
// keys shared by several styles to those of a single one. The gradient is dropped before any
// return, so even a value holding no dictionary clears it.
bool ZGBrush::ReadFromValue(const ZKValue& v, bool convert) {
    fCustom.reset();
    const ZKDictionary* d = DictionaryOf(v);
    if (d == nullptr || d->IsEmpty()) return true;
    // Only a listed word counts: a style this program does not know leaves the brush as it is.
    const ZKString* word = d->GetValue(kKey_ZGBrush_Style).GetasZKString();
    // A missing or non-text style gives a null word, treated the same as an unlisted one.
    const unsigned int index =
        word != nullptr ? ZKValueEnumsFindWord(kEnums_ZGBrush_Style, *word) : kZKNotFound;
    if (index == kZKNotFound) return true;
    fStyle = static_cast<ZGBrushStyle>(
        std::min<uint32_t>(kEnums_ZGBrush_Style[index].value, kZGBrushStyleRadialGradient));
    if (fStyle == kZGBrushStyleNone) return true;
    ReadColor(*d, kKey_ZGBrush_Color, &fColor);
    if (fStyle == kZGBrushStyleSolid) return true;
    ReadColor(*d, kKey_ZGBrush_Color2, &fColor2);
    double real = 0.0;
    if (fStyle == kZGBrushStylePattern) {
        // This is a pattern number, separate from the outer index, which is a row of the style
        // table.
        unsigned int index = 0;
        if (ZKValueGetasUInt(d->GetValue(kKey_ZGBrush_PatIndex), &index, convert)) {
            SetPatternIndex(index);
        }
        return true;
    }
    if (ReadReal(*d, kKey_ZGBrush_GradBlend, convert, &real)) SetGradientBlend(real);
    if (fStyle == kZGBrushStyleLinearGradient) {
        if (ReadReal(*d, kKey_ZGBrush_GradAngle, convert, &real)) {
            // The form holds degrees and the field radians: 450 becomes about 7.854, which
            // SetGradientAngle folds to about 1.571, the same direction as 90 degrees.
            SetGradientAngle(real * kDegToRad);
        }
        return true;
    }
    if (ReadReal(*d, kKey_ZGBrush_GradCenterX, convert, &real)) SetGradientCenterX(real);
    if (ReadReal(*d, kKey_ZGBrush_GradCenterY, convert, &real)) SetGradientCenterY(real);
    return true;
}

// Each key is written under the same style condition that ReadFromValue uses to look for it. The
// custom gradient is not written, so a round trip through a value loses it.
void ZGBrush::WriteToValue(ZKValue* v) const {
    ZKDictionary d;
    d.SetValue(kKey_ZGBrush_Style, ZKValueSetasEnum(fStyle, kEnums_ZGBrush_Style));
    // The upper bound matters for styles above 4, which a file record can leave in fStyle: they
    // get no colours and reach the default case below.
    if (fStyle >= kZGBrushStyleSolid && fStyle <= kZGBrushStyleRadialGradient) {
        d.SetValue(kKey_ZGBrush_Color, ZKValueSetasZGColor(fColor));
    }
    if (fStyle >= kZGBrushStylePattern && fStyle <= kZGBrushStyleRadialGradient) {
        d.SetValue(kKey_ZGBrush_Color2, ZKValueSetasZGColor(fColor2));
    }
    switch (fStyle) {
        case kZGBrushStylePattern:
            d.SetValue(kKey_ZGBrush_PatIndex, ZKValueSetasUInt(fPatternIndex));
            break;
        case kZGBrushStyleLinearGradient:
            // Widening keeps the float's exact value, so a blend set to 0.1 is written as about
            // 0.100000001.
            d.SetValue(kKey_ZGBrush_GradBlend, ZKValueSetasFloat64(fBlend));
            d.SetValue(kKey_ZGBrush_GradAngle, ZKValueSetasFloat64(DegreesOf(fAngle)));
            break;
        case kZGBrushStyleRadialGradient:
            d.SetValue(kKey_ZGBrush_GradBlend, ZKValueSetasFloat64(fBlend));
            d.SetValue(kKey_ZGBrush_GradCenterX, ZKValueSetasFloat64(fCenterX));
            d.SetValue(kKey_ZGBrush_GradCenterY, ZKValueSetasFloat64(fCenterY));
            break;
        default:
            break;
    }
    v->SetasZKDictionary(std::move(d));
}

// The brush is read first, and its style, whether just read or kept from before, decides if the
// other keys are used. With None the size mode, size, ratio and angle keep their values.
bool ZGPen::ReadFromValue(const ZKValue& v, bool convert) {
    const ZKDictionary* d = DictionaryOf(v);
    if (d == nullptr || d->IsEmpty()) return true;
    fBrush.ReadFromValue(d->GetValue(kKey_ZGPen_Brush), convert);
    if (fBrush.GetStyle() == kZGBrushStyleNone) return true;
    uint32_t mode = 0;
    if (ZKValueGetasEnum(d->GetValue(kKey_ZGPen_SizeMode), &mode, kEnums_ZGPen_SizeMode)) {
        SetSizeMode(mode == 0 ? kZGPenSizeModeAbsolute : kZGPenSizeModeRelative);
    }
    double real = 0.0;
    // One variable serves all three reads, but it is used only after a successful one, so a
    // missing key cannot pick up the previous key's number.
    if (ReadReal(*d, kKey_ZGPen_Size, convert, &real)) SetSize(real);
    if (ReadReal(*d, kKey_ZGPen_Ratio, convert, &real)) SetRatio(real);
    if (ReadReal(*d, kKey_ZGPen_Angle, convert, &real)) SetAngle(real * kDegToRad);
    return true;
}

void ZGPen::WriteToValue(ZKValue* v) const {
    ZKDictionary d;
    ZKValue brush;
    fBrush.WriteToValue(&brush);
    d.SetValue(kKey_ZGPen_Brush, std::move(brush));
    // Matches the early return in ReadFromValue: a pen whose brush is None is stored as its brush
    // alone.
    if (fBrush.GetStyle() != kZGBrushStyleNone) {
        d.SetValue(kKey_ZGPen_SizeMode, ZKValueSetasEnum(fSizeMode, kEnums_ZGPen_SizeMode));
        d.SetValue(kKey_ZGPen_Size, ZKValueSetasFloat64(fSize));
        d.SetValue(kKey_ZGPen_Ratio, ZKValueSetasFloat64(fRatio));
        d.SetValue(kKey_ZGPen_Angle, ZKValueSetasFloat64(DegreesOf(fAngle)));
    }
    v->SetasZKDictionary(std::move(d));
}

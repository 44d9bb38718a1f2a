/*
 * Implements the brush value: setters, equality, visibility test, random variation and the 40-byte
 * file record. The setters clamp or normalise pattern numbers and reals before storing them in
 * narrower fields, whereas ReadFromFile keeps what the record holds. The style decides which other
 * fields count, so Appears and Randomize both branch on it. A custom gradient is extra state
 * beside the style: a public setter that chooses a style either clears it or replaces it with a
 * copy.
 */
#include "graphics/drawing/ZGBrush.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "graphics/geometry/ZGGeometry.h"
#include "kernel/files/ZKFile.h"
#include "kernel/files/ZKFileTyped.h"
#include "kernel/system/ZKSys.h"

const ZGBrush kZGNullBrush;

namespace {

// Reserved bytes at the end of a brush record.
constexpr uint32_t kBrushRecordTail = 8;

// floor(v + 0.5) of a draw within [min, max].
double RandomRound(double centre, double min, double max, double amount) {
    // Halves round up: a draw of 2.5 gives 3 and 2.4 gives 2. With whole-number limits the result
    // stays inside them, so the callers' casts to narrow integers do not wrap.
    return std::floor(arh::_lowRandom(centre, min, max, amount) + 0.5);
}

void RandomizeColor(ZGColor* c, double amount) {
    for (uint8_t* component : {&c->red, &c->green, &c->blue}) {
        *component = static_cast<uint8_t>(RandomRound(*component, 0.0, 255.0, amount));
    }
    // The lower limit of 16 keeps a randomised colour from becoming fully transparent, which
    // Appears would treat as nothing to paint.
    c->alpha = static_cast<uint8_t>(RandomRound(c->alpha, 16.0, 255.0, amount));
}

// Reads n reserved bytes, failing like a read when the file holds fewer.
int SkipReserved(const ZKFile& file, uint32_t n) {
    if (int err = ZKFileCheckBytesLeft(file, n)) return err;
    return ZKFileSkipBytes(file, n);
}

}  // namespace

// NaN fails v > 0.0 and so takes the 0 branch; testing v <= 0.0 with the branches swapped would
// let NaN through.
double ZGClampUnit(double v) {
    return v > 0.0 ? std::min(v, 1.0) : 0.0;
}

// With period 2π, −1 gives about 5.283, while −2π gives 2π itself because fmod returns zero there,
// so the upper end is a possible result.
double ZGNormalizePeriodic(double a, double period) {
    return a >= 0.0 ? std::fmod(a, period) : period - std::fmod(-a, period);
}

ZGBrush::ZGBrush(ZGBrushStyle s, ZGColor c1, ZGColor c2)
    : fStyle(std::min(s, kZGBrushStyleRadialGradient)), fColor(c1), fColor2(c2) {}

bool operator==(const ZGBrush& a, const ZGBrush& b) {
    // Plain == would make a brush holding a NaN from a file unequal to its own copy, so two NaNs
    // count as equal.
    const auto sameFloat = [](float x, float y) {
        return x == y || (std::isnan(x) && std::isnan(y));
    };
    return a.fStyle == b.fStyle && a.fFillMode == b.fFillMode &&
           a.fPatternIndex == b.fPatternIndex && a.fColor == b.fColor && a.fColor2 == b.fColor2 &&
           sameFloat(a.fBlend, b.fBlend) && sameFloat(a.fAngle, b.fAngle) &&
           sameFloat(a.fCenterX, b.fCenterX) && sameFloat(a.fCenterY, b.fCenterY) &&
           a.fCustom == b.fCustom;
}

// Stores the style unclamped and leaves fCustom alone, so callers pass a listed constant and deal
// with the gradient themselves.
void ZGBrush::SetStyleWithColors(ZGBrushStyle s, ZGColor c1, ZGColor c2) {
    fStyle = s;
    fColor = c1;
    fColor2 = c2;
}

void ZGBrush::SetCustom(const ZTBrushCustomGradient<double>& g) {
    fCustom = std::make_unique<ZTBrushCustomGradient<double>>(g);
}

void ZGBrush::SetStyleNone() {
    fCustom.reset();
    fStyle = kZGBrushStyleNone;
}

void ZGBrush::SetStyleSolid(ZGColor c) {
    fCustom.reset();
    fStyle = kZGBrushStyleSolid;
    fColor = c;
}

void ZGBrush::SetStylePattern(ZGColor c1, ZGColor c2, unsigned int patternIndex) {
    fCustom.reset();
    SetStyleWithColors(kZGBrushStylePattern, c1, c2);
    SetPatternIndex(patternIndex);
}

void ZGBrush::SetStyleLinearGradient(ZGColor c1, ZGColor c2, double blend, double angle) {
    fCustom.reset();
    SetStyleWithColors(kZGBrushStyleLinearGradient, c1, c2);
    SetGradientBlend(blend);
    SetGradientAngle(angle);
}

void ZGBrush::SetStyleLinearGradient(ZGColor c1, ZGColor c2, const ZTBrushCustomGradient<double>& g,
                                     double angle) {
    // fCustom is not cleared first: g may be the gradient this brush already holds, and it must
    // stay alive until SetCustom has copied it.
    SetStyleWithColors(kZGBrushStyleLinearGradient, c1, c2);
    SetGradientAngle(angle);
    SetCustom(g);
}

void ZGBrush::SetStyleRadialGradient(ZGColor c1, ZGColor c2, double blend, double cx, double cy) {
    fCustom.reset();
    SetStyleWithColors(kZGBrushStyleRadialGradient, c1, c2);
    SetGradientBlend(blend);
    SetGradientCenterX(cx);
    SetGradientCenterY(cy);
}

void ZGBrush::SetStyleRadialGradient(ZGColor c1, ZGColor c2, const ZTBrushCustomGradient<double>& g,
                                     double cx, double cy) {
    SetStyleWithColors(kZGBrushStyleRadialGradient, c1, c2);
    SetGradientCenterX(cx);
    SetGradientCenterY(cy);
    SetCustom(g);
}

void ZGBrush::SetStyle(ZGBrushStyle s) {
    fCustom.reset();
    fStyle = std::min(s, kZGBrushStyleRadialGradient);
}

void ZGBrush::SetFillMode(ZGBrushFillMode m) {
    fFillMode = m == kZGBrushFillModeEvenOdd ? kZGBrushFillModeEvenOdd : kZGBrushFillModeWinding;
}

void ZGBrush::SetPatternIndex(unsigned int i) {
    // The clamp comes before the narrowing cast; cast first, 65537 would become 1 instead of 53.
    fPatternIndex = static_cast<uint16_t>(std::clamp<unsigned int>(i, 1, kZGBrushPatternCount));
}

void ZGBrush::SetGradientBlend(double v) {
    fBlend = static_cast<float>(ZGClampUnit(v));
}

void ZGBrush::SetGradientCenterX(double v) {
    fCenterX = static_cast<float>(ZGClampUnit(v));
}

void ZGBrush::SetGradientCenterY(double v) {
    fCenterY = static_cast<float>(ZGClampUnit(v));
}

void ZGBrush::SetGradientAngle(double a) {
    fAngle = static_cast<float>(ZGNormalizePeriodic(a, k2Pi));
}

bool ZGBrush::Appears() const {
    switch (fStyle) {
        case kZGBrushStyleSolid:
            return fColor.alpha != 0;
        case kZGBrushStylePattern:
        case kZGBrushStyleLinearGradient:
        case kZGBrushStyleRadialGradient:
            return fColor.alpha != 0 || fColor2.alpha != 0;
        // Covers None and any style above 4 that a file record has left here.
        default:
            return false;
    }
}

void ZGBrush::Randomize(double amount) {
    fCustom.reset();
    // The style is drawn with the full amount 1.0 whatever the caller passed, and may come out as
    // None, in which case the switch returns with the other fields unchanged. Below 0.4 no number
    // is drawn for the style.
    if (amount >= 0.4) fStyle = static_cast<ZGBrushStyle>(RandomRound(fStyle, 0.0, 4.0, 1.0));
    switch (fStyle) {
        case kZGBrushStyleSolid:
            break;
        case kZGBrushStylePattern:
            fPatternIndex = static_cast<uint16_t>(
                RandomRound(fPatternIndex, 1.0, kZGBrushPatternCount, amount));
            break;
        case kZGBrushStyleLinearGradient:
            fBlend = static_cast<float>(arh::_lowRandom(fBlend, 0.0, 1.0, amount));
            fAngle = static_cast<float>(arh::_lowRandom(fAngle, 0.0, k2PiF, amount));
            break;
        case kZGBrushStyleRadialGradient:
            fBlend = static_cast<float>(arh::_lowRandom(fBlend, 0.0, 1.0, amount));
            fCenterX = static_cast<float>(arh::_lowRandom(fCenterX, 0.0, 1.0, amount));
            fCenterY = static_cast<float>(arh::_lowRandom(fCenterY, 0.0, 1.0, amount));
            break;
        default:
            return;
    }
    RandomizeColor(&fColor, amount);
    if (fStyle != kZGBrushStyleSolid) RandomizeColor(&fColor2, amount);
}

// Fields go straight into the members, so a failure midway leaves a mix of old and new values,
// which the final assignment replaces. Each read runs only while err is 0, so the first error code
// is the one returned.
int ZGBrush::ReadFromFile(const ZKFile& file) {
    fCustom.reset();
    uint16_t reserved = 0;
    int err = ZKFileReadUInt16(file, &fStyle);
    if (err == 0) err = ZKFileReadUInt16(file, &fFillMode);
    if (err == 0) err = ZKFileReadUInt16(file, &fPatternIndex);
    if (err == 0) err = ZKFileReadUInt16(file, &reserved);
    if (err == 0) err = ZKFileReadZGColor(file, &fColor);
    if (err == 0) err = ZKFileReadZGColor(file, &fColor2);
    if (err == 0) err = ZKFileReadFloat32(file, &fBlend);
    if (err == 0) err = ZKFileReadFloat32(file, &fAngle);
    if (err == 0) err = ZKFileReadFloat32(file, &fCenterX);
    if (err == 0) err = ZKFileReadFloat32(file, &fCenterY);
    if (err == 0) err = SkipReserved(file, kBrushRecordTail);
    if (err != 0) *this = kZGNullBrush;
    return err;
}

// Order and widths must match ReadFromFile: four 16-bit words (8 bytes), two colours (8), four
// floats (16) and the zero tail (8) make 40. The custom gradient has no place in the record, and a
// failure can leave a partial record behind.
int ZGBrush::WriteToFile(ZKFile& file) const {
    static constexpr uint8_t kZeros[kBrushRecordTail] = {};
    int err = ZKFileWriteUInt16(file, fStyle);
    if (err == 0) err = ZKFileWriteUInt16(file, fFillMode);
    if (err == 0) err = ZKFileWriteUInt16(file, fPatternIndex);
    if (err == 0) err = ZKFileWriteUInt16(file, 0);
    if (err == 0) err = ZKFileWriteZGColor(file, fColor);
    if (err == 0) err = ZKFileWriteZGColor(file, fColor2);
    if (err == 0) err = ZKFileWriteFloat32(file, fBlend);
    if (err == 0) err = ZKFileWriteFloat32(file, fAngle);
    if (err == 0) err = ZKFileWriteFloat32(file, fCenterX);
    if (err == 0) err = ZKFileWriteFloat32(file, fCenterY);
    if (err == 0) err = ZKFileWrite(file, kZeros, sizeof kZeros);
    return err;
}

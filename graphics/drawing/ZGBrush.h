#pragma once

#include <cstdint>

#include "graphics/drawing/ZTBrushCustomGradient.h"
#include "graphics/drawing/ZTClonePtr.h"
#include "graphics/geometry/ZGColor.h"
#include "graphics/low/ZGBrushFillMode.h"

class ZKFile;
class ZKValue;

// How a brush fills.
using ZGBrushStyle = uint16_t;
inline constexpr ZGBrushStyle kZGBrushStyleNone = 0;
inline constexpr ZGBrushStyle kZGBrushStyleSolid = 1;
inline constexpr ZGBrushStyle kZGBrushStylePattern = 2;
inline constexpr ZGBrushStyle kZGBrushStyleLinearGradient = 3;
inline constexpr ZGBrushStyle kZGBrushStyleRadialGradient = 4;

// The number of 8 × 8 patterns; pattern indexes run from 1 to it.
inline constexpr uint16_t kZGBrushPatternCount = 53;

// The byte size of a brush record in files.
inline constexpr uint32_t kZGBrushRecordSize = 40;

// How an area is filled: nothing, a solid colour, a two-colour 8 × 8 pattern, or a linear or
// radial gradient between two colours, optionally with an explicit gradient curve. A value type
// stored in documents (binary record and dictionary form). Setters clamp and normalise; records
// and dictionaries read from files keep what they hold, which may be out of range or not even a
// number: every user of the fields must cope with that.
class ZGBrush {
public:
    // Style None, fill mode even-odd, pattern 1, both colours transparent black, blend 0.5,
    // angle 0, centre (0.5, 0.5), no custom gradient.
    ZGBrush() = default;
    // Style min(s, 4) with the two colours, the rest as the default brush.
    ZGBrush(ZGBrushStyle s, ZGColor c1, ZGColor c2);

    // Every field equal, the custom gradients compared by content.
    friend bool operator==(const ZGBrush& a, const ZGBrush& b);

    ZGBrushStyle GetStyle() const { return fStyle; }
    ZGBrushFillMode GetFillMode() const { return fFillMode; }
    uint16_t GetPatternIndex() const { return fPatternIndex; }
    ZGColor GetColor() const { return fColor; }
    ZGColor GetColor2() const { return fColor2; }
    float GetGradientBlend() const { return fBlend; }
    float GetGradientAngle() const { return fAngle; }
    float GetGradientCenterX() const { return fCenterX; }
    float GetGradientCenterY() const { return fCenterY; }
    // The custom gradient, owned by the brush; null when none.
    const ZTBrushCustomGradient<double>* GetCustomGradient() const { return fCustom.get(); }

    // Frees the custom gradient.
    void ResetCustomGradient() { fCustom.reset(); }
    // Each of these drops the custom gradient unless it is given one.
    void SetStyleNone();
    void SetStyleSolid(ZGColor c);
    // Pattern index clamped to 1..53.
    void SetStylePattern(ZGColor c1, ZGColor c2, unsigned int patternIndex);
    // Blend clamped to 0..1, angle normalised as SetGradientAngle.
    void SetStyleLinearGradient(ZGColor c1, ZGColor c2, double blend, double angle);
    // Keeps the blend; takes a copy of g.
    void SetStyleLinearGradient(ZGColor c1, ZGColor c2, const ZTBrushCustomGradient<double>& g,
                                double angle);
    // Blend and centre clamped to 0..1.
    void SetStyleRadialGradient(ZGColor c1, ZGColor c2, double blend, double cx, double cy);
    // Keeps the blend; centre clamped; takes a copy of g.
    void SetStyleRadialGradient(ZGColor c1, ZGColor c2, const ZTBrushCustomGradient<double>& g,
                                double cx, double cy);
    // Style min(s, 4); drops the custom gradient.
    void SetStyle(ZGBrushStyle s);
    // 0 stays even-odd; any other value becomes non-zero winding.
    void SetFillMode(ZGBrushFillMode m);
    // Clamped to 1..53.
    void SetPatternIndex(unsigned int i);
    void SetColor(ZGColor c) { fColor = c; }
    void SetColor2(ZGColor c) { fColor2 = c; }
    // Clamped to 0..1 (NaN gives 0).
    void SetGradientBlend(double v);
    void SetGradientCenterX(double v);
    void SetGradientCenterY(double v);
    // Normalised into [0, 2π]: fmod(a, 2π) for a ≥ 0, 2π − fmod(−a, 2π) below.
    void SetGradientAngle(double a);

    // Whether the brush paints anything: Solid when color is not fully transparent; Pattern and
    // the gradients when either colour is not; None and unknown styles never.
    bool Appears() const;

    // Draws new values around the current ones (amount 0..1) from the kernel's seeded generator:
    // the style when amount ≥ 0.4, then the fields of the style, then the colours. Drops the
    // custom gradient.
    void Randomize(double amount);

    // Reads a 40-byte record in the file's byte order, fields as they stand. 0 on success; at the
    // first failure (a record cut short included) the brush becomes the default brush and the
    // file's status code is returned. The custom gradient is dropped first.
    int ReadFromFile(const ZKFile& file);
    // Writes the 40-byte record; stops at the first failure and returns its code; 0 on success.
    int WriteToFile(ZKFile& file) const;

    // Reads the dictionary form: drops the custom gradient; then, when v is a dictionary whose
    // "Style" reads as a style word, takes the style (at most 4) and the keys of that style that
    // are present and readable ("Color", "Color2", "Pattern", "Blend", "Angle" in degrees,
    // "Center.x", "Center.y"), clamped and normalised as the setters do. convert lets numbers be
    // read from other kinds of value. Missing or unreadable keys keep the current values; always
    // true.
    bool ReadFromValue(const ZKValue& v, bool convert);
    // Sets v to the dictionary form: "Style" as its word and only the keys of the style, colours
    // as text, reals widened from the stored floats, "Angle" in degrees.
    void WriteToValue(ZKValue* v) const;

private:
    void SetStyleWithColors(ZGBrushStyle s, ZGColor c1, ZGColor c2);
    void SetCustom(const ZTBrushCustomGradient<double>& g);

    ZGBrushStyle fStyle = kZGBrushStyleNone;
    ZGBrushFillMode fFillMode = kZGBrushFillModeEvenOdd;
    uint16_t fPatternIndex = 1;
    ZGColor fColor;
    ZGColor fColor2;
    float fBlend = 0.5f;
    float fAngle = 0.0f;
    float fCenterX = 0.5f;
    float fCenterY = 0.5f;
    // Each copy of a brush holds a copy of the gradient.
    ZTClonePtr<ZTBrushCustomGradient<double>> fCustom;
};

// The default brush: style None.
extern const ZGBrush kZGNullBrush;

// A value clamped to [0, 1]; NaN gives 0.
double ZGClampUnit(double v);
// An angle brought into [0, period]: fmod(a, period) for a ≥ 0, period − fmod(−a, period) below.
double ZGNormalizePeriodic(double a, double period);

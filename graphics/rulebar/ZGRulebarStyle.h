#pragma once

#include <cstdint>

#include "kernel/text/ZKString.h"

// How a ruler shows its values.
enum ZGRulebarFormat : uint32_t {
    kZGRulebarFormatInteger = 1,      // a decimal number without decimals
    kZGRulebarFormatHMS = 2,          // hours, minutes and seconds (ruler values in seconds)
    kZGRulebarFormatDecimal = 3,      // a decimal number with the style's decimals
    kZGRulebarFormatLogarithmic = 4,  // as decimal; the map-to-ruler conversion is exponential
};

// A choice of unit for showing map values: its name, the unit label drawn on rulers, the number
// format, the default decimals and the conversion between map units and ruler units. Linear
// styles convert with ruler = map × scale + offset; logarithmic ones with
// ruler = offset × scale^map, offset being the ruler value at map value 0.
class ZGRulebarStyle {
public:
    // A linear style; the values are stored as given.
    ZGRulebarStyle(const ZKString& name, const ZKString& unit, ZGRulebarFormat format, int decimals,
                   double scale, double offset);
    // A logarithmic style mapping map value 0 to minimum (taken as 0.001 when smaller) and map
    // value span to maximum.
    ZGRulebarStyle(const ZKString& name, const ZKString& unit, ZGRulebarFormat format, int decimals,
                   double minimum, double span, double maximum);

    // Equal when every field is equal (texts byte for byte, numbers exactly).
    friend bool operator==(const ZGRulebarStyle&, const ZGRulebarStyle&) = default;

    const ZKString& GetName() const { return fName; }
    const ZKString& GetUnit() const { return fUnit; }
    ZGRulebarFormat GetFormat() const { return fFormat; }
    int GetDecimals() const { return fDecimals; }
    double GetScale() const { return fScale; }
    double GetOffset() const { return fOffset; }

    double FuncMapToRulerUnit(double map) const;
    // The inverse conversion; a logarithmic style takes ruler values below 1 as 1.
    double FuncRulerToMapUnit(double ruler) const;

    // The ruler value as text in the style's format, with the decimals (below 0: the style's
    // own); an integer style writes no decimals, an unknown format gives the empty text.
    ZKString GetFormattedStringOfRulerValue(double ruler, int decimals) const;
    ZKString GetFormattedStringOfMapValue(double map, int decimals) const;
    // A difference of ruler values: a duration text with automatic decimals for the
    // hours-minutes-seconds format, otherwise as GetFormattedStringOfRulerValue.
    ZKString GetFormattedStringOfDeltaRulerValue(double ruler, int decimals) const;
    // The same for a map value converted as a position (the offset applies).
    ZKString GetFormattedStringOfDeltaMapValue(double map, int decimals) const;

    // The logarithmic "Hertz" style for a sound of that sample rate (44,100 when not positive):
    // from 50 Hz to 20,000 Hz at 44,100, both ends scaled with the rate, over the map span of
    // 0.9765625 × the Nyquist frequency.
    static ZGRulebarStyle CreateDefaultLogFreq(double sampleRate);

private:
    ZKString fName;
    ZKString fUnit;
    ZGRulebarFormat fFormat;
    int fDecimals;
    double fScale;
    double fOffset;
};

extern const ZGRulebarStyle kZGRulebarStyle_Raw;
extern const ZGRulebarStyle kZGRulebarStyle_TimeSec;
extern const ZGRulebarStyle kZGRulebarStyle_TimeMillisec;
extern const ZGRulebarStyle kZGRulebarStyle_TimeTick;
extern const ZGRulebarStyle kZGRulebarStyle_TimeSample;
extern const ZGRulebarStyle kZGRulebarStyle_TimeHMS;
extern const ZGRulebarStyle kZGRulebarStyle_FreqHertz;
extern const ZGRulebarStyle kZGRulebarStyle_FreqKHertz;
extern const ZGRulebarStyle kZGRulebarStyle_LogFreqHertz;
extern const ZGRulebarStyle kZGRulebarStyle_LogFreqKHertz;
extern const ZGRulebarStyle kZGRulebarStyle_TimeDefault;  // hours, minutes and seconds
extern const ZGRulebarStyle kZGRulebarStyle_FreqDefault;  // linear hertz

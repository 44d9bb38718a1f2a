/*
 * Converts positions between map units and ruler units and writes ruler values as text. Linear and
 * logarithmic styles share the same two numbers, scale and offset, and the format alone decides
 * whether they form a line or a power. Map values pass through FuncMapToRulerUnit before they are
 * formatted. The predefined styles at the end are built from the same two constructors, told apart
 * by their six or seven arguments.
 */
#include "graphics/rulebar/ZGRulebarStyle.h"

#include <algorithm>
#include <cmath>

#include "graphics/geometry/ZGGeometry.h"
#include "kernel/text/ZKStringForms.h"

namespace {

// The smallest ruler value of a logarithmic style at map value 0.
constexpr double kLogMinimumOffset = 0.001;
// The default logarithmic frequency ruler: 50 Hz to 20 kHz at 44.1 kHz over a little less than
// the Nyquist frequency's map value.
constexpr double kReferenceSampleRate = 44100.0;
constexpr double kLogFreqMinimumHertz = 50.0;
constexpr double kLogFreqMaximumHertz = 20000.0;
constexpr double kLogFreqSpanFactor = 0.9765625;
constexpr double kLogFreqSpan = 441.0;  // map units from 50 Hz to 20 kHz of the predefined styles

// Room for any number these styles write (a double with 9 decimals, or hours of one).
constexpr size_t kTextSize = 512;

}  // namespace

// The format is not checked against the constructor: with the logarithmic format the scale given
// here would serve as the base of a power.
ZGRulebarStyle::ZGRulebarStyle(const ZKString& name, const ZKString& unit, ZGRulebarFormat format,
                               int decimals, double scale, double offset)
    : fName(name),
      fUnit(unit),
      fFormat(format),
      fDecimals(decimals),
      fScale(scale),
      fOffset(offset) {}

ZGRulebarStyle::ZGRulebarStyle(const ZKString& name, const ZKString& unit, ZGRulebarFormat format,
                               int decimals, double minimum, double span, double maximum)
    : fName(name),
      fUnit(unit),
      fFormat(format),
      fDecimals(decimals),
      fOffset(std::max(minimum, kLogMinimumOffset)) {
    // Set in the body because fScale is declared before fOffset, so an initialiser would read
    // fOffset before it has its value. From 50 to 20000 over 441 map units the scale is
    // 400^(1/441), about 1.01368 per unit. The span must not be 0, and a maximum equal to the
    // offset would give scale 1, whose logarithm of 0 is a divisor in FuncRulerToMapUnit.
    fScale = std::pow(maximum / fOffset, 1.0 / span);
}

// Equal map steps multiply a logarithmic value by equal factors: with 50 to 20000 over 441 units,
// the middle at 220.5 gives 50 × √400 = 1000.
double ZGRulebarStyle::FuncMapToRulerUnit(double map) const {
    if (fFormat == kZGRulebarFormatLogarithmic) return fOffset * std::pow(fScale, map);
    return map * fScale + fOffset;
}

double ZGRulebarStyle::FuncRulerToMapUnit(double ruler) const {
    if (fFormat == kZGRulebarFormatLogarithmic) {
        // The bound keeps the logarithm defined for 0 and negative values, so the round trip
        // through both conversions holds from 1 upwards. The tick computation sends both range
        // ends through that round trip, and an end below 1 comes back as 1.
        return (std::log(std::max(1.0, ruler)) - std::log(fOffset)) / std::log(fScale);
    }
    return (ruler - fOffset) / fScale;
}

ZKString ZGRulebarStyle::GetFormattedStringOfRulerValue(double ruler, int decimals) const {
    if (decimals < 0) decimals = fDecimals;
    char text[kTextSize];
    switch (fFormat) {
        case kZGRulebarFormatInteger:
            return ZKString(strSetasFloat64(text, ruler, 0));
        case kZGRulebarFormatHMS:
            return ZKString(strSetasTimeHMS(text, ruler, decimals, false));
        case kZGRulebarFormatDecimal:
        case kZGRulebarFormatLogarithmic:
            return ZKString(strSetasFloat64(text, ruler, decimals));
    }
    // Reached when the format holds a value outside the enumeration. Without a default case,
    // compilers can warn about a new format that is not handled.
    return ZKString();
}

ZKString ZGRulebarStyle::GetFormattedStringOfMapValue(double map, int decimals) const {
    return GetFormattedStringOfRulerValue(FuncMapToRulerUnit(map), decimals);
}

ZKString ZGRulebarStyle::GetFormattedStringOfDeltaRulerValue(double ruler, int decimals) const {
    if (fFormat == kZGRulebarFormatHMS) {
        char text[kTextSize];
        // The caller's decimals are not used for this format; -1 is passed instead.
        return ZKString(strSetasDuration(text, ruler, -1));
    }
    return GetFormattedStringOfRulerValue(ruler, decimals);
}

ZKString ZGRulebarStyle::GetFormattedStringOfDeltaMapValue(double map, int decimals) const {
    return GetFormattedStringOfDeltaRulerValue(FuncMapToRulerUnit(map), decimals);
}

ZGRulebarStyle ZGRulebarStyle::CreateDefaultLogFreq(double sampleRate) {
    // Written so that NaN also fails the test and takes the reference rate.
    const double rate = sampleRate > 0.0 ? sampleRate : kReferenceSampleRate;
    const double ratio = rate / kReferenceSampleRate;
    // At 88200 the ends become 100 and 40000 Hz: their quotient stays 400 at any rate, while the
    // span grows with the rate.
    return ZGRulebarStyle(
        "Hertz", "[Hz]", kZGRulebarFormatLogarithmic, 0, kLogFreqMinimumHertz * ratio,
        rate / 2.0 * kZGHertzToMapUnit * kLogFreqSpanFactor, kLogFreqMaximumHertz * ratio);
}

// Built in this order during static initialisation, before the application starts: the two
// defaults copy styles defined above them in this file.
const ZGRulebarStyle kZGRulebarStyle_Raw("Unit", "", kZGRulebarFormatDecimal, 2, 1.0, 0.0);
const ZGRulebarStyle kZGRulebarStyle_TimeSec("Seconds", "[sec]", kZGRulebarFormatDecimal, 2,
                                             kZGMapUnitToSecond, 0.0);
const ZGRulebarStyle kZGRulebarStyle_TimeMillisec("Milliseconds", "[ms]", kZGRulebarFormatDecimal,
                                                  1, 1000.0 * kZGMapUnitToSecond, 0.0);
const ZGRulebarStyle kZGRulebarStyle_TimeTick("Ticks", "[tick]", kZGRulebarFormatDecimal, 0,
                                              60.0 * kZGMapUnitToSecond, 0.0);
const ZGRulebarStyle kZGRulebarStyle_TimeSample("Samples", "[sample]", kZGRulebarFormatInteger, 0,
                                                kReferenceSampleRate* kZGMapUnitToSecond, 0.0);
const ZGRulebarStyle kZGRulebarStyle_TimeHMS("HH:MM:SS", "[HMS]", kZGRulebarFormatHMS, 2,
                                             kZGMapUnitToSecond, 0.0);
const ZGRulebarStyle kZGRulebarStyle_FreqHertz("Hertz", "[Hz]", kZGRulebarFormatDecimal, 0,
                                               kZGMapUnitToHertz, 0.0);
const ZGRulebarStyle kZGRulebarStyle_FreqKHertz("KiloHertz", "[kHz]", kZGRulebarFormatDecimal, 3,
                                                kZGMapUnitToHertz * 0.001, 0.0);
const ZGRulebarStyle kZGRulebarStyle_LogFreqHertz("Hertz", "[Hz]", kZGRulebarFormatLogarithmic, 0,
                                                  kLogFreqMinimumHertz, kLogFreqSpan,
                                                  kLogFreqMaximumHertz);
// Both ends are a thousandth of the hertz style's, so their quotient and the scale agree with it
// and a map position shows the same frequency in either unit.
const ZGRulebarStyle kZGRulebarStyle_LogFreqKHertz("Kilohertz", "[kHz]",
                                                   kZGRulebarFormatLogarithmic, 3,
                                                   kLogFreqMinimumHertz * 0.001, kLogFreqSpan,
                                                   kLogFreqMaximumHertz * 0.001);
// Must stay below the style it copies, since objects in one source file are initialised in the
// order of their definitions.
const ZGRulebarStyle kZGRulebarStyle_TimeDefault = kZGRulebarStyle_TimeHMS;
const ZGRulebarStyle kZGRulebarStyle_FreqDefault = kZGRulebarStyle_FreqHertz;

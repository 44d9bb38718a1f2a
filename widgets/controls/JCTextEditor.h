#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZKFilePath;

// The kind of value a text field holds; it decides the characters that can be typed, the default
// maximum length and the text forms of setValueLow and getValueLow.
using JCTextEditFormat = int;
inline constexpr JCTextEditFormat kJCTextEditFormatText = 0;
inline constexpr JCTextEditFormat kJCTextEditFormatInteger = 1;
inline constexpr JCTextEditFormat kJCTextEditFormatIntegerPositive = 2;
inline constexpr JCTextEditFormat kJCTextEditFormatFloat = 3;
inline constexpr JCTextEditFormat kJCTextEditFormatFloatPositive = 4;
inline constexpr JCTextEditFormat kJCTextEditFormatTimeHMS = 5;
inline constexpr JCTextEditFormat kJCTextEditFormatTimeHMSPositive = 6;

// The characters each format lets the user type (the empty set lets any through). They do not
// check how the characters are arranged.
inline constexpr const char* kJCTextEditFilter_AlphaNum = "";
inline constexpr const char* kJCTextEditFilter_Integer = "0123456789-";
inline constexpr const char* kJCTextEditFilter_IntegerPositive = "0123456789";
inline constexpr const char* kJCTextEditFilter_Float = "0123456789.-";
inline constexpr const char* kJCTextEditFilter_FloatPositive = "0123456789.";
inline constexpr const char* kJCTextEditFilter_TimeHMS = "0123456789.:-";
inline constexpr const char* kJCTextEditFilter_TimeHMSPositive = "0123456789.:";

inline constexpr int kJCTextEditDefaultLengthText = 256;
inline constexpr int kJCTextEditDefaultLengthNumber = 16;
inline constexpr int kJCTextEditDefaultPrecision = 6;

// A text field that knows the kind of number it holds.
class JCTextEditor : public juce::TextEditor {
public:
    // An empty field; a maximum length below 1 takes the format's default (256 for text, 16 for
    // the numbers). An unknown format filters and writes as text.
    JCTextEditor(JCTextEditFormat format, int maxLength);

    JCTextEditFormat getFormat() const { return fFormat; }

    // The decimals of the number and time forms; a negative value gives 6.
    void setFloatPrecision(int precision);
    int getFloatPrecision() const { return fFloatPrecision; }

    // Writes the value in the format's form and sets it as the text, telling the listeners when
    // notify is true. The integer formats round ties to the even integer; NaN writes 0 and values
    // beyond the int range write its nearest end; the positive formats write negatives as 0.
    void setValueLow(double value, bool notify);
    // Reads the text in the format's form; text that cannot be read gives 0, and the positive
    // formats never give a negative value.
    double getValueLow() const;

    // The path's text, as the system names the file, as the field's text, telling the listeners
    // when notify is true.
    void setZKFilePath(const ZKFilePath& path, bool notify);

    // Grey text while disabled, the colour the field had when it was made while enabled.
    void enablementChanged() override;

    // Gives the precision (negative → 6) to every direct child of the component that is a
    // JCTextEditor; when recursive, also to those deeper down. Value ranges (JCBoxValueRange)
    // are neither changed nor entered.
    static void setChildrenFloatPrecision(juce::Component* component, int precision,
                                          bool recursive);

private:
    JCTextEditFormat fFormat;
    int fFloatPrecision = kJCTextEditDefaultPrecision;
    juce::Colour fEnabledTextColor;
};

#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce {
class BubbleMessageComponent;
}
class ZKFilePath;

// The kind of value a text field holds; it decides the default maximum length, the text forms of
// setValueLow and how the typed text is read.
using JCTextEditFormat = int;
inline constexpr JCTextEditFormat kJCTextEditFormatText = 0;
inline constexpr JCTextEditFormat kJCTextEditFormatInteger = 1;
inline constexpr JCTextEditFormat kJCTextEditFormatIntegerPositive = 2;
inline constexpr JCTextEditFormat kJCTextEditFormatFloat = 3;
inline constexpr JCTextEditFormat kJCTextEditFormatFloatPositive = 4;
inline constexpr JCTextEditFormat kJCTextEditFormatTimeHMS = 5;
inline constexpr JCTextEditFormat kJCTextEditFormatTimeHMSPositive = 6;

inline constexpr int kJCTextEditDefaultLengthText = 256;
inline constexpr int kJCTextEditDefaultLengthNumber = 16;
inline constexpr int kJCTextEditDefaultPrecision = 6;

// A text field that knows the kind of number it holds. Every format takes every key up to the
// maximum length: a number field that dropped the keys it did not expect would turn "0:01:05"
// into 105 and "0,25" into 25. What is typed is read whole when it is given (readTypedValue), and
// a text that is no value of the format is refused by whoever reads it. A key or a paste that
// the field has no room for says so: a beep through the responder, and a short line beside the
// field naming its length, gone after a few seconds or at the next click.
class JCTextEditor : public juce::TextEditor, private juce::TextEditor::InputFilter {
public:
    // An empty field; a maximum length below 1 takes the format's default (256 for text, 16 for
    // the numbers). An unknown format writes as text.
    JCTextEditor(JCTextEditFormat format, int maxLength);
    ~JCTextEditor() override;
    JCTextEditor(const JCTextEditor&) = delete;
    JCTextEditor& operator=(const JCTextEditor&) = delete;

    JCTextEditFormat getFormat() const { return fFormat; }

    // The most characters the field holds (below 1: no limit) and, when not empty, the only
    // characters it takes; what is typed or pasted past the length is dropped and said so. A
    // longer text that the field already holds stays.
    void setInputRestrictions(int maxLength, const juce::String& allowedCharacters = {});
    int getMaximumLength() const { return fMaxLength; }

    // The text shown is the field's given value: its own undo forgets the typing that led there,
    // so that Ctrl+Z and Ctrl+Shift+Z go on to the window (the document's undo) instead of
    // bringing back a text that is not the value. The caret and the selection stay.
    void takeTextAsGiven();

    // The decimals of the number and time forms; a negative value gives 6.
    void setFloatPrecision(int precision);
    int getFloatPrecision() const { return fFloatPrecision; }

    // Writes the value in the format's form and sets it as the text, telling the listeners when
    // notify is true. The integer formats round ties to the even integer; NaN writes 0 and values
    // beyond the int range write its nearest end; the positive formats write negatives as 0.
    void setValueLow(double value, bool notify);
    // Reads the text whole, as a person typed it, in the format's form: plain seconds, "m:s" or
    // "h:m:s" for the times, a number for the others (text too); a decimal comma reads as the
    // point (strGetasEnteredFloat64, strGetasEnteredTimeHMS). True with the value; false, with
    // the value untouched, when the text is no value of the form. The integer formats round ties
    // to the even integer; the positive formats read a negative value as 0.
    bool readTypedValue(double* value) const;
    // The same value, 0 for a text that cannot be read.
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
    // The typed or pasted text the field takes: the allowed characters, as many as its length
    // leaves room for.
    juce::String filterNewText(juce::TextEditor& editor, const juce::String& newInput) override;
    // Beeps, and shows the line that the field is full beside it.
    void sayFull();

    JCTextEditFormat fFormat;
    int fFloatPrecision = kJCTextEditDefaultPrecision;
    juce::Colour fEnabledTextColor;
    int fMaxLength = 0;
    juce::String fAllowedCharacters;
    // In the field's window, over its other components; made at the first refused key.
    std::unique_ptr<juce::BubbleMessageComponent> fFullNotice;
};

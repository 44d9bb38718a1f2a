#include "widgets/controls/JCTextEditor.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringForms.h"
#include "widgets/controls/JCBoxValueRange.h"
#include "widgets/conversions/JCConversions.h"

namespace {

bool IsNumberFormat(JCTextEditFormat format) {
    return format >= kJCTextEditFormatInteger && format <= kJCTextEditFormatTimeHMSPositive;
}

int DefaultLengthOf(JCTextEditFormat format) {
    return IsNumberFormat(format) ? kJCTextEditDefaultLengthNumber : kJCTextEditDefaultLengthText;
}

// The nearest integer, ties to the even one (the default rounding mode).
double RoundedToInteger(double value) {
    return std::nearbyint(value);
}

// A value read from a document may be anything: NaN is 0 and the rest is held to the int range,
// so that the conversion stays defined.
int ClampedToInt(double rounded) {
    if (std::isnan(rounded)) return 0;
    if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(rounded);
}

}  // namespace

JCTextEditor::JCTextEditor(JCTextEditFormat format, int maxLength) : fFormat(format) {
    setInputRestrictions(maxLength < 1 ? DefaultLengthOf(format) : maxLength);
    fEnabledTextColor = findColour(juce::TextEditor::textColourId);
}

void JCTextEditor::takeTextAsGiven() {
    const juce::String text = getText();
    const juce::Range<int> selected = getHighlightedRegion();
    const int caret = getCaretPosition();
    // Clearing is the one way to JUCE's editor's undo history; the text comes back at once,
    // without a change message, since it is the same.
    clear();
    setText(text, false);
    if (selected.isEmpty()) {
        setCaretPosition(caret);
    } else {
        setHighlightedRegion(selected);
    }
}

void JCTextEditor::setFloatPrecision(int precision) {
    fFloatPrecision = precision < 0 ? kJCTextEditDefaultPrecision : precision;
}

void JCTextEditor::setValueLow(double value, bool notify) {
    // Wide enough for every double written with the most decimals the kernel writes.
    char text[400];
    switch (fFormat) {
        case kJCTextEditFormatInteger:
            strSetasSInt(text, ClampedToInt(RoundedToInteger(value)));
            break;
        case kJCTextEditFormatIntegerPositive:
            strSetasSInt(text, std::max(ClampedToInt(RoundedToInteger(value)), 0));
            break;
        case kJCTextEditFormatFloatPositive:
            strSetasFloat64(text, std::max(value, 0.0), fFloatPrecision);
            break;
        case kJCTextEditFormatTimeHMS:
            strSetasTimeHMS(text, value, fFloatPrecision, false);
            break;
        case kJCTextEditFormatTimeHMSPositive:
            strSetasTimeHMS(text, std::max(value, 0.0), fFloatPrecision, false);
            break;
        default:
            strSetasFloat64(text, value, fFloatPrecision);
            break;
    }
    setText(juce::String(text), notify);
}

bool JCTextEditor::readTypedValue(double* value) const {
    const ZKString text = JC2ZKString(getText());
    double read = 0.0;
    const bool time =
        fFormat == kJCTextEditFormatTimeHMS || fFormat == kJCTextEditFormatTimeHMSPositive;
    if (!(time ? strGetasEnteredTimeHMS(text.c_str(), &read, 0.0)
               : strGetasEnteredFloat64(text.c_str(), &read, 0.0))) {
        return false;
    }
    switch (fFormat) {
        case kJCTextEditFormatInteger:
            read = RoundedToInteger(read);
            break;
        case kJCTextEditFormatIntegerPositive:
            read = RoundedToInteger(std::max(read, 0.0));
            break;
        case kJCTextEditFormatFloatPositive:
        case kJCTextEditFormatTimeHMSPositive:
            read = std::max(read, 0.0);
            break;
        default:
            break;
    }
    // -0 for "-0", or for a negative in a positive field, would be written with its sign.
    *value = read == 0.0 ? 0.0 : read;
    return true;
}

double JCTextEditor::getValueLow() const {
    double value = 0.0;
    return readTypedValue(&value) ? value : 0.0;
}

void JCTextEditor::enablementChanged() {
    setColour(juce::TextEditor::textColourId,
              isEnabled() ? fEnabledTextColor : juce::Colours::grey);
    // Re-applying the font gives the existing text the new colour.
    applyFontToAllText(getFont());
    juce::TextEditor::enablementChanged();
}

void JCTextEditor::setChildrenFloatPrecision(juce::Component* component, int precision,
                                             bool recursive) {
    if (component == nullptr) return;
    for (juce::Component* child : component->getChildren()) {
        if (auto* editor = dynamic_cast<JCTextEditor*>(child)) {
            editor->setFloatPrecision(precision);
        } else if (dynamic_cast<JCBoxValueRange*>(child) != nullptr) {
            // A range keeps its own decimals.
            continue;
        } else if (recursive && child->getNumChildComponents() > 0) {
            setChildrenFloatPrecision(child, precision, true);
        }
    }
}

void JCTextEditor::setZKFilePath(const ZKFilePath& path, bool notify) {
    setText(ZK2JCString(path.String()), notify);
}

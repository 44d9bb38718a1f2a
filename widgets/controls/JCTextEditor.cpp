#include "widgets/controls/JCTextEditor.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <juce_gui_extra/juce_gui_extra.h>

#include "kernel/files/ZKFilePath.h"
#include "kernel/text/ZKString.h"
#include "kernel/text/ZKStringForms.h"
#include "widgets/controls/JCBoxValueRange.h"
#include "widgets/conversions/JCConversions.h"
#include "widgets/dialogs/JCDialogs.h"

namespace {

bool IsNumberFormat(JCTextEditFormat format) {
    return format >= kJCTextEditFormatInteger && format <= kJCTextEditFormatTimeHMSPositive;
}

int DefaultLengthOf(JCTextEditFormat format) {
    return IsNumberFormat(format) ? kJCTextEditDefaultLengthNumber : kJCTextEditDefaultLengthText;
}

// How long the line that a full field shows stays.
constexpr int kFullNoticeMilliseconds = 4000;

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

JCTextEditor::~JCTextEditor() {
    // The filter is this field itself, which JUCE's editor must not reach once it is going.
    setInputFilter(nullptr, false);
}

void JCTextEditor::setInputRestrictions(int maxLength, const juce::String& allowedCharacters) {
    fMaxLength = std::max(maxLength, 0);
    fAllowedCharacters = allowedCharacters;
    setInputFilter(this, false);
}

juce::String JCTextEditor::filterNewText(juce::TextEditor&, const juce::String& newInput) {
    juce::String taken =
        fAllowedCharacters.isEmpty() ? newInput : newInput.retainCharacters(fAllowedCharacters);
    if (fMaxLength <= 0 || taken.isEmpty()) return taken;
    // What the insertion keeps: the text less the selection it replaces.
    const int kept = getTotalNumChars() - getHighlightedRegion().getLength();
    const int room = std::max(fMaxLength - kept, 0);
    if (taken.length() <= room) return taken;
    sayFull();
    return taken.substring(0, room);
}

void JCTextEditor::sayFull() {
    JCBeep();
    const juce::String line =
        "This field is full: it holds at most " + juce::String(fMaxLength) + " characters.";
    if (fFullNotice == nullptr) fFullNotice = std::make_unique<juce::BubbleMessageComponent>();
    // Inside the field's window, which draws the bubble's rounded corners over its own
    // background: a window of its own shows them on black where the desktop does not blend
    // windows. A field in no window yet has only the desktop.
    juce::Component* window = getTopLevelComponent();
    if (window == this) {
        if (!fFullNotice->isOnDesktop()) {
            fFullNotice->addToDesktop(juce::ComponentPeer::windowIsTemporary |
                                      juce::ComponentPeer::windowIgnoresKeyPresses);
        }
    } else if (fFullNotice->getParentComponent() != window) {
        if (fFullNotice->isOnDesktop()) fFullNotice->removeFromDesktop();
        window->addChildComponent(fFullNotice.get());
    }
    fFullNotice->toFront(false);
    fFullNotice->setTitle(line);
    juce::AttributedString text(line);
    text.setColour(findColour(juce::TextEditor::textColourId));
    text.setFont(getFont());
    fFullNotice->showAt(this, text, kFullNoticeMilliseconds, true, false);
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

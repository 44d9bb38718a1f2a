#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCTextEditor.h"

// Two number fields of one format, the low and the high end of a range, with "to" between them.
// The fields keep 3 decimals; a parent's setChildrenFloatPrecision leaves them so.
class JCBoxValueRange : public juce::Component {
public:
    static constexpr int kLabelWidth = 24;
    static constexpr int kFloatPrecision = 3;

    JCBoxValueRange(JCTextEditFormat format, int maxLength);

    void addListener(juce::TextEditor::Listener* listener);
    void setInputRestrictions(int maxLength, const juce::String& allowedCharacters);
    void setFloatPrecision(int precision);

    JCTextEditor& getLowEditor() { return fLow; }
    JCTextEditor& getHighEditor() { return fHigh; }
    JCLabel& getLabel() { return fLabel; }

    void resized() override;

private:
    JCTextEditor fLow;
    JCLabel fLabel;
    JCTextEditor fHigh;
};

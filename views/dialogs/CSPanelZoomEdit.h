#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "graphics/geometry/ZGRect.h"
#include "widgets/controls/JCLabel.h"
#include "widgets/controls/JCTextEditor.h"

// The zoom values dialog: the visible map rectangle of a layer view (x in hundredths of a second,
// y in units of 50 Hz) as start, end and length in seconds and in hertz. True when confirmed with
// a rectangle that has an area, which then replaces the given one; otherwise the rectangle stays.
// Main thread only.
bool DoSDialogZoomEdit(ZGRect* rect, const juce::Component* near);

class CSPanelZoomEdit : public juce::Component,
                        public juce::Button::Listener,
                        public juce::ComboBox::Listener,
                        public juce::TextEditor::Listener {
public:
    static constexpr int kDesignWidth = 560;
    static constexpr int kDesignHeight = 160;

    // The fields, in the rows' order.
    enum Field { kTimeStart, kTimeEnd, kDuration, kFreqStart, kFreqEnd, kInterval, kFieldCount };

    explicit CSPanelZoomEdit(const ZGRect& rect);

    void RefreshAll();
    void RefreshValuesX();
    void RefreshValuesY();

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox*) override {}
    void textEditorFocusLost(juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;

    const ZGRect& Rect() const { return fRect; }
    int Result() const { return fResult; }

    JCTextEditor& FieldAt(Field field) { return *fFields[static_cast<size_t>(field)]; }
    juce::TextButton& CancelButton() { return fCancel; }
    juce::TextButton& OkButton() { return fOk; }

private:
    // The field's value written into the rectangle, then its row refilled.
    void TakeField(juce::TextEditor& editor);
    void End(int result);

    ZGRect fRect;
    int fResult = -1;
    std::array<JCLabel, kFieldCount> fLabels;
    std::array<std::unique_ptr<JCTextEditor>, kFieldCount> fFields;
    juce::TextButton fCancel;
    juce::TextButton fOk;
};
